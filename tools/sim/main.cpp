// SPDX-License-Identifier: GPL-3.0-or-later
// marupeko-sim: plays many races between two computer players, without a
// window, to balance boards and characters.
#include <iostream>
#include <string>
#include <vector>

#include "simulation.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return marupeko::sim::Run(args, std::cout, std::cerr);
}
