// SPDX-License-Identifier: GPL-3.0-or-later
// What `marupeko-sim --report` adds to 1,000 races on the default data: the
// counting, the drawing and the writing of the picture, as a run with it less
// the median of a few runs without it. The
// run with it is the process's first, so Qt's start-up is counted as the
// simulator pays it; scripts/bench.sh counts the drawing's instructions for
// its floor.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "simulation.h"

namespace {

constexpr int kRuns = 3;

double MedianSeconds(const std::vector<std::string>& args, int runs) {
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) {
    std::ostringstream out, err;
    const auto began = std::chrono::steady_clock::now();
    if (marupeko::sim::Run(args, out, err, SIM_PROGRAM_DIR) != 0) {
      std::fprintf(stderr, "marupeko-sim failed: %s", err.str().c_str());
      std::exit(2);
    }
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

}  // namespace

int main() {
  const std::string picture =
      (std::filesystem::temp_directory_path() / "marupeko-report-bench.png").string();
  const std::vector<std::string> plain = {"--data", GAME_DATA_DIR, "--races", "1000"};
  std::vector<std::string> report = plain;
  report.insert(report.end(), {"--report", picture});
  const double with = MedianSeconds(report, 1), without = MedianSeconds(plain, kRuns);
  std::filesystem::remove(picture);
  const double added = with - without;
  std::printf("report_added_seconds: %.3f (1000 races %.3f s without, %.3f s with)\n", added,
              without, with);
  return 0;
}
