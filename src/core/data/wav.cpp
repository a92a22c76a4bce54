// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/wav.h"

#include <cstring>

#include "core/data/file_io.h"

namespace marupeko {
namespace {

// `data` is a view into the file's bytes, so it is only valid while those bytes live.
struct WavLayout {
  int channels = 0, bits = 0, rate = 0;
  ByteView data;
};

// Walks the chunks: the layout of a playable file.
Result<WavLayout> ReadLayout(ByteView file) {
  WavLayout layout;
  ByteReader in(file);
  // A tag that does not fit in the file reads as a mismatch, so a file shorter than 12 bytes fails
  // the RIFF/WAVE check.
  auto tagAt = [&](std::size_t at, const char* tag) {
    const auto f = in.Field(at, 4);
    return f && std::memcmp(f->data(), tag, 4) == 0;
  };
  if (!tagAt(0, "RIFF") || !tagAt(8, "WAVE")) return Fail("not a RIFF WAVE file");
  bool format = false, data = false;
  std::size_t at = 12;
  // Each chunk needs its 8-byte header, and trailing bytes too few for a header end the walk. The
  // RIFF size in bytes 4 to 7 is not consulted.
  while (in.Has(at, 8)) {
    const auto size = std::uint32_t(*in.I32(at + 4));
    if (tagAt(at, "fmt ")) {
      const auto fmt = in.Field(at + 8, 16);
      if (!fmt) return Fail("the format chunk is cut short");
      // These are little-endian 16-bit fields of the format body: the format tag at offset 0,
      // channels at 2, block align at 12 and bits per sample at 14. The rate is the 32-bit field
      // at body offset 4.
      const int tag = (*fmt)[0] | (*fmt)[1] << 8, channels = (*fmt)[2] | (*fmt)[3] << 8;
      const int bits = (*fmt)[14] | (*fmt)[15] << 8;
      const int blockAlign = (*fmt)[12] | (*fmt)[13] << 8;
      const auto rate = std::uint32_t(*in.I32(at + 12));
      if (tag != 1) return Fail("not PCM (format " + std::to_string(tag) + ")");
      if (channels < 1 || channels > 2 || (bits != 8 && bits != 16))
        return Fail("only 8- or 16-bit mono or stereo PCM is played");
      if (rate == 0) return Fail("the sample rate is 0");
      if (rate > 384000)
        return Fail("the sample rate " + std::to_string(rate) + " is above 384000");
      // For example, stereo 16-bit must declare 4 bytes per frame and mono 8-bit must declare 1.
      if (blockAlign != channels * bits / 8)
        return Fail("the block size is " + std::to_string(blockAlign) + "; " +
                    std::to_string(channels) + " channel(s) of " + std::to_string(bits) +
                    " bits take " + std::to_string(channels * bits / 8) + " bytes");
      layout.channels = channels;
      layout.bits = bits;
      layout.rate = int(rate);
      // If a file has several format or data chunks, the last of each is the one kept.
      format = true;
    } else if (tagAt(at, "data")) {
      if (!in.Has(at + 8, size)) return Fail("the data chunk is longer than the file");
      layout.data = file.subspan(at + 8, size);
      data = true;
    }
    // An odd-sized chunk is followed by one pad byte, so a 7-byte chunk at 12 puts the next header
    // at 12 + 8 + 7 + 1 = 28.
    at += 8 + std::size_t(size) + (size & 1);
  }
  if (!format) return Fail("no format chunk");
  if (!data) return Fail("no data chunk");
  // Chunk order does not matter here; both chunks only have to be present.
  return layout;
}

constexpr std::size_t kMaxWavBytes = 16u * 1024 * 1024;  // a footstep is a few kilobytes

}  // namespace

// The problem of an ok Result is empty, so an empty answer means playable.
std::string WavProblem(ByteView file) {
  return ReadLayout(file).problem;
}

Result<WavSound> DecodeWav(ByteView file) {
  const Result<WavLayout> read = ReadLayout(file);
  if (!read.ok()) return Fail(read.problem);
  const WavLayout& layout = *read;
  WavSound sound;
  sound.rate = layout.rate;
  sound.channels = layout.channels;
  const std::size_t bytes = std::size_t(layout.bits / 8);
  // A partial frame at the end is dropped. With 16-bit stereo (4 bytes per frame), a 10-byte data
  // chunk gives 2 frames, or 4 samples.
  const std::size_t frames = layout.data.size() / (bytes * std::size_t(layout.channels));
  sound.samples.resize(frames * std::size_t(layout.channels));
  for (std::size_t i = 0; i < sound.samples.size(); ++i) {
    const std::uint8_t* p = layout.data.data() + i * bytes;
    // 8-bit PCM is unsigned around 128, so 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    // 16-bit PCM is little-endian signed, rebuilt through uint16 before narrowing.
    sound.samples[i] = layout.bits == 8 ? std::int16_t((int(p[0]) - 128) * 256)
                                        : std::int16_t(std::uint16_t(p[0] | p[1] << 8));
  }
  return sound;
}

// Only a missing file reports Missing. Any other read failure, such as a file over kMaxWavBytes,
// counts as Unplayable.
WavFileStatus CheckWavFile(const std::string& path) {
  const FileReadResult file = ReadWholeFile(path, kMaxWavBytes);
  if (file.status == FileReadStatus::Missing) return WavFileStatus::Missing;
  return file.ok() && WavProblem(file.bytes).empty()
             ? WavFileStatus::Playable
             : WavFileStatus::Unplayable;
}

// Read failures carry the path, but decoding failures come back without it.
Result<WavSound> ReadWavFile(const std::string& path) {
  const FileReadResult file = ReadWholeFile(path, kMaxWavBytes);
  if (!file.ok())
    return Fail(path + ": " + file.problem);
  return DecodeWav(file.bytes);
}

}  // namespace marupeko
