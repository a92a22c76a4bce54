#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game with no font that has Japanese glyphs (run under xvfb-run): a
# fontconfig file names DejaVu alone. Once the data are loaded, one message
# says so and names the package to install; the title comes, and a race
# plays into its first turn.
#   no_japanese_font_test.sh GAME DATA_DIR
set -euo pipefail
# shellcheck source=x11_helpers.sh
. "$(dirname "$0")/x11_helpers.sh"
game=$(realpath "$1") data=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$data"/* "$work"/
cd "$work"
export XDG_RUNTIME_DIR=$work/run HOME=$work/home XDG_CONFIG_HOME=$work/config PULSE_SERVER=unix:$work/nowhere
export FONTCONFIG_FILE=$here/fonts/latin-only.conf
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"

boxes() { xdotool search --onlyvisible --name '^marupeko$' 2>/dev/null || true; }

"$game" 2>"$work/game.err" & game_pid=$!
win=$(wait_window --onlyvisible --name '^Form1$') || fail "no game window: $(cat "$work/game.err")"
window_geometry "$win"
box=$(wait_window --onlyvisible --name '^marupeko$') || fail "no message about the fonts: $(cat "$work/game.err")"
grep -q 'no font with Japanese characters' "$work/game.err" || fail "the game did not say why: $(cat "$work/game.err")"
xdotool windowfocus --sync "$box" key Return
for _ in $(seq 50); do [ -z "$(boxes)" ] && break; sleep 0.1; done
[ -z "$(boxes)" ] || fail "Return did not close the message"
echo "one message about the missing Japanese font"

read -r tw th <<<"$(identify -format '%w %h' title.bmp)"
title_x=$((client_x + (WIDTH - tw) / 2)) title_y=$((client_y + (HEIGHT - th) / 3))
diff=$(title_shown) || fail "the title did not come up ($diff pixels differ)"
echo "the title is up"

menu Down Down Down Return  # "ゲームスタート"
title_shown gone >/dev/null || fail "the race did not start"
# The first turn: the slot panel's orange arrow (16 x 28) is up.
turn=
for _ in $(seq 300); do
  [ "$(count_colour "490x383+${client_x}+${client_y}" '#ff6600')" -ge 200 ] && { turn=1; break; }
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(cat "$work/game.err")"
  sleep 0.1
done
[ -n "$turn" ] || fail "the race did not reach its first turn"
[ -z "$(boxes)" ] || fail "a second message came"
[ "$(grep -c 'no font with Japanese characters' "$work/game.err")" = 1 ] || fail "told more than once"
echo "a race played into its first turn; the message came once"

menu Up Return  # "タイトルへ戻る"
title_shown >/dev/null || fail "the title did not come back"
menu Up Return  # "閉じる"
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
wait "$game_pid" || fail "the game exited with $?: $(cat "$work/game.err")"
if grep -i 'while a game handler' "$work/game.err"; then fail "a handler came in while another ran"; fi
echo "closed from the menu: exit 0"
