#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game under a window manager that frames its windows (run under
# xvfb-run): once the frame is known, the main window and the about window
# are centred on the screen by their outer size, and the title picture is
# placed by the same outer size. The message boxes and the about window
# belong to the game window and stay centred on the screen, wherever the
# game window was moved.
#   framed_window_test.sh GAME DATA_DIR
set -euo pipefail
# shellcheck source=x11_helpers.sh
. "$(dirname "$0")/x11_helpers.sh"  # fail, client_area
game=$1 data=$2
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$data"/* "$work"/
cd "$work"
rm map.ybd  # the game says so after loading, and when a race is asked for
own_session  # this test's own instance mark and sound server

openbox --sm-disable >/dev/null 2>&1 &
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
read -r screen_w screen_h <<<"$(xdpyinfo | sed -nE 's/ *dimensions: *([0-9]+)x([0-9]+) .*/\1 \2/p')"

wait_window() {
  for _ in $(seq 200); do
    if id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$id" ]; then
      echo "$id"; return 0
    fi
    sleep 0.05
  done
  return 1
}
# Sets LEFT TOP (the frame's corner), OUTER_W OUTER_H, CLIENT_X CLIENT_Y of
# window $1, once the window manager has framed it.
frame_of() {
  local extents=
  for _ in $(seq 300); do
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -nE 's/.* = (.*)/\1/p')
    [ -n "$extents" ] && break
    sleep 0.05
  done
  [ -n "$extents" ] || fail "window $1 got no frame"
  IFS=', ' read -r l r t b <<<"$extents"
  local info; info=$(xwininfo -id "$1")
  CLIENT_X=$(sed -nE 's/.*Absolute upper-left X: *(-?[0-9]+).*/\1/p' <<<"$info")
  CLIENT_Y=$(sed -nE 's/.*Absolute upper-left Y: *(-?[0-9]+).*/\1/p' <<<"$info")
  local w h
  w=$(sed -nE 's/.*Width: *([0-9]+).*/\1/p' <<<"$info")
  h=$(sed -nE 's/.*Height: *([0-9]+).*/\1/p' <<<"$info")
  LEFT=$((CLIENT_X - l)) TOP=$((CLIENT_Y - t)) OUTER_W=$((w + l + r)) OUTER_H=$((h + t + b))
}
# Fails unless window $1 belongs to the game window $2.
expect_transient() {
  local owner
  owner=$(xprop -id "$1" WM_TRANSIENT_FOR | sed -nE 's/.*window id # (0x[0-9a-f]+).*/\1/p')
  [ -n "$owner" ] && [ $((owner)) = $(($2)) ] || fail "$3 does not belong to the game window"
}
# Closes window $1 with Return on its default button.
close_with_return() {
  xdotool windowfocus --sync "$1" key Return
  for _ in $(seq 50); do
    xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || return 0
    sleep 0.1
  done
  fail "Return did not close $2"
}
# Waits until window $1's frame is centred on the screen by its outer size.
expect_centred() {
  for _ in $(seq 50); do
    frame_of "$1"
    [ "$LEFT" = $(((screen_w - OUTER_W) / 2)) ] && [ "$TOP" = $(((screen_h - OUTER_H) / 2)) ] && return 0
    sleep 0.1
  done
  fail "$2 at ($LEFT, $TOP), outer size ${OUTER_W}x${OUTER_H}: not centred on ${screen_w}x${screen_h}"
}

"$game" 2>"$work/game.err" &
win=$(wait_window "^Form1$") || fail "no game window: $(cat "$work/game.err")"
expect_centred "$win" "the game window"
echo "game window: outer size ${OUTER_W}x${OUTER_H}, centred at ($LEFT, $TOP)"

box=$(wait_window '^marupeko$') || fail "no message about the missing board"
expect_centred "$box" "the message box"
expect_transient "$box" "$win" "the message box"
close_with_return "$box" "the message box"
echo "message box after loading: centred at ($LEFT, $TOP), belongs to the game window"

# The title picture by the same outer size, inside the 490 x 383 client area.
frame_of "$win"
client_area "$win"
read -r tw th <<<"$(identify -format '%w %h' title.bmp)"
left=$(((OUTER_W - tw) / 2)) top=$(((OUTER_H - th) / 3))
diff=
for _ in $(seq 100); do
  import -window root shot.png
  convert shot.png -crop "${tw}x${th}+$((client_x + left))+$((client_y + top))" +repage shown.png
  diff=$(compare -metric AE shown.png title.bmp null: 2>&1 || true)
  [ "$diff" = 0 ] && break
  sleep 0.1
done
[ "$diff" = 0 ] || fail "the title picture is not at ($left, $top) of the client area ($diff pixels differ)"
echo "title picture at ($left, $top) by the outer size: every pixel matches"

# The game window moved away from the centre: what belongs to it is still
# centred on the screen, not over it.
xdotool windowmove "$win" 16 24
for _ in $(seq 50); do
  frame_of "$win"
  [ "$LEFT" -lt 50 ] && [ "$TOP" -lt 50 ] && break
  sleep 0.1
done
[ "$LEFT" -lt 50 ] && [ "$TOP" -lt 50 ] || fail "the game window was not moved: at ($LEFT, $TOP)"
echo "game window moved to ($LEFT, $TOP)"

# The about window, from the version menu's first item.
xdotool mousemove $((CLIENT_X + 20)) $((CLIENT_Y + 8)) click 1
poll 10 menu_open || fail "the menu did not open"
xdotool key Right Return
about=$(wait_window '^Form5$') || fail "no about window"
expect_centred "$about" "the about window"
expect_transient "$about" "$win" "the about window"
echo "about window: outer size ${OUTER_W}x${OUTER_H}, centred at ($LEFT, $TOP), belongs to the game window"
close_with_return "$about" "the about window"

# "ゲームスタート" without a board: a message box says why.
frame_of "$win"
xdotool mousemove $((CLIENT_X + 20)) $((CLIENT_Y + 8)) click 1
poll 10 menu_open || fail "the menu did not open"
xdotool key Down Down Down Return
box=$(wait_window '^marupeko$') || fail "no message on a race that cannot start"
expect_centred "$box" "the message box"
expect_transient "$box" "$win" "the message box"
echo "message box with the game window moved: centred at ($LEFT, $TOP), belongs to the game window"
