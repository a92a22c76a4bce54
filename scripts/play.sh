#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and starts the game in the
# folder of its default data (build/game-data).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Built. There is no display here: start the game from a desktop session," >&2
  echo "or try it in a virtual one: (cd build/game-data && xvfb-run ../src/marupeko)" >&2
  exit 1
fi
cd build/game-data
exec ../src/marupeko
