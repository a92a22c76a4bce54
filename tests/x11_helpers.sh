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

# The screen is polled with screen_pixels (its path in SCREEN_PIXELS, which
# the tests' CMake sets): one small program a look, where ImageMagick takes
# three and a whole screenshot.

# Pixels of colour $2 (#RRGGBB, red, black or white) within 10% in the
# screen's rectangle $1 (WxH+X+Y).
count_colour() {
  local hex
  case $2 in
    red) hex=ff0000 ;;
    black) hex=000000 ;;
    white) hex=ffffff ;;
    \#??????) hex=${2#\#} ;;
    *) fail "count_colour: not a colour it knows: $2" ;;
  esac
  "$SCREEN_PIXELS" "$1:$hex"
}

# Waits until the title picture (title.bmp, tw x th pixels) is on the screen
# at title_x, title_y with every pixel as in the file (or, with "gone", until
# it is not); prints how many pixels differ when it gives up.
title_shown() {
  local want=${1:-shown} diff=
  convert title.bmp "$work/title.ppm"
  for _ in $(seq 100); do
    diff=$("$SCREEN_PIXELS" "${tw}x${th}+${title_x}+${title_y}=$work/title.ppm")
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

# Folders of the test's own under $work, so that tests can run side by side
# and never touch the user's: a runtime folder (where the game keeps its
# instance mark and a sound server its socket), a home, a config folder
# (the player's settings) and a state folder (kept races).
own_folders() {
  export XDG_RUNTIME_DIR=$work/run HOME=$work/home XDG_CONFIG_HOME=$work/config
  export XDG_STATE_HOME=$work/state
  mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
}

# A sound server of the test's own with one null sink, "heard", that never
# rewinds (its monitor records what was played when it was played).
# PULSE_SERVER names it; the test's EXIT trap ends it with the other jobs.
start_sound_server() {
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

# A session of the test's own: its folders and its sound server.
own_session() {
  own_folders
  start_sound_server
}

# Whether the game with process id $1 has its stream on the sound server.
# shellcheck disable=SC2317  # called by poll
stream_of() { pactl list sink-inputs 2>/dev/null | grep "application.process.id = \"$1\"" >/dev/null; }

# Whether player 1's reel is up where a race first opens it: the white column
# beside it, where its arrow moves, fills most of its 16 x 90 pixels (the
# board's white start square under it fills less than half).
reel_up() { [ "$(count_colour "16x90+$((client_x + 3))+$((client_y + 196))" white)" -gt 800 ]; }

# Screenshots of the whole screen, in $MARUPEKO_SHOTS as PNG for people to
# look at when it names a folder, otherwise in $work/shots in a format
# quicker to write and read.
screenshots() {
  shots=${MARUPEKO_SHOTS:-$work/shots} ext=png
  [ -n "${MARUPEKO_SHOTS:-}" ] || ext=ppm
  mkdir -p "$shots"
}
shot() { import -window root "$shots/$1.$ext"; }
# pixels_apart A X Y B X2 Y2 W H: how many pixels differ between the W x H
# rectangles at X Y of screenshot A and at X2 Y2 of screenshot B, both in
# client-area coordinates.
pixels_apart() {
  convert \( "$shots/$1.$ext" -crop "$7x$8+$((client_x + $2))+$((client_y + $3))" \) \
    \( "$shots/$4.$ext" -crop "$7x$8+$((client_x + $5))+$((client_y + $6))" \) +repage \
    -metric AE -compare -format '%[distortion]' info:
}
# differ_at / same_at A B X Y W H: screenshots A and B in that rectangle.
differ_at() { [ "$(pixels_apart "$1" "$3" "$4" "$2" "$3" "$4" "$5" "$6")" != 0 ]; }
same_at() { ! differ_at "$@"; }
# shot_until NAME COMMAND...: takes screenshot NAME until COMMAND (which looks
# at it) succeeds, for ten seconds at most.
shot_until() {
  local name=$1
  shift
  # shellcheck disable=SC2317  # called by poll
  shoot_and() { shot "$name" && "$@"; }
  poll 10 shoot_and "$@"
}
# settled NAME X Y W H: screenshot NAME once that rectangle has stopped
# changing (the main window has been repainted where a dialog was).
settled() {
  local name=$1 last= now
  for _ in $(seq 100); do
    now=$("$SCREEN_PIXELS" "$(client_rect "$2" "$3" "$4" "$5")")
    if [ "$now" = "$last" ]; then shot "$name"; return 0; fi
    last=$now
    sleep 0.1
  done
  fail "the screen kept changing at ${*:2} (screenshot $name)"
}

# client_rect X Y W H: that rectangle of the client area as screen_pixels and
# ImageMagick name it (WxH+X+Y on the screen).
client_rect() { echo "$3x$4+$((client_x + $1))+$((client_y + $2))"; }

# short_board PACK_TOOL: map.ybd in the working folder becomes a short board:
# the goal on square 8, a stamina and a slot-slower square on the way.
short_board() {
  mkdir board
  printf '%s\t0\t%s\n' start2 うしろ start1 スタート normal 草 > board/board.tsv
  printf '%s\t%s\t%s\n' normal 0 石 HPup 5 いちご normal 0 坂 slotchange 1 花 normal 0 橋 \
    goal1 0 ゴール >> board/board.tsv
  for _ in 1 2 3 4 5 6; do printf 'goal2\t0\t表彰台\n' >> board/board.tsv; done
  "$1" pack board map.ybd >/dev/null || fail "the short board was not packed"
}
