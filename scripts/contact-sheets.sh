#!/usr/bin/env bash
# Redraws the contact sheets of the default data set under docs/ (they are
# committed so that the README shows them). Run after changing assets/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target game-data marupeko-pack >/dev/null
export QT_QPA_PLATFORM=offscreen
pack=build/tools/pack/marupeko-pack
for f in sapolu.ycd kirande.ycd haikei.ymd; do
  "$pack" sheet "build/game-data/$f" "docs/contact-${f%.*}.png"
done
# The title picture as PNG, so that it shows on any page; no date chunks, so
# the same picture gives the same bytes.
convert build/game-data/title.bmp -define png:exclude-chunks=date,time docs/title.png
