#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Replays in the real window (run under xvfb-run): a race on a short board,
# player 1 a person pressing Return and player 2 the computer, with the game
# stopped for 250 ms (SIGSTOP, then SIGCONT) while each of the computer's
# reels runs; the race is kept in the test's own state folder and the
# simulator replays it to its outcome. Then, beside the game still running, `marupeko --replay` from
# an empty folder plays it with fast play to the result marks, and
# "タイトルへ戻る" ends it; a file that is no replay is named and refused.
#   replay_real_window_test.sh GAME PACK_TOOL SIM DATA_DIR
set -euo pipefail
game=$1 pack=$2 sim=$3 data=$4
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
# shellcheck source=x11_helpers.sh
. "$(dirname "$0")/x11_helpers.sh"
mkdir "$work/start" "$work/empty"
cp "$data"/* "$work/start"/
cd "$work/start"
own_session
kept=$XDG_STATE_HOME/marupeko/replays

short_board "$pack"

# The result is up: a mark, red for a win or black for a loss, on the left.
left_mark() {
  local at="47x47+$((client_x + 3 + 2 + 40))+$((client_y + 155 + 2 + 30))"
  [ "$(count_colour "$at" red)" -gt 100 ] || [ "$(count_colour "$at" black)" -gt 100 ]
}

# Player 2's slot panel is up where its turns open it: the white column
# beside its reel is white where player 1's panel never reaches (player 2's
# arrow stays at the column's top on this board).
p2_slot_up() { [ "$(count_colour "16x50+$((client_x + 3))+$((client_y + 260))" white)" -ge 790 ]; }
p2_reel() { "$SCREEN_PIXELS" "28x90+$((client_x + 22))+$((client_y + 226))"; }
# The computer's reel runs: its panel is up and its reel moves.
computer_spins() {
  local before
  p2_slot_up || return 1
  before=$(p2_reel)
  sleep 0.1
  [ "$(p2_reel)" != "$before" ] && p2_slot_up
}

"$game" 2>"$work/game.err" & pid=$!
win=$(wait_window --onlyvisible --name '^Form1$') || fail "no game window"
window_geometry "$win"
read -r tw th <<<"$(identify -format '%w %h' title.bmp)"
title_x=$((client_x + (WIDTH - tw) / 2)) title_y=$((client_y + (HEIGHT - th) / 3))
title_shown >/dev/null || fail "the title did not come up: $(cat "$work/game.err")"

# Player 2 to the computer, in the player setup panel.
setup_x=$(( (WIDTH - 265) / 2 )) setup_y=$(( (HEIGHT - 209) / 3 ))
menu Down Down Return  # "プレイヤー登録"
title_shown gone >/dev/null || fail "the player setup panel did not open"
xdotool mousemove $((client_x + setup_x + 32)) $((client_y + setup_y + 120)) click 1  # RadioButton3
xdotool mousemove $((client_x + setup_x + 125)) $((client_y + setup_y + 188)) click 1  # OK
title_shown >/dev/null || fail "the player setup panel did not close"

menu Down Down Down Return  # "ゲームスタート"
started=$SECONDS turns=0 stalls=0 up=
until left_mark; do
  [ $((SECONDS - started)) -lt 120 ] || fail "no result after two minutes: $(cat "$work/game.err")"
  kill -0 "$pid" 2>/dev/null || fail "the game ended: $(cat "$work/game.err")"
  if ! p2_slot_up; then
    up=
  else
    [ -n "$up" ] || turns=$((turns + 1)) up=spinning
    if [ "$up" = spinning ] && computer_spins; then
      # Once a spin: the game's thread stops as a busy or suspended machine stops it.
      kill -STOP "$pid"
      sleep 0.25
      kill -CONT "$pid"
      stalls=$((stalls + 1)) up=stalled
    fi
  fi
  xdotool key --window "$win" Return
  sleep 0.2
done
[ "$turns" -gt 0 ] || fail "player 2's slot never opened: player 2 is not the computer"
[ "$stalls" = "$turns" ] || fail "the game stopped $stalls times in the computer's $turns turns"
kept_one() { [ "$(find "$kept" -name '*.mprp' 2>/dev/null | wc -l)" = 1 ]; }
poll 10 kept_one || fail "the race was not kept in $kept: $(cat "$work/game.err")"
file=$(find "$kept" -name '*.mprp')
echo "kept: ${file#"$kept"/} after $((SECONDS - started)) s, the game stopped while each of the computer's $turns reels ran"
"$sim" --replay "$file" >"$work/sim.out" 2>"$work/sim.err" ||
  fail "the simulator: $(cat "$work/sim.out" "$work/sim.err")"
grep -q '^replay: matches' "$work/sim.out" || fail "the simulator: $(cat "$work/sim.out")"
echo "the simulator replays it to its outcome: $(tr '\n' ' ' <"$work/sim.out")"

# Watched beside the game, from a folder with no data, with fast play.
cd "$work/empty"
"$game" --replay "$file" 2>"$work/watch.err" & watcher=$!
watch_win=$(wait_window --all --onlyvisible --pid "$watcher" --name '^Form1$') ||
  fail "no window to watch in: $(cat "$work/watch.err")"
window_geometry "$watch_win"
xdotool windowfocus --sync "$watch_win" key f
watched=$SECONDS
poll 90 left_mark || fail "the watched race did not reach its result: $(cat "$work/watch.err")"
echo "watched to the result marks in $((SECONDS - watched)) s"
# "タイトルへ戻る" ends the watching; a message at the result (a replay that
# went another way) would hold the menu, and says so on standard error too.
[ -z "$(xdotool search --all --onlyvisible --pid "$watcher" --name '^marupeko$' 2>/dev/null)" ] ||
  fail "the watching copy showed a message"
menu Up Return
watcher_gone() { ! kill -0 "$watcher" 2>/dev/null; }
poll 10 watcher_gone || fail "タイトルへ戻る did not end the watching"
wait "$watcher" || fail "the watching copy exited with status $?"
if grep -v 'XDG_RUNTIME_DIR\|XGetInputFocus' "$work/watch.err"; then fail "the watching copy said the above"; fi
[ "$(find "$kept" -name '*.mprp' | wc -l)" = 1 ] || fail "the watched race was kept again"
kill -0 "$pid" 2>/dev/null || fail "the game ended while the replay was watched"

# A file that is no replay: named, refused, exit status 1.
printf 'MPRP\001\000\000\000' >"$work/cut.mprp"
"$game" --replay "$work/cut.mprp" 2>"$work/cut.err" & refused=$!
box=$(wait_window --all --onlyvisible --pid "$refused" --name '^marupeko$') ||
  fail "no message for a file that is no replay"
xdotool windowfocus --sync "$box" key Return
status=0
wait "$refused" || status=$?
[ "$status" = 1 ] || fail "a refused replay: exit status $status"
grep -q "cut.mprp: " "$work/cut.err" || fail "a refused replay: $(cat "$work/cut.err")"
echo "a file that is no replay: told, exit status 1: $(grep cut.mprp "$work/cut.err")"
