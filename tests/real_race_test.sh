#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A whole race in the real window (run under xvfb-run): two persons on a short
# board made with marupeko-pack, started from the menu with the mouse and
# played with the Return key alone, to the win and loss marks.
#   real_race_test.sh GAME PACK_TOOL DATA_DIR [SCREENSHOT_DIR]
set -euo pipefail
game=$1 pack=$2 data=$3 shots=${4:-}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
# shellcheck source=x11_helpers.sh
. "$(dirname "$0")/x11_helpers.sh"
cp "$data"/* "$work"/
cd "$work"
own_session

short_board "$pack"
"$pack" check map.ybd || fail "the short board does not pass the checks"

"$game" 2>"$work/game.err" & pid=$!
win=$(wait_window --onlyvisible --name '^Form1$') || fail "no game window"
window_geometry "$win"
read -r tw th <<<"$(identify -format '%w %h' title.bmp)"
title_x=$((client_x + (WIDTH - tw) / 2)) title_y=$((client_y + (HEIGHT - th) / 3))
title_shown >/dev/null || fail "the title did not come up: $(cat game.err)"  # loaded

# "ゲームスタート", the third item of the first menu, clicked with the mouse.
xdotool mousemove $((X + 20)) $((Y + 8)) click 1
poll 10 menu_open || fail "the menu did not open"
xdotool mousemove $((X + 60)) $((client_y + 53)) click 1
xdotool mousemove 0 0

# Return presses until the result is up: they start and stop each reel.
# The result's upper left mark is red at (40, 30) of the board view.
mark="47x47+$((client_x + 3 + 2 + 40))+$((client_y + 155 + 2 + 30))"
started=$(date +%s)
presses=0
while :; do
  [ "$(count_colour "$mark" red)" -gt 100 ] && break
  [ $(( $(date +%s) - started )) -lt 120 ] || fail "no result after two minutes ($presses presses)"
  kill -0 "$pid" 2>/dev/null || fail "the game ended: $(cat game.err)"
  xdotool key --window "$win" Return
  presses=$((presses + 1))
  sleep 0.5
done
echo "the race ended after $(( $(date +%s) - started )) s and $presses Return presses"

# Win and loss: red on the left, black on the right, each at its point.
right="47x47+$((client_x + 3 + 2 + 400))+$((client_y + 155 + 2 + 30))"
[ "$(count_colour "$right" black)" -gt 100 ] || fail "no black mark on the right"
above="47x30+$((client_x + 3 + 2 + 40))+$((client_y + 155 + 2))"
[ "$(count_colour "$above" red)" = 0 ] || fail "red above the left mark's point"
# The game's window with the result, kept as the game's screenshot; no date
# chunks, so the same pixels give the same bytes.
if [ -n "$shots" ]; then
  import -window root "$work/result.png"
  convert "$work/result.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage \
    -define png:exclude-chunks=date,time "$shots/race-result.png"
fi
sleep 1
[ "$(count_colour "$mark" red)" -gt 100 ] || fail "the result went away"
if grep -i 'while a game handler' game.err; then fail "a handler came in while another ran"; fi
echo "the result shows: marks at their points, still there a second later"
