// SPDX-License-Identifier: GPL-3.0-or-later
// marupeko-sim league: every character against every other, both ways, on
// every core or as one shard of a run split over machines; and
// marupeko-sim merge, which adds shards' results together.
#pragma once

#include <atomic>
#include <iosfwd>
#include <string>
#include <vector>

#include "league_table.h"

namespace marupeko::sim {

extern const char* const kLeagueUsage;

// `args` after the word "league"; exit status as Run's. A terminal on
// standard error is shown the progress when `progress` is set.
int RunLeague(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const std::string& programFolder, bool progress = false);
// `args` after the word "merge".
int RunMerge(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const std::string& programFolder = {});

// Set (from a signal handler, say) to stop a league between two races:
// the blocks done are kept and reported.
extern std::atomic<bool> gLeagueStop;
// The exit status of a league stopped so, as a shell gives one ended by Ctrl-C.
inline constexpr int kLeagueStopped = 130;

}  // namespace marupeko::sim
