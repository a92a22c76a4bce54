#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A race closed through the window manager and continued (run under
# xvfb-run; openbox closes it): player 1 a person pressing Return, player 2 the
# computer, on a short board. Once the race has a few inputs and stops in
# its journal, Alt+F4 closes the window; the next start offers "続きから",
# Return takes it, and the race goes on to its result with no start asked
# for. The race kept then replays in the simulator to its outcome: the same
# race, from its own chance and inputs, as one never closed.
#   continue_real_window_test.sh GAME PACK_TOOL SIM DATA_DIR
set -euo pipefail
game=$1 pack=$2 sim=$3 data=$4
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
# shellcheck source=x11_helpers.sh
. "$(dirname "$0")/x11_helpers.sh"
cp "$data"/* "$work"/
cd "$work"
own_session
kept=$XDG_STATE_HOME/marupeko/replays
journal=$XDG_STATE_HOME/marupeko/race.mprj
short_board "$pack"

left_mark() {
  local at="47x47+$((client_x + 3 + 2 + 40))+$((client_y + 155 + 2 + 30))"
  [ "$(count_colour "$at" red)" -gt 100 ] || [ "$(count_colour "$at" black)" -gt 100 ]
}
# The journal's records: what follows its head (its length is in bytes 4 to 7).
records() {
  local head
  head=$(od -An -tu4 -j4 -N4 "$journal" 2>/dev/null | tr -d ' ') || return 1
  [ -n "$head" ] || return 1
  echo $(($(stat -c %s "$journal") - 8 - head))
}
has_records() { [ "$(records 2>/dev/null || echo 0)" -ge 60 ]; }

"$game" 2>"$work/game.err" & pid=$!
win=$(wait_window --onlyvisible --name '^Form1$') || fail "no game window"
window_geometry "$win"
read -r tw th <<<"$(identify -format '%w %h' title.bmp)"
title_x=$((client_x + (WIDTH - tw) / 2)) title_y=$((client_y + (HEIGHT - th) / 3))
title_shown >/dev/null || fail "the title did not come up: $(cat "$work/game.err")"
setup_x=$(( (WIDTH - 265) / 2 )) setup_y=$(( (HEIGHT - 209) / 3 ))
menu Down Down Return  # "プレイヤー登録": player 2 to the computer
title_shown gone >/dev/null || fail "the player setup panel did not open"
xdotool mousemove $((client_x + setup_x + 32)) $((client_y + setup_y + 120)) click 1  # RadioButton3
xdotool mousemove $((client_x + setup_x + 125)) $((client_y + setup_y + 188)) click 1  # OK
title_shown >/dev/null || fail "the player setup panel did not close"
menu Down Down Down Return  # "ゲームスタート"
started=$SECONDS
until has_records; do
  [ $((SECONDS - started)) -lt 60 ] || fail "the journal has $(records) bytes of records after a minute"
  xdotool key --window "$win" Return
  sleep 0.2
done
# The window manager comes now: it frames the window, and Alt+F4 is its own.
openbox --sm-disable >/dev/null 2>&1 &
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
poll 10 wm_up || fail "openbox did not come up"
sleep 0.5
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key alt+F4
closed() { ! kill -0 "$pid" 2>/dev/null; }
poll 10 closed || fail "Alt+F4 did not close the game"
[ -f "$journal" ] || fail "no journal after the close"
[ -z "$(find "$kept" -name '*.mprp' 2>/dev/null)" ] || fail "a race closed half-way was kept"
echo "closed with $(records) bytes of records in the journal"

"$game" 2>"$work/again.err" & pid=$!
box=$(wait_window --all --onlyvisible --pid "$pid" --name '^marupeko$') ||
  fail "no box offering to continue: $(cat "$work/again.err")"
win=$(wait_window --onlyvisible --name '^Form1$') || fail "no game window"
xdotool windowfocus --sync "$box" key Return  # "続きから"
poll 10 eval '! xwininfo -id "$box" 2>/dev/null | grep -q IsViewable' ||
  fail "the box offering to continue stayed up"
window_geometry "$win"
continued=$SECONDS
until left_mark; do
  [ $((SECONDS - continued)) -lt 120 ] || fail "no result after two minutes: $(cat "$work/again.err")"
  kill -0 "$pid" 2>/dev/null || fail "the game ended: $(cat "$work/again.err")"
  xdotool key --window "$win" Return
  sleep 0.2
done
kept_one() { [ "$(find "$kept" -name '*.mprp' 2>/dev/null | wc -l)" = 1 ]; }
poll 10 kept_one || fail "the continued race was not kept: $(cat "$work/again.err")"
gone() { [ ! -f "$journal" ]; }
poll 10 gone || fail "the journal stayed after the result"
file=$(find "$kept" -name '*.mprp')
"$sim" --replay "$file" >"$work/sim.out" 2>"$work/sim.err" ||
  fail "the simulator: $(cat "$work/sim.out" "$work/sim.err")"
grep -q '^replay: matches' "$work/sim.out" || fail "the simulator: $(cat "$work/sim.out")"
if grep -v 'XDG_RUNTIME_DIR\|XGetInputFocus' "$work/again.err"; then fail "the game said the above"; fi
echo "continued to the result in $((SECONDS - continued)) s; $(tr '\n' ' ' <"$work/sim.out")"
