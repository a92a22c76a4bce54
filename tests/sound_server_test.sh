#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game with a sound server that does not help (run under xvfb-run).
#   sound_server_test.sh GAME DATA_DIR stalled
#     A server that accepts and never answers: through the first 30 s the
#     window answers every menu click within a second while a race plays,
#     and the game ends within 2 s of being closed.
#   sound_server_test.sh GAME DATA_DIR late
#     A server started 5 s after the game: the next race's footsteps are
#     heard, whole and on time, once the first footstep found the server.
set -euo pipefail
# shellcheck source=x11_helpers.sh
. "$(dirname "$0")/x11_helpers.sh"
game=$(realpath "$1") data=$(realpath "$2") mode=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
# The stalled server is named as well: once it outlived a run, holding the
# test's output open, when the list of jobs did not have it.
server=
trap 'kill $(jobs -p) $server 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$data"/* "$work"/
cd "$work"
# Folders of its own: the user's own sound server and settings are never
# touched.
own_folders
socket=$XDG_RUNTIME_DIR/native
export PULSE_SERVER=unix:$socket

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }

# Starts the game; waits for its title.
start_game() {
  started=$(now)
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
# The game's windows without a name that are up: the menu's popup, when open.
unnamed() { xdotool search --onlyvisible --pid "$game_pid" --name '^$' 2>/dev/null | wc -l; }
# The first menu, clicked open: sets took to how long it took to show, in
# seconds, and closes it; fails if it took more than a second.
menu_answers() {
  local clicked closed
  closed=$(unnamed)
  clicked=$(now)
  xdotool mousemove $((X + 20)) $((Y + 8)) click 1
  until [ "$(unnamed)" -gt "$closed" ]; do
    awk -v t="$(since "$clicked")" 'BEGIN { exit !(t > 1) }' &&
      fail "the menu did not open within a second, $(since "$started") s after the start"
    sleep 0.02
  done
  took=$(since "$clicked")
  xdotool key Escape
  for _ in $(seq 100); do [ "$(unnamed)" = "$closed" ] && break; sleep 0.02; done
  [ "$(unnamed)" = "$closed" ] || fail "Escape did not close the menu"
  xdotool mousemove 0 0
}
# Back to the title, then closed from the menu: sets took to how long the
# game took to end after the close; fails on a status other than 0.
close_game() {
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(cat "$work/game.err")"
  if grep -i 'while a game handler' "$work/game.err"; then fail "a handler came in while another ran"; fi
  menu Up Return
  title_shown >/dev/null || fail "the title did not come back"
  xdotool mousemove $((X + 20)) $((Y + 8)) click 1
  poll 10 menu_open || fail "the menu did not open"
  local closing
  closing=$(now)
  xdotool key Up Return
  for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.02; done
  kill -0 "$game_pid" 2>/dev/null && fail "the game did not close"
  took=$(since "$closing")
  wait "$game_pid" || fail "the game exited with $?: $(cat "$work/game.err")"
}

case $mode in
stalled)
  # Accepts every connection and never says a word.
  python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1]); s.listen(64)
held = []
while True:
    held.append(s.accept()[0])' "$socket" &
  server=$!
  for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.05; done
  start_game
  start_race
  slowest=0 clicks=0
  while awk -v t="$(since "$started")" 'BEGIN { exit !(t < 30) }'; do
    menu_answers
    clicks=$((clicks + 1))
    slowest=$(awk -v a="$slowest" -v b="$took" 'BEGIN { print (b > a) ? b : a }')
  done
  echo "$clicks menu clicks in the first 30 s, the slowest answered in $slowest s"
  # The race played on: its first turn, the slot panel's orange arrow, is up.
  [ "$(count_colour "490x383+${client_x}+${client_y}" '#ff6600')" -ge 200 ] ||
    fail "the race did not reach its first turn"
  echo "the race reached its first turn"
  close_game
  awk -v t="$took" 'BEGIN { exit !(t <= 2) }' || fail "the game took $took s to end after the close"
  echo "the game ended $took s after the close"
  kill "$server"
  wait "$server" 2>/dev/null || true
  server=
  ;;
late)
  start_game
  sleep_until=$(awk -v a="$started" 'BEGIN { printf "%.2f", a + 5 }')
  while awk -v t="$(now)" -v u="$sleep_until" 'BEGIN { exit !(t < u) }'; do sleep 0.1; done
  # The sound server, 5 s after the game.
  start_sound_server
  rate=22050  # the footstep files' own rate
  parec -d heard.monitor --format=s16le --rate=$rate --channels=1 --latency-msec=20 >"$work/heard.raw" &
  recorder=$!
  start_race
  # The first footstep finds the server; the game's stream stands on it.
  poll 10 stream_of "$game_pid" || fail "the game found no sound server started after it: $(cat "$work/game.err")"
  echo "the game's stream stands on the server $(since "$started") s after the start"
  # The opening's footsteps come in its first 6 s: wait for the last one.
  for _ in $(seq 100); do
    [ "$(python3 "$here/find_footsteps.py" "$work/heard.raw" $rate effect01.wav effect02.wav 2>/dev/null | wc -l)" -ge 3 ] && break
    sleep 0.1
  done
  kill -INT "$recorder"; wait "$recorder" || true
  close_game
  python3 "$here/find_footsteps.py" "$work/heard.raw" $rate effect01.wav effect02.wav \
    '2,1,2@2.2,1.4~0.15' || fail "the footsteps heard are not the opening's last three"
  echo "the opening's last three footsteps heard, whole, alternating, on time"
  ;;
*) fail "no such case: $mode" ;;
esac
