# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers for the tests that drive the real game window under xvfb-run.
# Source after `set -euo pipefail`; they need xdotool, xwininfo and ImageMagick.

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits until `xdotool search ARGS` finds a window; prints its id.
wait_window() {
  for _ in $(seq 200); do
    if id=$(xdotool search "$@" 2>/dev/null | head -1) && [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.05
  done
  return 1
}

# Whether a menu of the game is open: a pop-up window (one the window
# manager does not handle) is up.
menu_open() {
  local w
  for w in $(xdotool search --onlyvisible --name '^$' 2>/dev/null); do
    [[ $(xwininfo -id "$w" 2>/dev/null) == *"Override Redirect State: yes"* ]] && return 0
  done
  return 1
}
menu_closed() { ! menu_open; }

# Opens the first menu of the window at X, Y with the mouse, presses the keys
# given once it is open, and waits until every menu has closed.
menu() {
  xdotool mousemove $((X + 20)) $((Y + 8)) click 1
  poll 10 menu_open || fail "the menu did not open"
  xdotool key "$@"
  xdotool mousemove 0 0
  poll 10 menu_closed || fail "the menu did not close after $*"
}

# Sets client_x client_y: where the game window $1's 490 x 383 client area
# is on the screen. It fills the window below the menu bar, so it is the
# bottom of the window, found from the window's own geometry.
client_area() {
  local info x y w h
  info=$(xwininfo -id "$1")
  x=$(sed -nE 's/.*Absolute upper-left X: *(-?[0-9]+).*/\1/p' <<<"$info")
  y=$(sed -nE 's/.*Absolute upper-left Y: *(-?[0-9]+).*/\1/p' <<<"$info")
  w=$(sed -nE 's/.*Width: *([0-9]+).*/\1/p' <<<"$info")
  h=$(sed -nE 's/.*Height: *([0-9]+).*/\1/p' <<<"$info")
  [ "$w" = 490 ] && [ "$h" -gt 383 ] || fail "the game window is ${w}x${h}: no 490 x 383 client area under a menu bar"
  client_x=$x client_y=$((y + h - 383))
}

# Sets X Y WIDTH HEIGHT (the outer window) and client_x client_y (the
# 490 x 383 client area on the screen) for window $1.
window_geometry() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  client_area "$1"
}

# Pixels of colour $2 (an ImageMagick colour) within 10% in the screen's
# rectangle $1 (WxH+X+Y).
count_colour() {
  import -window root "$work/count.ppm"
  convert "$work/count.ppm" -crop "$1" +repage -fuzz 10% -fill '#010203' -opaque "$2" \
    -fuzz 0 -fill white +opaque '#010203' -fill black -opaque '#010203' \
    -format '%[fx:round((1-mean)*w*h)]' info:
}

# Waits until the title picture (title.bmp, tw x th pixels) is on the screen
# at title_x, title_y with every pixel as in the file (or, with "gone", until
# it is not); prints how many pixels differ when it gives up.
title_shown() {
  local want=${1:-shown} diff=
  for _ in $(seq 100); do
    import -window root "$work/shot.ppm"
    convert "$work/shot.ppm" -crop "${tw}x${th}+${title_x}+${title_y}" +repage "$work/shown.ppm"
    diff=$(compare -metric AE "$work/shown.ppm" title.bmp null: 2>&1 || true)
    if [ "$want" = shown ] && [ "$diff" = 0 ]; then return 0; fi
    if [ "$want" = gone ] && [ "$diff" != 0 ]; then return 0; fi
    sleep 0.1
  done
  echo "$diff"
  return 1
}

# poll SECONDS COMMAND...: runs COMMAND until it succeeds, a tenth of a second
# apart; fails when it has not within SECONDS.
poll() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Gives the test a session of its own under $work, so that tests can run side
# by side: a runtime folder (where the game keeps its instance mark), a home,
# a config folder (where it keeps the player's settings) and a sound server with one null sink, "heard", that never rewinds (its
# monitor records what was played when it was played). PULSE_SERVER names
# the server; the test's EXIT trap ends it with the other jobs.
own_session() {
  export XDG_RUNTIME_DIR=$work/run HOME=$work/home XDG_CONFIG_HOME=$work/config
  mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
  local socket=$XDG_RUNTIME_DIR/native
  # No session bus: the server starts none.
  DBUS_SESSION_BUS_ADDRESS=disabled: \
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --realtime=no --high-priority=no \
    --log-target=file:"$work/pulse.log" \
    -L "module-null-sink sink_name=heard rate=44100 norewinds=1" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$socket" &
  export PULSE_SERVER=unix:$socket
  poll 10 pactl info >/dev/null 2>&1 || fail "the sound server did not answer: $(cat "$work/pulse.log")"
}

# Whether player 1's reel is up where a race first opens it: the white column
# beside it, where its arrow moves, fills most of its 16 x 90 pixels (the
# board's white start square under it fills less than half).
reel_up() { [ "$(count_colour "16x90+$((client_x + 3))+$((client_y + 196))" white)" -gt 800 ]; }
