#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game in a real X window (run under xvfb-run): the window's client area,
# the title picture's pixels where they belong, the single-instance guard and
# a race's opening on the real clock.
#   real_window_test.sh GAME DATA_DIR
set -euo pipefail
# shellcheck source=x11_helpers.sh
. "$(dirname "$0")/x11_helpers.sh"
game=$1 data=$2
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$data"/* "$work"/
cd "$work"
own_session  # this test's own instance mark and sound server

main_windows() { xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | wc -l; }

"$game" 2>"$work/first.err" & first=$!
win=$(wait_window --onlyvisible --name '^Form1$') || fail "no game window"
window_geometry "$win"  # X Y WIDTH HEIGHT of the outer window, client_x client_y
echo "window ${WIDTH}x${HEIGHT} at $X,$Y; client area 490x383 at $client_x,$client_y"

# The title picture: centred across the window's outer width, its top at a
# third of the free outer height, inside the client area.
read -r tw th <<<"$(identify -format '%w %h' title.bmp)"
left=$(( (WIDTH - tw) / 2 )) top=$(( (HEIGHT - th) / 3 ))
title_x=$((client_x + left)) title_y=$((client_y + top))
diff=$(title_shown) || fail "the title picture is not at ($left, $top) of the client area ($diff pixels differ)"
echo "title picture at ($left, $top): every pixel matches"

# A second copy says so in a message box, makes no game window and exits 0.
"$game" 2>/dev/null & second=$!
box=$(wait_window --onlyvisible --pid "$second") || fail "the second copy showed nothing"
[ "$(main_windows)" = 1 ] || fail "a second game window appeared"
xdotool windowfocus --sync "$box" key Return
wait "$second" || fail "the second copy exited with $?"
kill -0 "$first" 2>/dev/null || fail "the running copy ended"
echo "second copy: message box, no window, exit 0"

# A race on the real clock: started from the menu (its fourth item), the
# opening played to the first turn, then back to the title. No game handler
# may have been entered while another ran.
menu Down Down Down Return
diff=$(title_shown gone) || fail "the race did not start: the title is still up"
poll 20 reel_up || fail "no reel for player 1 after the opening (8.5 s)"
kill -0 "$first" 2>/dev/null || fail "the game ended during the opening: $(cat "$work/first.err")"
menu Up Return  # "タイトルへ戻る", the last item a race leaves enabled
diff=$(title_shown) || fail "the title did not come back ($diff pixels differ)"
if grep -i 'while a game handler' "$work/first.err"; then fail "a handler came in while another ran"; fi
echo "a race started, played its opening and went back to the title; no handler re-entered"

# The about window from the version menu (the menu right of the first, its
# first item the text page): its OK button is there, and Enter closes it.
menu Right Return
about=$(wait_window --onlyvisible --name '^Form5$') || fail "no about window"
xdotool windowfocus --sync "$about" key Return
about_gone() { [ -z "$(xdotool search --onlyvisible --name '^Form5$' 2>/dev/null)" ]; }
poll 5 about_gone || fail "Enter did not close the about window"
echo "about window: Enter on its OK button closes it"

# Closing with the menu's last item ends the game with exit code 0.
menu Up Return
wait "$first" || fail "the game exited with $?"
echo "closed from the menu: exit 0"

# Two copies started at the same moment: only one of them runs.
"$game" 2>/dev/null & a=$!
"$game" 2>/dev/null & b=$!
wait_window --onlyvisible --name '^Form1$' >/dev/null || fail "neither copy started"
# Sets refused and box once one copy shows a window that is not the game's.
refusal() {
  for refused in $a $b; do
    if box=$(xdotool search --onlyvisible --pid "$refused" 2>/dev/null | head -1) && [ -n "$box" ] &&
       [ -z "$(xdotool search --all --pid "$refused" --name '^Form1$' 2>/dev/null)" ]; then
      return 0
    fi
  done
  return 1
}
poll 10 refusal || fail "no copy was refused"
[ "$(main_windows)" = 1 ] || fail "both copies opened a game window"
xdotool windowfocus --sync "$box" key Return
wait "$refused" || fail "the refused copy exited with $?"
echo "started together: one runs, the other was refused"
