// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding speed of a full archive: 150 portraits of many colours.
#include <benchmark/benchmark.h>

#include <random>

#include "core/data/archive_writer.h"
#include "core/data/image_archive.h"

namespace {

marupeko::Bytes MakeArchive() {
  marupeko::ArchiveSource src;
  src.name = "bench";
  std::mt19937 rng(7);
  for (int i = 0; i < marupeko::kMaxImages; ++i) {
    marupeko::ArchiveSourceImage img{std::string("p").append(std::to_string(i)), 100, 135, 1, {}};
    // Drawn pictures: runs of a few dozen colours with some noise, like the
    // portraits of the default characters.
    std::uniform_int_distribution<int> pick(0, 39), noise(0, 99);
    std::uint32_t colour = 0;
    for (int p = 0; p < 100 * 135; ++p) {
      if (noise(rng) < 30) colour = std::uint32_t(pick(rng)) * 0x050A0F;
      img.pixels.push_back(colour);
    }
    src.images.push_back(std::move(img));
  }
  return *marupeko::WriteImageArchive(src);
}

void BM_DecodeArchive150(benchmark::State& state) {
  const marupeko::Bytes file = MakeArchive();
  std::int64_t pixels = 0;
  for (auto _ : state) {
    auto r = marupeko::ReadImageArchive(file, marupeko::ArchiveLayout::Character());
    if (!r.ok()) state.SkipWithError(r.problem.c_str());
    for (const auto& img : r.images) pixels += std::int64_t(img.pixels.size());
    benchmark::DoNotOptimize(r.images.data());
  }
  state.counters["Mpx/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsRate);
  state.counters["bytes"] = double(file.size());
}
BENCHMARK(BM_DecodeArchive150)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
