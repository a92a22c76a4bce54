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
export XDG_RUNTIME_DIR=$work/run  # this test's own instance mark
mkdir -m 700 "$XDG_RUNTIME_DIR"
shots=${MARUPEKO_SHOTS:-$work/shots}
mkdir -p "$shots"
source "$(dirname "$0")/x11_helpers.sh"

shot() { import -window root "$shots/$1.png"; }
# crop NAME X Y W H: a part of a screenshot, in client-area coordinates.
crop() {
  convert "$shots/$1.png" -crop "$4x$5+$((client_x + $2))+$((client_y + $3))" +repage "$work/$1-$2-$3.png"
  echo "$work/$1-$2-$3.png"
}
differ() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" != 0 ]; }
menu() {
  xdotool mousemove $((X + 20)) $((Y + 8)) click 1
  sleep 0.3
  xdotool key "$@"
  xdotool mousemove 0 0
  sleep 0.4
}
# click X Y: in client-area coordinates.
click() {
  xdotool mousemove $((client_x + $1)) $((client_y + $2)) click 1
  sleep 0.3
}

"$game" 2>"$work/game.err" & pid=$!
win=$(wait_window --onlyvisible --name '^Form1$') || fail "no game window"
window_geometry "$win"
sleep 2  # loading

# The first race with the characters of the start-up folder.
menu Down Down Down Return
sleep 1
shot race1
menu Up Return  # "タイトルへ戻る"

# The player setup panel, placed as the game places it on the outer size.
setup_x=$(( (WIDTH - 265) / 2 )) setup_y=$(( (HEIGHT - 209) / 3 ))
menu Down Down Return  # "プレイヤー登録"
shot setup-open
differ "$(crop race1 "$setup_x" "$setup_y" 265 209)" "$(crop setup-open "$setup_x" "$setup_y" 265 209)" ||
  fail "the player setup panel did not open"
click $((setup_x + 8 + 144 + 44)) $((setup_y + 88 + 42 + 12))  # Button3: rename player 2
shot setup-renaming
xdotool type --delay 50 "Piyo 2"
shot setup-typed
xdotool key Return
click $((setup_x + 8 + 16 + 8)) $((setup_y + 88 + 24 + 8))  # RadioButton3: the computer
shot setup-done
click $((setup_x + 88 + 37)) $((setup_y + 176 + 12))  # Button4: OK
menu Down Down Return  # opened again, it shows what was stored
shot setup-again
differ "$(crop setup-open "$setup_x" "$((setup_y + 88))" 241 73)" \
       "$(crop setup-again "$setup_x" "$((setup_y + 88))" 241 73)" ||
  fail "player 2's choice and name did not change"
click $((setup_x + 88 + 37)) $((setup_y + 176 + 12))
echo "player setup: player 2 renamed with the keyboard and given to the computer"

# Character registration for player 1, and for player 2 a half-way lower.
reg_x=$(( (WIDTH - 169) / 2 )) reg1_y=$(( (HEIGHT - 161) / 3 )) reg2_y=$(( (HEIGHT - 161) / 2 ))
menu Down Right Down Return  # "キャラ登録" → "プレイヤー２"
shot registration-2
differ "$(crop setup-again "$reg_x" "$reg2_y" 169 161)" "$(crop registration-2 "$reg_x" "$reg2_y" 169 161)" ||
  fail "the registration panel for player 2 did not open half-way down"
click $((reg_x + 8 + 28)) $((reg2_y + 128 + 12))  # BitBtn1: OK
menu Down Right Return  # "キャラ登録" → "プレイヤー１"
shot registration-1
click $((reg_x + 72 + 45)) $((reg1_y + 128 + 12))  # Button1: "新たに読み込む"
chooser=$(wait_window --onlyvisible --name 'キャラクターファイル') || fail "no file chooser"
sleep 0.5
shot chooser
xdotool windowfocus --sync "$chooser"
xdotool type --delay 20 "$work/elsewhere/other.ycd"
xdotool key Return
sleep 1
shot registration-1-read
[ -z "$(xdotool search --onlyvisible --name 'キャラクターファイル' 2>/dev/null)" ] ||
  fail "the file chooser is still open"
[ "$(cd "/proc/$pid/cwd" && pwd -P)" = "$(pwd -P)" ] || fail "the working directory moved"
# Again: the chooser opens in the start-up folder, offering the last file;
# Escape cancels it and leaves the panel up.
click $((reg_x + 72 + 45)) $((reg1_y + 128 + 12))
chooser=$(wait_window --onlyvisible --name 'キャラクターファイル') || fail "no file chooser the second time"
sleep 0.5
shot chooser-again
xdotool windowfocus --sync "$chooser" key Escape
sleep 0.5
[ -z "$(xdotool search --onlyvisible --name 'キャラクターファイル' 2>/dev/null)" ] ||
  fail "Escape left the file chooser open"
shot registration-1-cancelled
differ "$(crop registration-1-read "$reg_x" "$reg1_y" 169 161)" \
       "$(crop registration-1-cancelled "$reg_x" "$reg1_y" 169 161)" &&
  fail "cancelling changed the registration panel"
click $((reg_x + 8 + 28)) $((reg1_y + 128 + 12))
echo "registration: both panels opened; player 1 read a file from outside the start-up folder; a cancel changed nothing"

# The next race shows both new names on the status panels.
menu Down Down Down Return
sleep 1
shot race2
differ "$(crop race1 8 8 110 16)" "$(crop race2 8 8 110 16)" || fail "player 1's name did not change"
differ "$(crop race1 256 8 110 16)" "$(crop race2 256 8 110 16)" || fail "player 2's name did not change"
# Player 1's name is now player 2's old one, drawn the same.
[ "$(compare -metric AE "$(crop race1 256 8 70 16)" "$(crop race2 8 8 70 16)" null: 2>&1 || true)" = 0 ] ||
  fail "player 1 does not show the registered character's name"
kill -0 "$pid" 2>/dev/null || fail "the game ended: $(cat "$work/game.err")"
if grep -i 'while a game handler' "$work/game.err"; then fail "a handler came in while another ran"; fi
echo "the next race shows the new names"
# Player 1 plays a turn with the keyboard; player 2, given to the computer,
# then walks with no key pressed: its distance label changes.
sleep 9.5  # the opening
shot race2-slot1
xdotool key space
sleep 1
xdotool key space
distance2=$(crop race2 334 108 35 15)
for _ in $(seq 40); do
  sleep 0.5
  shot race2-computer
  if differ "$distance2" "$(crop race2-computer 334 108 35 15)"; then break; fi
done
differ "$distance2" "$(crop race2-computer 334 108 35 15)" || fail "player 2 did not play by itself"
echo "player 2's turn was played by the computer"
menu Up Return  # "タイトルへ戻る"
menu Up Return  # "閉じる"
wait "$pid" || fail "the game exited with $?"
echo "closed from the menu: exit 0"
