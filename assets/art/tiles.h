// SPDX-License-Identifier: GPL-3.0-or-later
// The eleven 80 x 150 board tiles: one per square kind and "MasuBase".
#pragma once

#include <QPainter>
#include <string>

namespace art {

void DrawTile(QPainter& p, const std::string& tileName);  // 80 x 150

}  // namespace art
