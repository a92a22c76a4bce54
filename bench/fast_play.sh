#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A race between a person and the computer on a short board, played by
# keyboard alone in the real window, without F and with it: prints both wall
# times. Run from the repository's root after a build.
set -euo pipefail
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" tests/real_keys_test.sh "$PWD/build/src/marupeko" \
  "$PWD/build/tools/pack/marupeko-pack" \
  "$PWD/build/tests/screen_pixels" "$PWD/build/game-data" "${1:-}" compare
