// SPDX-License-Identifier: GPL-3.0-or-later
// --report FILE.png of a league, drawn with Qt from the plain counts: who
// beats whom and how surely, the ranking against the 45% and 55% guides,
// and each character's numbers. This header holds no Qt.
#pragma once

#include <string>

#include "core/data/result.h"

namespace marupeko::sim {

struct LeagueTable;

Result<> WriteLeaguePicture(const std::string& path, const LeagueTable& table);

}  // namespace marupeko::sim
