#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game's keys in the real window (run under xvfb-run), on a short board:
# Alt shows that the menu bar has the keyboard; a Return held 3 s on the slot
# button starts the reel once and it keeps spinning; F's "×4" mark comes and
# goes over the board during a walk; then a race between a person and the
# computer is played by keyboard alone (F10 to ゲームスタート, Return on each
# slot, F) to the result and back to the title. With "compare", the race is
# played once more without F first, and both wall times are printed
# (bench/fast_play.sh).
# The screen is read with screen_pixels, which is quick enough to poll at a
# person's pace even on a busy machine.
#   real_keys_test.sh GAME PACK_TOOL SCREEN_PIXELS DATA_DIR [SCREENSHOT_DIR] [compare]
set -euo pipefail
game=$1 pack=$2 probe=$3 data=$4 shots=${5:-} compare=${6:-}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
# shellcheck source=x11_helpers.sh
. "$(dirname "$0")/x11_helpers.sh"
cp "$data"/* "$work"/
cd "$work"
own_session

short_board "$pack"

shot() { if [ -n "$shots" ]; then import -window root "$shots/keys-$1.png"; fi; }
now() { echo $(( $(date +%s%N) / 1000000 )); }  # milliseconds
# The pixels of a screen rectangle (WxH+X+Y), as a checksum.
pixels() { "$probe" "$1"; }
# How many pixels of rectangle $1 lie within 10% of colour $2 (RRGGBB).
count() { "$probe" "$1:$2"; }
# Polls up to $2 seconds until `$1` succeeds.
poll_until() {
  local until=$(( $(now) + $2 * 1000 ))
  while ! eval "$1"; do
    [ "$(now)" -lt "$until" ] || return 1
    kill -0 "$pid" 2>/dev/null || fail "the game ended: $(cat "$work/game.err")"
    sleep 0.05
  done
}

"$game" 2>"$work/game.err" & pid=$!
win=$(wait_window --onlyvisible --name '^Form1$') || fail "no game window"
window_geometry "$win"
read -r tw th <<<"$(identify -format '%w %h' title.bmp)"
title_x=$((client_x + (WIDTH - tw) / 2)) title_y=$((client_y + (HEIGHT - th) / 3))
diff=$(title_shown) || fail "no title ($diff pixels differ)"
xdotool windowfocus --sync "$win"

# Alt: the menu bar's first title is highlighted; Escape gives the keyboard back.
bar="60x$((client_y - Y))+$X+$Y"
plain=$(pixels "$bar")
xdotool key alt
poll_until '[ "$(pixels "$bar")" != "$plain" ]' 5 || fail "Alt showed nothing on the menu bar"
shot alt
xdotool key Escape
poll_until '[ "$(pixels "$bar")" = "$plain" ]' 5 || fail "the menu bar stayed highlighted"
echo "Alt highlights the menu bar's first title"

board_view() { echo "$1+$((client_x + 5 + $2))+$((client_y + 157 + $3))"; }
# Player 1's slot panel at (0, 190) of the client area: the top of its
# arrow's white column, above where player 2's panel (at (0, 220)) begins.
arrow="14x22+$((client_x + 3))+$((client_y + 196))"
reel="28x90+$((client_x + 22))+$((client_y + 196))"
slot_open() { [ "$(count "$arrow" ffffff)" -gt 100 ]; }
# The "×4" mark: a 28 x 16 black box at (448, 130) of the board view with
# yellow glyphs (about 30 pixels of them). Shown: most of the box black and
# the glyphs there; gone: neither.
mark_box=$(board_view 28x16 448 130)
mark_shown() {
  local black yellow
  read -r black yellow <<<"$("$probe" "$mark_box:000000" "$mark_box:ffe600")"
  [ "$black" -gt 300 ] && [ "$yellow" -gt 20 ]
}
mark_gone() {
  local black yellow
  read -r black yellow <<<"$("$probe" "$mark_box:000000" "$mark_box:ffe600")"
  [ "$black" -lt 20 ] && [ "$yellow" = 0 ]
}

# F10 opens the first menu: ゲームスタート is its third item.
# F10, polled until the first menu shows under its title.
open_menu() {
  local under closed
  under="100x40+$X+$((client_y + 2))"
  closed=$(pixels "$under")
  xdotool key F10
  poll_until '[ "$(pixels "$under")" != "$closed" ]' 5 || fail "F10 opened no menu"
}
start_race() {
  open_menu
  xdotool key Down Down Down Return
  diff=$(title_shown gone) || fail "the race did not start"
}
back_to_title() {
  open_menu
  xdotool key Up Return  # "タイトルへ戻る"
  diff=$(title_shown) || fail "the title did not come back ($diff pixels differ)"
}

# A Return held 3 s on the slot button: the reel starts once and keeps
# spinning the whole time, whatever the window system repeats.
start_race
poll_until slot_open 30 || fail "player 1's slot did not open"
xdotool keydown Return
held=$(now)
spins=0 a=$(pixels "$reel")
while [ "$(now)" -lt $((held + 3000)) ]; do  # the reel sampled as fast as screenshots go
  b=$(pixels "$reel")
  [ "$a" != "$b" ] && spins=$((spins + 1))
  a=$b
done
a=$(pixels "$reel")
poll_until '[ "$a" != "$(pixels "$reel")" ]' 3 || fail "the reel stopped during a held Return"
xdotool keyup Return
[ "$spins" -ge 2 ] || fail "the reel did not spin while Return was held ($spins)"
shot held
echo "a Return held 3 s started the reel once; it kept spinning ($spins changes seen)"

# F during the walk that follows: the mark comes, F again: it goes, and the
# board under it is whole.
xdotool key Return
poll_until '! slot_open' 10 || { shot stop; fail "the stop press did not stop the reel ($(count "$arrow" ffffff) white)"; }
xdotool key f
poll_until mark_shown 5 || { shot no-mark; fail "no ×4 mark over the board"; }
shot fast-on
xdotool key f
poll_until mark_gone 5 || { shot mark-stayed; fail "the ×4 mark stayed"; }
shot fast-off
echo "F: the ×4 mark shows at the board's bottom right and goes again"
back_to_title

# Player 2 becomes the computer on the player setup panel (its second item).
setup_x=$(( (WIDTH - 265) / 2 )) setup_y=$(( (HEIGHT - 209) / 3 ))
setup_ok="75x25+$((client_x + setup_x + 88))+$((client_y + setup_y + 176))"
before=$(pixels "$setup_ok")
open_menu
xdotool key Down Down Return
poll_until '[ "$(pixels "$setup_ok")" != "$before" ]' 5 || fail "the player setup panel did not open"
xdotool mousemove $((client_x + setup_x + 32)) $((client_y + setup_y + 88 + 32)) click 1
xdotool mousemove $((client_x + setup_x + 125)) $((client_y + setup_y + 188)) click 1
xdotool mousemove 0 0
poll_until '[ "$(pixels "$setup_ok")" = "$before" ]' 5 || { shot setup-stuck; fail "the player setup panel did not close"; }
xdotool windowfocus --sync "$win"

# A race by keyboard alone: Return whenever player 1's slot is open, until
# the result's red mark is up, then back to the title.
mark=$(board_view 47x47 40 30)
race() {
  local started presses=0 slot_ms=0 at red white
  start_race
  started=$(now)
  if [ "$1" = fast ]; then xdotool key f; fi
  while :; do
    poll_until 'read -r red white <<<"$("$probe" "$mark:ff0000" "$arrow:ffffff")"; [ "$red" -gt 100 ] || [ "$white" -gt 100 ]' \
      $((300 - ($(now) - started) / 1000)) || fail "no result after 5 minutes"
    [ "$red" -le 100 ] || break
    at=$(now)
    a=$(pixels "$reel")
    xdotool key Return
    presses=$((presses + 1))
    poll_until '[ "$a" != "$(pixels "$reel")" ]' 2 || true  # spinning
    xdotool key Return
    poll_until '! slot_open' 5 || true
    slot_ms=$((slot_ms + $(now) - at))
  done
  elapsed=$(( $(now) - started ))
  if [ "$1" = fast ]; then xdotool key f; fi
  shot "result-$1"
  back_to_title
  echo "race $1: $elapsed ms, $presses slots of player 1 ($slot_ms ms of them)"
}
if [ "$compare" = compare ]; then
  race normal
  normal=$elapsed
fi
race fast
if [ "$compare" = compare ]; then
  echo "fast play took $(( elapsed * 100 / normal ))% of the wall time without it"
fi
if grep -i 'while a game handler' game.err; then fail "a handler came in while another ran"; fi
