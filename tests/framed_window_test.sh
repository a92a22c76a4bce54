#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game under a window manager that frames its windows (run under
# xvfb-run): once the frame is known, the main window and the about window
# are centred on the screen by their outer size, and the title picture is
# placed by the same outer size.
#   framed_window_test.sh GAME DATA_DIR
set -euo pipefail
game=$1 data=$2
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$data"/* "$work"/
cd "$work"
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
fail() { echo "FAIL: $*" >&2; exit 1; }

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

# The title picture by the same outer size, inside the 490 x 383 client area.
client=$(xwininfo -id "$win" -tree | grep -E ' 490x383\+0\+[0-9]+ ' | head -1)
[ -n "$client" ] || fail "no 490 x 383 client area"
client_x=$(sed -E 's/.* \+([0-9-]+)\+([0-9-]+)$/\1/' <<<"$client")
client_y=$(sed -E 's/.* \+([0-9-]+)\+([0-9-]+)$/\2/' <<<"$client")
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

# The about window, from the version menu's first item.
xdotool mousemove $((CLIENT_X + 20)) $((CLIENT_Y + 8)) click 1
sleep 0.3
xdotool key Right Return
about=$(wait_window '^Form5$') || fail "no about window"
expect_centred "$about" "the about window"
echo "about window: outer size ${OUTER_W}x${OUTER_H}, centred at ($LEFT, $TOP)"
