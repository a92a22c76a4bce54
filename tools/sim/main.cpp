// SPDX-License-Identifier: GPL-3.0-or-later
// marupeko-sim: plays many races between two computer players, without a
// window, to balance boards and characters.
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "league.h"
#include "simulation.h"

namespace {

// Ctrl-C asks a league to stop between two races and report what it has;
// a second one ends the program at once.
void StopLeague(int) {
  marupeko::sim::gLeagueStop = true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The installed data set is found from where this program is.
  std::error_code unknown;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", unknown);
  const std::string programFolder = unknown ? std::string() : self.parent_path().string();
  if (!args.empty() && args[0] == "league") {
    struct sigaction stop = {};
    stop.sa_handler = StopLeague;
    stop.sa_flags = SA_RESETHAND;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    return marupeko::sim::RunLeague({args.begin() + 1, args.end()}, std::cout, std::cerr,
                                    programFolder, ::isatty(STDERR_FILENO) == 1);
  }
  return marupeko::sim::Run(args, std::cout, std::cerr, programFolder);
}
