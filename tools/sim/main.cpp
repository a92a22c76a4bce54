// SPDX-License-Identifier: GPL-3.0-or-later
// marupeko-sim: plays many races between two computer players, without a
// window, to balance boards and characters.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "simulation.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The installed data set is found from where this program is.
  std::error_code unknown;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", unknown);
  return marupeko::sim::Run(args, std::cout, std::cerr,
                            unknown ? std::string() : self.parent_path().string());
}
