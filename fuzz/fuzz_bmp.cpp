// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <cstdint>

#include "core/data/bmp.h"
#include "core/data/wav.h"

// The two other files the game reads from outside: the title picture and the footsteps.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const marupeko::ByteView file(data, size);
  const auto img = marupeko::ReadBmp(file);
  if (img.status == marupeko::BmpStatus::Ok &&
      img.pixels.size() != std::size_t(img.width) * std::size_t(img.height))
    __builtin_trap();
  (void)marupeko::WavProblem(file);
  return 0;
}
