#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The footsteps of a race's opening, heard for real (run under xvfb-run): the
# test's own sound server with a null sink, the game playing into it, and a
# recording of the sink in which the four footsteps must be found, whole, in
# order and on time. Then the same opening with no sound server at all.
#   footsteps_heard_test.sh GAME DATA_DIR
set -euo pipefail
# shellcheck source=x11_helpers.sh
. "$(dirname "$0")/x11_helpers.sh"
game=$(realpath "$1") data=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$data"/* "$work"/
cd "$work"
# A runtime folder, home and sound server of the test's own: the user's own
# sound server and settings are never touched.
own_session

# Starts the game; waits for its title.
start_game() {
  "$game" 2>"$work/game.err" & game_pid=$!
  win=$(wait_window --onlyvisible --name '^Form1$') || fail "no game window: $(cat "$work/game.err")"
  window_geometry "$win"
  read -r tw th <<<"$(identify -format '%w %h' title.bmp)"
  title_x=$((client_x + (WIDTH - tw) / 2)) title_y=$((client_y + (HEIGHT - th) / 3))
  title_shown >/dev/null || fail "the title did not come up: $(cat "$work/game.err")"
}
start_race() {
  menu Down Down Down Return  # "ゲームスタート"
  title_shown gone >/dev/null || fail "the race did not start"
}
# No handler re-entered; back to the title and closed from the menu (which a
# message box would block): exit code 0.
close_game() {
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended during the opening: $(cat "$work/game.err")"
  if grep -i 'while a game handler' "$work/game.err"; then fail "a handler came in while another ran"; fi
  menu Up Return
  menu Up Return
  game_gone() { ! kill -0 "$game_pid" 2>/dev/null; }
  poll 10 game_gone || fail "the game did not close"
  wait "$game_pid" || fail "the game exited with $?: $(cat "$work/game.err")"
}

rate=22050  # the footstep files' own rate
parec -d heard.monitor --format=s16le --rate=$rate --channels=1 --latency-msec=20 >"$work/heard.raw" &
recorder=$!

start_game
# The sound is loaded once the game's one stream stands on the server.
poll 10 stream_of "$game_pid" || fail "the game opened no sound stream: $(cat "$work/game.err")"
start_race
# The whole opening recorded, to player 1's reel: its four footsteps come
# in its first 6 s, and nothing after them.
poll 20 reel_up || fail "no reel for player 1 after the opening (8.5 s)"
kill -INT "$recorder"; wait "$recorder" || true
close_game
python3 "$here/find_footsteps.py" "$work/heard.raw" $rate effect01.wav effect02.wav \
  '1,2,1,2@2.2,2.2,1.4~0.15' || fail "the footsteps heard are not the opening's"
if [ -s "$work/game.err" ]; then echo "the game said: $(cat "$work/game.err")"; fi
echo "four footsteps heard, whole, alternating, on time"

# No sound server at all: the opening plays silently, nothing goes wrong.
export PULSE_SERVER=unix:$work/nowhere
start_game
start_race
poll 20 reel_up || fail "no reel for player 1 after the opening (8.5 s)"
close_game
if [ -s "$work/game.err" ]; then echo "the game said: $(cat "$work/game.err")"; fi
echo "no sound server: the opening played silently"
