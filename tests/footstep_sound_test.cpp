// SPDX-License-Identifier: GPL-3.0-or-later
// Footstep sounds without a sound server: the WAV reader and the mixer that
// feeds the game's one sound stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/wav.h"
#include "ok.h"
#include "shell/sound/footstep_mixer.h"

namespace marupeko {
namespace {

using Samples = std::vector<std::int16_t>;

// Appends v in little-endian order, low byte first, taking `bytes` bytes; Put(b, 0x1234, 2) pushes
// 0x34 then 0x12.
void Put(Bytes& b, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}
// Builds a PCM WAVE file in the fixed layout the patched cases rely on: format tag at byte 20,
// channels at 22, rate at 24, block size at 32, "data" at 36, its length at 40, and samples from
// 44.
Bytes Wav(int channels, int bits, int rate, const Bytes& data) {
  Bytes b;
  for (char c : std::string("RIFF____WAVEfmt ")) b.push_back(std::uint8_t(c));
  Put(b, 16, 4);
  Put(b, 1, 2);
  Put(b, std::uint32_t(channels), 2);
  Put(b, std::uint32_t(rate), 4);
  // Bytes per second is rate × channels × bits / 8; for 22050 Hz, mono, 16 bits that gives 44100.
  Put(b, std::uint32_t(rate * channels * bits / 8), 4);
  Put(b, std::uint32_t(channels * bits / 8), 2);
  Put(b, std::uint32_t(bits), 2);
  for (char c : std::string("data")) b.push_back(std::uint8_t(c));
  Put(b, std::uint32_t(data.size()), 4);
  b.insert(b.end(), data.begin(), data.end());
  // An odd data length gets one pad byte, but the length written at 40 stays the unpadded count.
  if (data.size() % 2) b.push_back(0);
  return b;
}

// Each fault that makes a footstep file unplayable is named, and a chunk the
// reader does not know is skipped.
TEST(WavProblem, NamesWhatMakesAFileUnplayable) {
  // Takes the file by value and overwrites `bytes` bytes at `at`, low byte first, so each case
  // changes one field of a copy.
  auto patched = [](Bytes b, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
    return b;
  };
  const Bytes good = Wav(1, 16, 22050, {1, 0, 2, 0});
  Bytes withExtraChunk(good.begin(), good.begin() + 12);
  // The explicit length 11 keeps the embedded zero bytes: "LIST", a length of 3, then "abc".
  for (char c : std::string("LIST\x03\0\0\0abc", 11)) withExtraChunk.push_back(std::uint8_t(c));
  withExtraChunk.push_back(0);  // an odd chunk is padded to an even length
  withExtraChunk.insert(withExtraChunk.end(), good.begin() + 12, good.end());
  // The first 36 bytes are the 12-byte RIFF header and the 24-byte format chunk, so the file ends
  // just before "data".
  Bytes noData(good.begin(), good.begin() + 36);
  // The RIFF header is followed directly by the data chunk taken from byte 36, with no format
  // chunk.
  Bytes noFormat(good.begin(), good.begin() + 12);
  noFormat.insert(noFormat.end(), good.begin() + 36, good.end());
  struct Case {
    const char* what;
    Bytes file;
    std::string problem;  // empty: playable
  };
  // Cutting the file at 30 bytes ends it inside the format chunk's 16-byte body, which runs from
  // byte 20 to 36.
  const std::vector<Case> cases = {
      {"mono 16-bit", good, ""},
      {"stereo 8-bit", Wav(2, 8, 8000, {0x80, 0x80}), ""},
      {"an unknown chunk before the format is skipped", withExtraChunk, ""},
      {"empty", {}, "not a RIFF WAVE file"},
      {"not RIFF", patched(good, 0, 0x46464952u + 1, 4), "not a RIFF WAVE file"},
      {"RIFF but not WAVE", patched(good, 8, 0x45564157u + 1, 4), "not a RIFF WAVE file"},
      {"format chunk cut short", Bytes(good.begin(), good.begin() + 30),
       "the format chunk is cut short"},
      {"compressed", patched(good, 20, 2, 2), "not PCM (format 2)"},
      {"three channels", patched(good, 22, 3, 2), "only 8- or 16-bit mono or stereo PCM is played"},
      {"24-bit", Wav(1, 24, 22050, {0, 0, 0}), "only 8- or 16-bit mono or stereo PCM is played"},
      {"rate 384000, the highest", Wav(1, 16, 384000, {0, 0}), ""},
      {"rate 0", Wav(1, 16, 0, {0, 0}), "the sample rate is 0"},
      {"rate above 384000", Wav(1, 16, 384001, {0, 0}), "the sample rate 384001 is above 384000"},
      {"block size 0", patched(good, 32, 0, 2),
       "the block size is 0; 1 channel(s) of 16 bits take 2 bytes"},
      {"data longer than the file", patched(good, 40, 1000, 4),
       "the data chunk is longer than the file"},
      {"no format chunk", noFormat, "no format chunk"},
      {"no data chunk", noData, "no data chunk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WavProblem(c.file), c.problem);
    // A file must decode exactly when WavProblem finds nothing.
    EXPECT_EQ(DecodeWav(c.file).ok(), c.problem.empty());
  }
}

// 8-bit samples are unsigned around 0x80 and widen as (v − 128) × 256, so 0xFF gives 32512 and
// 0x00 gives −32768. Five bytes of 16-bit stereo hold one 4-byte frame, and the odd byte is
// dropped.
TEST(WavDecoding, SamplesComeOutAs16BitWholeFramesAtTheFilesRate) {
  struct Case {
    const char* name;
    Bytes file;
    int rate, channels;
    Samples samples;
  } cases[] = {
      {"16-bit mono",
       Wav(1, 16, 22050, {0x01, 0x00, 0xFF, 0x7F, 0x00, 0x80}),
       22050,
       1,
       {1, 32767, -32768}},
      {"8-bit stereo, widened",
       Wav(2, 8, 11025, {0x80, 0xFF, 0x00, 0x81}),
       11025,
       2,
       {0, 127 * 256, -128 * 256, 256}},
      {"a frame cut short is dropped", Wav(2, 16, 44100, {1, 0, 2, 0, 3}), 44100, 2, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto sound = DecodeWav(c.file);
    ASSERT_TRUE(Ok(sound));
    EXPECT_EQ(sound->rate, c.rate);
    EXPECT_EQ(sound->channels, c.channels);
    EXPECT_EQ(sound->samples, c.samples);
  }
  // WavProblem and the problem DecodeWav reports must give the same text.
  EXPECT_EQ(WavProblem(Wav(1, 16, 0, {0, 0})), "the sample rate is 0");
  EXPECT_EQ(DecodeWav(Wav(1, 16, 0, {0, 0})).problem, "the sample rate is 0");
  EXPECT_FALSE(DecodeWav(Wav(1, 16, 384001, {0, 0})).ok());  // more than a sound stream takes
  EXPECT_FALSE(DecodeWav(Wav(1, 24, 22050, {0, 0, 0})).ok());
}

// Sizes the buffer as frames × channels because the mixer writes interleaved samples.
Samples Render(FootstepMixer& mixer, std::size_t frames) {
  Samples out(frames * std::size_t(mixer.Channels()));
  mixer.Render(out.data(), frames);
  return out;
}

// Both sounds match the mixer's rate and channel count, so they come out sample for sample.
TEST(FootstepMixer, EachFootstepSoundsWholeFromItsStartAndBothAddUp) {
  FootstepMixer mixer(22050, 1);
  const Samples a = {100, 200, 300}, b = {32000, 32700};
  mixer.SetSound(0, a.data(), a.size(), 1, 22050);
  mixer.SetSound(1, b.data(), b.size(), 1, 22050);
  EXPECT_EQ(Render(mixer, 2), (Samples{0, 0}));  // silence until a footstep is asked for
  mixer.Play(0);
  EXPECT_EQ(Render(mixer, 2), (Samples{100, 200}));
  EXPECT_EQ(Render(mixer, 3), (Samples{300, 0, 0}));  // whole, across blocks, then silence
  mixer.Play(0);
  EXPECT_EQ(Render(mixer, 1), (Samples{100}));
  mixer.Play(0);  // asked for again while it sounds: afresh
  mixer.Play(1);
  // By now sound 0 has restarted at 100 and sound 1 starts at 32000, giving 32100. Next, 200 +
  // 32700 = 32900 is clipped to 32767, and then only sound 0's 300 is left.
  EXPECT_EQ(Render(mixer, 4), (Samples{32100, 32767, 300, 0}));  // added, clipped
  mixer.Play(7);                                                 // no such slot
  EXPECT_EQ(Render(mixer, 1), (Samples{0}));
}

TEST(FootstepMixer, SoundsOfAnotherRateOrChannelCountAreConverted) {
  const Samples mono = {1000, 2000}, stereo = {1000, 3000, -1000, -3000};
  FootstepMixer twice(44100, 2);
  twice.SetSound(0, mono.data(), mono.size(), 1, 22050);
  twice.Play(0);
  // At twice the rate the output takes a midpoint between source samples, so 1000, 2000 becomes
  // 1000, 1500, 2000, 2000. Each value is copied to both channels.
  EXPECT_EQ(Render(twice, 5), (Samples{1000, 1000, 1500, 1500, 2000, 2000, 2000, 2000, 0, 0}));
  FootstepMixer single(22050, 1);
  single.SetSound(1, stereo.data(), stereo.size(), 2, 22050);
  single.Play(1);
  // Stereo into mono averages each frame: (1000 + 3000) / 2 = 2000 and (−1000 − 3000) / 2 = −2000.
  EXPECT_EQ(Render(single, 3), (Samples{2000, -2000, 0}));
  // A count of 3 channels leaves slot 0 with nothing to play, so the next frame is silent.
  single.SetSound(0, stereo.data(), stereo.size(), 3, 22050);  // not a channel count
  single.Play(0);
  EXPECT_EQ(Render(single, 1), (Samples{0}));
}

}  // namespace
}  // namespace marupeko
