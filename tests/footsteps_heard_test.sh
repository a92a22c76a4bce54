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
# A private runtime folder and home: the user's own sound server and
# settings are never touched.
export XDG_RUNTIME_DIR=$work/run HOME=$work/home
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"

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
  sleep 0.5
  menu Up Return
  for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$game_pid" 2>/dev/null && fail "the game did not close"
  wait "$game_pid" || fail "the game exited with $?: $(cat "$work/game.err")"
}

# The sound server: one null sink and a native socket in the private folder.
# The sink never rewinds, so that its monitor records what was played when
# it was played. No session bus: the server starts none.
socket=$XDG_RUNTIME_DIR/native
DBUS_SESSION_BUS_ADDRESS=disabled: \
pulseaudio -n --daemonize=no --exit-idle-time=-1 --realtime=no --high-priority=no \
  --log-target=file:"$work/pulse.log" \
  -L "module-null-sink sink_name=heard rate=44100 norewinds=1" \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$socket" &
export PULSE_SERVER=unix:$socket
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || fail "the sound server did not answer: $(cat "$work/pulse.log")"

rate=22050  # the footstep files' own rate
parec -d heard.monitor --format=s16le --rate=$rate --channels=1 --latency-msec=20 >"$work/heard.raw" &
recorder=$!

start_game
# The sound is loaded once the game's one stream stands on the server.
ready=
for _ in $(seq 100); do
  if pactl list sink-inputs 2>/dev/null | grep -q "application.process.id = \"$game_pid\""; then ready=1; break; fi
  sleep 0.1
done
[ -n "$ready" ] || fail "the game opened no sound stream: $(cat "$work/game.err")"
start_race
sleep 7  # the footsteps come in the opening's first 6 s
kill -INT "$recorder"; wait "$recorder" || true
close_game
if [ -s "$work/game.err" ]; then echo "the game said: $(cat "$work/game.err")"; fi
python3 "$here/find_footsteps.py" "$work/heard.raw" $rate effect01.wav effect02.wav \
  '1,2,1,2@2.2,2.2,1.4~0.15' || fail "the footsteps heard are not the opening's"
echo "four footsteps heard, whole, alternating, on time"

# No sound server at all: the opening plays silently, nothing goes wrong.
export PULSE_SERVER=unix:$work/nowhere
start_game
start_race
sleep 9  # the whole opening: 8.5 s
close_game
if [ -s "$work/game.err" ]; then echo "the game said: $(cat "$work/game.err")"; fi
echo "no sound server: the opening played silently"
