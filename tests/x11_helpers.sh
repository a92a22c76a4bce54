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

# Opens the first menu of the window at X, Y with the mouse, then presses
# the keys given.
menu() {
  xdotool mousemove $((X + 20)) $((Y + 8)) click 1
  sleep 0.3
  xdotool key "$@"
  xdotool mousemove 0 0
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
  import -window root "$work/count.png"
  convert "$work/count.png" -crop "$1" +repage -fuzz 10% -fill '#010203' -opaque "$2" \
    -fuzz 0 -fill white +opaque '#010203' -fill black -opaque '#010203' \
    -format '%[fx:round((1-mean)*w*h)]' info:
}

# Waits until the title picture (title.bmp, tw x th pixels) is on the screen
# at title_x, title_y with every pixel as in the file (or, with "gone", until
# it is not); prints how many pixels differ when it gives up.
title_shown() {
  local want=${1:-shown} diff=
  for _ in $(seq 100); do
    import -window root "$work/shot.png"
    convert "$work/shot.png" -crop "${tw}x${th}+${title_x}+${title_y}" +repage "$work/shown.png"
    diff=$(compare -metric AE "$work/shown.png" title.bmp null: 2>&1 || true)
    if [ "$want" = shown ] && [ "$diff" = 0 ]; then return 0; fi
    if [ "$want" = gone ] && [ "$diff" != 0 ]; then return 0; fi
    sleep 0.1
  done
  echo "$diff"
  return 1
}
