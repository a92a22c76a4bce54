#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "Built the data library and the authoring tool (build/tools/pack/marupeko-pack)."
echo "The game window is not part of the build yet."
