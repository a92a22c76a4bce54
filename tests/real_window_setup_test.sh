#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The setup panels in a real X window (run under xvfb-run), worked through
# the menu, the mouse and the keyboard as a player would: player 2 renamed
# with the keyboard and given to the computer, another character file read
# for player 1 through the real file chooser from outside the start-up
# folder, and the next race showing both new names. Screenshots go to
# $MARUPEKO_SHOTS when it names a folder.
#   real_window_setup_test.sh GAME DATA_DIR
set -euo pipefail
game=$1 data=$2
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/start" "$work/elsewhere"
cp "$data"/* "$work/start"/
# Player 2's character under a name the start-up folder does not have.
cp "$data/kirande.ycd" "$work/elsewhere/other.ycd"
cd "$work/start"
source "$(dirname "$0")/x11_helpers.sh"
own_session  # this test's own instance mark and sound server
screenshots

# click X Y: in client-area coordinates.
click() { xdotool mousemove $((client_x + $1)) $((client_y + $2)) click 1; }
chooser_gone() { [ -z "$(xdotool search --onlyvisible --name 'キャラクターファイル' 2>/dev/null)" ]; }

"$game" 2>"$work/game.err" & pid=$!
win=$(wait_window --onlyvisible --name '^Form1$') || fail "no game window"
window_geometry "$win"
read -r tw th <<<"$(identify -format '%w %h' title.bmp)"
title_x=$((client_x + (WIDTH - tw) / 2)) title_y=$((client_y + (HEIGHT - th) / 3))
title_shown >/dev/null || fail "the title did not come up: $(cat "$work/game.err")"
shot title
# A race's screen is up once both players' names are.
race_up() { differ_at title "$1" 8 8 110 16 && differ_at title "$1" 256 8 110 16; }
# closed X Y W H: the title shows again in that rectangle.
closed() { shot_until now same_at title now "$@"; }

# The first race with the characters of the start-up folder.
menu Down Down Down Return
shot_until race1 race_up race1 || fail "the first race did not start"
menu Up Return  # "タイトルへ戻る"
title_shown >/dev/null || fail "the title did not come back"

# The player setup panel, placed as the game places it on the outer size.
setup_x=$(( (WIDTH - 265) / 2 )) setup_y=$(( (HEIGHT - 209) / 3 ))
menu Down Down Return  # "プレイヤー登録"
shot_until setup-open differ_at title setup-open "$setup_x" "$setup_y" 265 209 ||
  fail "the player setup panel did not open"
player2=("$setup_x" "$((setup_y + 88))" 241 73)  # player 2's row
click $((setup_x + 8 + 144 + 44)) $((setup_y + 88 + 42 + 12))  # Button3: rename player 2
shot_until setup-renaming differ_at setup-open setup-renaming "${player2[@]}" ||
  fail "no name editor for player 2"
xdotool type --delay 20 "Piyo 2"
xdotool key Return
click $((setup_x + 8 + 16 + 8)) $((setup_y + 88 + 24 + 8))  # RadioButton3: the computer
shot_until setup-done differ_at setup-renaming setup-done "${player2[@]}" ||
  fail "player 2's row did not change"
click $((setup_x + 88 + 37)) $((setup_y + 176 + 12))  # Button4: OK
closed "$setup_x" "$setup_y" 265 209 || fail "OK did not close the player setup panel"
menu Down Down Return  # opened again, it shows what was stored
shot_until setup-again differ_at title setup-again "$setup_x" "$setup_y" 265 209 ||
  fail "the player setup panel did not open again"
differ_at setup-open setup-again "${player2[@]}" || fail "player 2's choice and name did not change"
click $((setup_x + 88 + 37)) $((setup_y + 176 + 12))
closed "$setup_x" "$setup_y" 265 209 || fail "OK did not close the player setup panel"
echo "player setup: player 2 renamed with the keyboard and given to the computer"

# Character registration for player 1, and for player 2 a half-way lower.
reg_x=$(( (WIDTH - 169) / 2 )) reg1_y=$(( (HEIGHT - 161) / 3 )) reg2_y=$(( (HEIGHT - 161) / 2 ))
menu Down Right Down Return  # "キャラ登録" → "プレイヤー２"
shot_until registration-2 differ_at title registration-2 "$reg_x" "$reg2_y" 169 161 ||
  fail "the registration panel for player 2 did not open half-way down"
click $((reg_x + 8 + 28)) $((reg2_y + 128 + 12))  # BitBtn1: OK
closed "$reg_x" "$reg2_y" 169 161 || fail "OK did not close the registration panel"
menu Down Right Return  # "キャラ登録" → "プレイヤー１"
reg1=("$reg_x" "$reg1_y" 169 161)
shot_until registration-1 differ_at title registration-1 "${reg1[@]}" ||
  fail "the registration panel for player 1 did not open"
click $((reg_x + 72 + 45)) $((reg1_y + 128 + 12))  # Button1: "新たに読み込む"
chooser=$(wait_window --onlyvisible --name 'キャラクターファイル') || fail "no file chooser"
xdotool windowfocus --sync "$chooser"
shot chooser
xdotool type --delay 20 "$work/elsewhere/other.ycd"
xdotool key Return
poll 10 chooser_gone || fail "the file chooser is still open"
settled registration-1-read "${reg1[@]}"
differ_at registration-1 registration-1-read "${reg1[@]}" || fail "the panel does not show the file read"
[ "$(cd "/proc/$pid/cwd" && pwd -P)" = "$(pwd -P)" ] || fail "the working directory moved"
# Again: the chooser opens in the start-up folder, offering the last file;
# Escape cancels it and leaves the panel up.
click $((reg_x + 72 + 45)) $((reg1_y + 128 + 12))
chooser=$(wait_window --onlyvisible --name 'キャラクターファイル') || fail "no file chooser the second time"
xdotool windowfocus --sync "$chooser"
shot chooser-again
xdotool key Escape
poll 10 chooser_gone || fail "Escape left the file chooser open"
settled registration-1-cancelled "${reg1[@]}"
same_at registration-1-read registration-1-cancelled "${reg1[@]}" ||
  fail "cancelling changed the registration panel"
click $((reg_x + 8 + 28)) $((reg1_y + 128 + 12))
closed "${reg1[@]}" || fail "OK did not close the registration panel"
echo "registration: both panels opened; player 1 read a file from outside the start-up folder; a cancel changed nothing"

# The next race shows both new names on the status panels.
menu Down Down Down Return
shot_until race2 race_up race2 || fail "the next race did not start"
differ_at race1 race2 8 8 110 16 || fail "player 1's name did not change"
differ_at race1 race2 256 8 110 16 || fail "player 2's name did not change"
# Player 1's name is now player 2's old one, drawn the same.
[ "$(pixels_apart race1 256 8 race2 8 8 70 16)" = 0 ] ||
  fail "player 1 does not show the registered character's name"
kill -0 "$pid" 2>/dev/null || fail "the game ended: $(cat "$work/game.err")"
if grep -i 'while a game handler' "$work/game.err"; then fail "a handler came in while another ran"; fi
echo "the next race shows the new names"
# Player 1 plays a turn with the keyboard once the opening has brought up
# its reel; player 2, given to the computer, then walks with no key
# pressed: its distance label changes.
poll 20 reel_up || fail "player 1's reel did not come up after the opening"
shot race2-slot1
xdotool key space
reel=(22 196 28 90)  # player 1's reel, where a race first opens it
shot_until race2-spinning differ_at race2-slot1 race2-spinning "${reel[@]}" || fail "the reel did not spin"
xdotool key space
# shellcheck disable=SC2317  # called by poll
computer_walked() { shot race2-computer && differ_at race2 race2-computer 334 108 35 15; }
poll 30 computer_walked || fail "player 2 did not play by itself"
echo "player 2's turn was played by the computer"
menu Up Return  # "タイトルへ戻る"
menu Up Return  # "閉じる"
wait "$pid" || fail "the game exited with $?"
echo "closed from the menu: exit 0"
