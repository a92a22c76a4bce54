#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Redraws the contact sheets of the default data set under docs/ (they are
# committed so that the README shows them) and the game's screenshot, taken
# by the real-window race test (installed with the documents and named by the
# metainfo). Run after changing assets/ or what the race shows.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target game-data marupeko-pack marupeko >/dev/null
export QT_QPA_PLATFORM=offscreen
pack=build/tools/pack/marupeko-pack
for f in sapolu.ycd kirande.ycd haikei.ymd; do
  "$pack" sheet "build/game-data/$f" "docs/contact-${f%.*}.png"
done
# The title picture as PNG, so that it shows on any page; no date chunks, so
# the same picture gives the same bytes.
convert build/game-data/title.bmp -define png:exclude-chunks=date,time docs/title.png
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1024x768x24 -noreset" tests/real_race_test.sh "$PWD/build/src/marupeko" "$PWD/$pack" \
  "$PWD/build/game-data" "$shots" >/dev/null
cp "$shots/race-result.png" docs/screenshot-race.png
