#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game on Wayland (run under xvfb-run): the race's opening played into
# the first turn on X11, then the same under weston, a real Wayland
# compositor, drawing through its X11 backend into this test's own X server.
# On Wayland the race screen shows no pixel of the title picture, and the
# whole client area (both status panels, the board, the log and the slot but
# its reel's digits) equals, pixel for pixel, what X11 showed at the same
# moment.
#   wayland_window_test.sh GAME DATA_DIR
set -euo pipefail
# shellcheck source=x11_helpers.sh
. "$(dirname "$0")/x11_helpers.sh"
game=$(realpath "$1") data=$(realpath "$2")
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$data"/* "$work"/
cd "$work"
# A private runtime folder (the instance mark, the compositor's socket) and
# home; no sound server.
export XDG_RUNTIME_DIR=$work/run HOME=$work/home XDG_CONFIG_HOME=$work/config PULSE_SERVER=unix:$work/nowhere
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
read -r tw th <<<"$(identify -format '%w %h' title.bmp)"

# The client area's 490 x 383 pixels, as the screen shows them now, in $1.
grab_client() {
  import -window root "$work/grab.png"
  convert "$work/grab.png" -crop "490x383+${client_x}+${client_y}" +repage "$1"
}
# Waits for the first turn: the slot panel's orange arrow (16 x 28) is up.
wait_first_turn() {
  for _ in $(seq 300); do
    [ "$(count_colour "490x383+${client_x}+${client_y}" '#ff6600')" -ge 200 ] && return 0
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(cat "$work/game.err")"
    sleep 0.1
  done
  fail "the first turn did not come ($1)"
}
# The title is up at title_x, title_y: the race started from the menu, its
# opening played into the first turn; the client area is left in $2.
play_opening() {
  title_shown >/dev/null || fail "the title did not come up ($1): $(cat "$work/game.err")"
  menu Down Down Down Return  # "ゲームスタート"
  title_shown gone >/dev/null || fail "the race did not start ($1)"
  wait_first_turn "$1"
  # The turn waits for the player: the screen stands still.
  grab_client "$2"
  for _ in $(seq 50); do
    grab_client "$work/again.png"
    [ "$(compare -metric AE "$2" "$work/again.png" null: 2>&1 || true)" = 0 ] && return 0
    mv "$work/again.png" "$2"
  done
  fail "the first turn's screen does not stand still ($1)"
}
# Back to the title and closed from the menu: exit status 0.
close_game() {
  menu Up Return
  title_shown >/dev/null || fail "the title did not come back ($1)"
  menu Up Return
  for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$game_pid" || fail "the game exited with $? ($1): $(cat "$work/game.err")"
}

# X11: the picture to match.
"$game" 2>"$work/game.err" & game_pid=$!
win=$(wait_window --onlyvisible --name '^Form1$') || fail "no game window: $(cat "$work/game.err")"
window_geometry "$win"
title_x=$((client_x + (WIDTH - tw) / 2)) title_y=$((client_y + (HEIGHT - th) / 3))
play_opening X11 "$work/x11.png"
close_game X11
echo "X11: the opening played into the first turn"

# Wayland: weston's kiosk shell, which centres the window on a black
# output, drawn into an X window at (0, 0). The window decorations are the
# toolkit's own, left out here: the window is its menu bar over its client
# area.
printf '[core]\nidle-time=0\n' >"$work/weston.ini"
out_w=800 out_h=600
weston --backend=x11-backend.so --use-pixman --width=$out_w --height=$out_h \
  --shell=kiosk-shell.so --socket=wayland-marupeko --config="$work/weston.ini" \
  --log="$work/weston.log" &
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/wayland-marupeko" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/wayland-marupeko" ] || fail "weston did not start: $(cat "$work/weston.log")"
for _ in $(seq 100); do xwininfo -root -tree | grep -q '"Weston Compositor' && break; sleep 0.1; done
xwininfo -root -tree | grep -q '"Weston Compositor' || fail "no weston output window"

QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-marupeko QT_WAYLAND_DISABLE_WINDOWDECORATION=1 \
  "$game" 2>"$work/game.err" & game_pid=$!
# The window is what is not black on the output. The pointer rests in the
# output's corner, far from the window, and is left out with it.
xdotool mousemove $((out_w - 1)) $((out_h - 1))
found=
for _ in $(seq 200); do
  import -window root "$work/desktop.png"
  read -r WIDTH HEIGHT X Y <<<"$(convert "$work/desktop.png" \
    -crop "$((out_w - 20))x$((out_h - 20))+0+0" +repage -trim -format '%w %h %X %Y' info: 2>/dev/null)"
  if [ "$WIDTH" = 490 ] && [ "$HEIGHT" -gt 383 ]; then found=1; break; fi
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended on Wayland: $(cat "$work/game.err")"
  sleep 0.1
done
if [ -z "$found" ] && [ -n "${MARUPEKO_SHOTS:-}" ]; then cp "$work/desktop.png" "$MARUPEKO_SHOTS"/; fi
[ -n "$found" ] || fail "no 490-wide game window on weston (${WIDTH}x${HEIGHT}): $(cat "$work/game.err")"
client_x=$X client_y=$((Y + HEIGHT - 383))
title_x=$((client_x + (WIDTH - tw) / 2)) title_y=$((client_y + (HEIGHT - th) / 3))
echo "Wayland: window ${WIDTH}x${HEIGHT} at ($X, $Y)"
# The menu is used as on X11; the pointer then goes back to its corner.
menu() {
  xdotool mousemove $((X + 20)) $((Y + 8)) click 1
  sleep 0.3
  xdotool key "$@"
  xdotool mousemove $((out_w - 1)) $((out_h - 1))
}
play_opening Wayland "$work/wayland.png"

# The reel's digits are the last race's or random: its column is left out.
# The slot panel's arrow (its first orange column) tells where the panel is.
arrow_x=$(convert "$work/x11.png" -fill black +opaque '#ff6600' -trim -format '%X' info:)
reel="rectangle $((arrow_x + 19)),155 $((arrow_x + 46)),382"
# No pixel of the title picture where it stood: the client area's pixels
# there are X11's, not the picture's.
title_left=$(((WIDTH - tw) / 2)) title_top=$(((HEIGHT - th) / 3))
convert title.bmp "$work/title.png"
title_pixels() {  # of $1 in the title's rectangle, equal to the picture's
  convert "$1" -fill black -draw "$reel" -crop "${tw}x${th}+${title_left}+${title_top}" +repage \
    "$work/rect.png"
  echo $((tw * th - $(compare -metric AE "$work/rect.png" "$work/title.png" null: 2>&1 || true)))
}
[ "$(title_pixels "$work/wayland.png")" = "$(title_pixels "$work/x11.png")" ] ||
  fail "$(title_pixels "$work/wayland.png") pixels of the title picture in the race screen (X11: $(title_pixels "$work/x11.png"))"
for panel in "241x153+0+0 player 1's" "241x153+248+0 player 2's" "490x383+0+0 the client area's"; do
  read -r rect name <<<"$panel"
  convert "$work/wayland.png" -fill black -draw "$reel" -crop "$rect" +repage "$work/a.png"
  convert "$work/x11.png" -fill black -draw "$reel" -crop "$rect" +repage "$work/b.png"
  diff=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)
  if [ "$diff" != 0 ]; then
    if [ -n "${MARUPEKO_SHOTS:-}" ]; then cp "$work/wayland.png" "$work/x11.png" "$MARUPEKO_SHOTS"/; fi
    fail "$diff of $name pixels differ from X11"
  fi
done
echo "Wayland: no pixel of the title picture; both status panels and the whole client area as on X11"
close_game Wayland
if grep -i 'while a game handler' "$work/game.err"; then fail "a handler came in while another ran"; fi
echo "Wayland: back to the title and closed from the menu"
