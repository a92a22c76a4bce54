// Footstep sounds without a sound server: the WAV reader and the mixer that
// feeds the game's one sound stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/wav.h"
#include "ok.h"
#include "platform/footstep_mixer.h"

namespace marupeko {
namespace {

using Samples = std::vector<std::int16_t>;

void Put(Bytes& b, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}
Bytes Wav(int channels, int bits, int rate, const Bytes& data) {
  Bytes b;
  for (char c : std::string("RIFF____WAVEfmt ")) b.push_back(std::uint8_t(c));
  Put(b, 16, 4);
  Put(b, 1, 2);
  Put(b, std::uint32_t(channels), 2);
  Put(b, std::uint32_t(rate), 4);
  Put(b, std::uint32_t(rate * channels * bits / 8), 4);
  Put(b, std::uint32_t(channels * bits / 8), 2);
  Put(b, std::uint32_t(bits), 2);
  for (char c : std::string("data")) b.push_back(std::uint8_t(c));
  Put(b, std::uint32_t(data.size()), 4);
  b.insert(b.end(), data.begin(), data.end());
  if (data.size() % 2) b.push_back(0);
  return b;
}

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
  EXPECT_EQ(WavProblem(Wav(1, 16, 0, {0, 0})), "the sample rate is 0");
  EXPECT_EQ(DecodeWav(Wav(1, 16, 0, {0, 0})).problem, "the sample rate is 0");
  EXPECT_FALSE(DecodeWav(Wav(1, 16, 384001, {0, 0})).ok());  // more than a sound stream takes
  EXPECT_FALSE(DecodeWav(Wav(1, 24, 22050, {0, 0, 0})).ok());
}

Samples Render(FootstepMixer& mixer, std::size_t frames) {
  Samples out(frames * std::size_t(mixer.Channels()));
  mixer.Render(out.data(), frames);
  return out;
}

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
  EXPECT_EQ(Render(mixer, 4), (Samples{32100, 32767, 300, 0}));  // added, clipped
  mixer.Play(7);                                                 // no such slot
  EXPECT_EQ(Render(mixer, 1), (Samples{0}));
}

TEST(FootstepMixer, SoundsOfAnotherRateOrChannelCountAreConverted) {
  const Samples mono = {1000, 2000}, stereo = {1000, 3000, -1000, -3000};
  FootstepMixer twice(44100, 2);
  twice.SetSound(0, mono.data(), mono.size(), 1, 22050);
  twice.Play(0);
  EXPECT_EQ(Render(twice, 5), (Samples{1000, 1000, 1500, 1500, 2000, 2000, 2000, 2000, 0, 0}));
  FootstepMixer single(22050, 1);
  single.SetSound(1, stereo.data(), stereo.size(), 2, 22050);
  single.Play(1);
  EXPECT_EQ(Render(single, 3), (Samples{2000, -2000, 0}));
  single.SetSound(0, stereo.data(), stereo.size(), 3, 22050);  // not a channel count
  single.Play(0);
  EXPECT_EQ(Render(single, 1), (Samples{0}));
}

}  // namespace
}  // namespace marupeko
