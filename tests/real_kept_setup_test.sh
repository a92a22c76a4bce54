#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The player's set-up kept across a restart, in a real X window (run under
# xvfb-run): player 2 renamed with the keyboard and given to the computer,
# the game closed from its menu and started again, and the player setup
# panel shows player 2's name and radio button as they were left. Started
# once more with --fresh, the panel is as at the very first start, and a
# rename in that run leaves the settings file as it was. Last, a named pipe
# in the settings file's place: the game comes up all the same, says so in
# one line and leaves the pipe alone.
#   real_kept_setup_test.sh GAME DATA_DIR
set -euo pipefail
game=$1 data=$2
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/start"
cp "$data"/* "$work/start"/
cd "$work/start"
source "$(dirname "$0")/x11_helpers.sh"
own_session  # this test's own instance mark, sound server and settings
settings=$XDG_CONFIG_HOME/marupeko/marupeko.conf
screenshots

click() { xdotool mousemove $((client_x + $1)) $((client_y + $2)) click 1; }

# start [OPTION]: starts the game and waits for its title.
start() {
  "$game" "$@" 2>>"$work/game.err" & pid=$!
  win=$(wait_window --onlyvisible --pid "$pid" --name '^Form1$') || fail "no game window"
  window_geometry "$win"
  read -r tw th <<<"$(identify -format '%w %h' title.bmp)"
  title_x=$((client_x + (WIDTH - tw) / 2)) title_y=$((client_y + (HEIGHT - th) / 3))
  title_shown >/dev/null || fail "the title did not come up: $(cat "$work/game.err")"
  # The player setup panel, placed as the game places it on the outer size.
  setup=("$(((WIDTH - 265) / 2))" "$(((HEIGHT - 209) / 3))" 265 209)
  row2=("${setup[0]}" "$((setup[1] + 88))" 241 73)  # player 2's group box
  title_sum=$(setup_area)
}
# open_setup NAME: opens the player setup panel; screenshot NAME once drawn.
open_setup() {
  menu Down Down Return  # "プレイヤー登録"
  poll 10 panel_up || fail "the player setup panel did not open"
  settled "$1" "${setup[@]}"
}
# The checksum of the panel's place on the screen.
setup_area() { "$SCREEN_PIXELS" "$(client_rect "${setup[@]}")"; }
# shellcheck disable=SC2317  # called by poll
panel_up() { [ "$(setup_area)" != "$title_sum" ]; }
# shellcheck disable=SC2317  # called by poll
panel_gone() { [ "$(setup_area)" = "$title_sum" ]; }
ok_setup() {
  click $((setup[0] + 88 + 37)) $((setup[1] + 176 + 12))  # Button4: OK
  poll 10 panel_gone || fail "OK did not close the player setup panel"
}
# rename_player2 NAME: with the keyboard, as a player types it.
rename_player2() {
  click $((setup[0] + 8 + 144 + 44)) $((setup[1] + 88 + 42 + 12))  # Button3
  settled renaming "${row2[@]}"
  xdotool type --delay 20 "$1"
  xdotool key Return
}
quit() {
  menu Up Return  # "閉じる"
  wait "$pid" || fail "the game exited with $?"
}

start
open_setup first
rename_player2 "Piyo 2"
click $((setup[0] + 8 + 16 + 8)) $((setup[1] + 88 + 24 + 8))  # RadioButton3: the computer
ok_setup
open_setup left  # as the player left it, opened afresh
differ_at first left "${row2[@]}" || fail "player 2's name and choice did not change"
ok_setup
quit
grep -qx 'name=Piyo 2' "$settings" && grep -qx 'controller=computer' "$settings" ||
  fail "the settings file does not hold player 2's set-up: $(cat "$settings")"
echo "player 2 renamed and given to the computer; the game closed"

start
open_setup restored
same_at left restored "${row2[@]}" || fail "player 2's name and radio button are not as left"
ok_setup
quit
echo "started again: the player setup panel shows player 2 as left"

cp "$settings" "$work/kept.conf"
start --fresh
open_setup fresh
same_at first fresh "${row2[@]}" || fail "--fresh did not start with player 2 as at first"
rename_player2 "Fresh"
ok_setup
quit
cmp -s "$settings" "$work/kept.conf" || fail "--fresh changed the settings file: $(cat "$settings")"
if grep -i 'while a game handler' "$work/game.err"; then fail "a handler came in while another ran"; fi
echo "--fresh: the first start's set-up, and the settings file left alone"

rm -f "$settings"
mkfifo "$settings"
: >"$work/game.err"
start  # polls for the window and the title, with a deadline
quit
[ -p "$settings" ] || fail "the named pipe in the settings file's place was replaced"
lines=$(grep -c "marupeko.conf is not a regular file" "$work/game.err" || true)
[ "$lines" = 1 ] || fail "not one line about the named pipe: $(cat "$work/game.err")"
echo "a named pipe as the settings file: the game started, and said so once"
