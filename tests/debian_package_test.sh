#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages that scripts/package.sh built (run under xvfb-run): the
# game, the data set and the tools each where Debian wants them, their
# dependencies complete (the sound server's client library, no media
# framework), their programs stripped and hardened, with their
# debug symbols apart. Unpacked with dpkg -x (never installed), the programs
# find the data set from any folder that holds none of its files: the game
# started from / and from an empty folder reaches its title and starts a
# race, the simulator plays; a folder with some of the files is read as it
# is, the rest named missing. The windows' classes match their menu entries.
#   debian_package_test.sh PACKAGE_DIR
set -euo pipefail
dir=$(realpath "$1")
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
# shellcheck source=x11_helpers.sh
. "$(dirname "$0")/x11_helpers.sh"

package() {  # NAME ARCH: the one package file of that name
  local deb
  deb=$(echo "$dir/$1_"*"_$2.$3")
  [ -f "$deb" ] || fail "no $1 package in $dir: $(ls "$dir")"
  echo "$deb"
}
game=$(package marupeko "$(dpkg --print-architecture)" deb)
data=$(package marupeko-data all deb)
tools=$(package marupeko-tools "$(dpkg --print-architecture)" deb)
package marupeko-dbgsym "$(dpkg --print-architecture)" deb >/dev/null
package marupeko-tools-dbgsym "$(dpkg --print-architecture)" deb >/dev/null
version=$(dpkg-deb -f "$game" Version)

field() { dpkg-deb -f "$1" "$2"; }
[ "$(field "$game" Section)" = games ] || fail "the game's section is $(field "$game" Section)"
depends=$(field "$game" Depends)
for want in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libpulse0 qt6-qpa-plugins \
            qt6-translations-l10n fonts-ipafont-gothic fonts-ipafont-mincho; do
  grep -qE "(^|, )$want( |,|$)" <<<"$depends" || fail "the game's Depends lacks $want: $depends"
done
# The footsteps go to the sound server through its own client library: no
# media framework comes with the game.
if grep -qE "(^|, )libqt6multimedia" <<<"$depends"; then fail "Depends names Qt Multimedia: $depends"; fi
grep -qF "marupeko-data (= $version)" <<<"$depends" || fail "the game's Depends lacks marupeko-data: $depends"
grep -qF "marupeko-data (= $version)" <<<"$(field "$tools" Depends)" ||
  fail "the tools' Depends lacks marupeko-data: $(field "$tools" Depends)"
echo "Depends: $depends"
for deb in "$game" "$data" "$tools"; do
  scripts=$(dpkg-deb -I "$deb")
  scripts=$(grep -oE ' (pre|post)(inst|rm)' <<<"$scripts" || true)
  [ -z "$scripts" ] || fail "$(basename "$deb") has maintainer scripts:$scripts"
done

root=$work/root
for deb in "$game" "$data" "$tools"; do dpkg -x "$deb" "$root"; done
owned() {  # PACKAGE FILE: FILE is in that package
  local listing
  listing=$(dpkg-deb -c "$1")
  grep -qE " \./$2$" <<<"$listing" || fail "$(basename "$1") lacks $2"
}
for f in usr/games/marupeko usr/lib/marupeko/marupeko_sound.so usr/share/man/man6/marupeko.6.gz \
         usr/share/applications/example.marupeko.marupeko.desktop usr/share/doc/marupeko/copyright \
         usr/share/doc/marupeko/changelog.gz "usr/share/doc/marupeko/README.md(.gz)?" \
         usr/share/metainfo/example.marupeko.marupeko.metainfo.xml; do owned "$game" "$f"; done
for f in usr/share/marupeko/sapolu.ycd usr/share/marupeko/title.bmp usr/share/mime/packages/marupeko.xml \
         usr/share/marupeko/translations/marupeko_en.qm \
         usr/share/icons/hicolor/16x16/apps/marupeko.png usr/share/doc/marupeko-data/copyright; do
  owned "$data" "$f"
done
for f in usr/bin/marupeko-pack usr/bin/marupeko-sim usr/lib/marupeko/marupeko-sim-report \
         usr/share/man/man1/marupeko-sim.1.gz \
         usr/share/applications/marupeko-preview.desktop; do owned "$tools" "$f"; done

# Stripped, with the hardening flags: stack protector, read-only relocations
# bound at start, position-independent.
for elf in usr/games/marupeko usr/bin/marupeko-pack usr/bin/marupeko-sim usr/lib/marupeko/marupeko_sound.so \
           usr/lib/marupeko/marupeko-sim-report; do
  sections=$(readelf -SW "$root/$elf") segments=$(readelf -lW "$root/$elf")
  dynamic=$(readelf -dW "$root/$elf") header=$(readelf -hW "$root/$elf")
  if grep -qE '\.(symtab|debug_info)' <<<"$sections"; then fail "$elf is not stripped"; fi
  grep -q GNU_RELRO <<<"$segments" || fail "$elf has no read-only relocations"
  grep -qE 'BIND_NOW|FLAGS_1.* NOW' <<<"$dynamic" || fail "$elf is not bound at start"
  grep -qE '^ *Type: *DYN' <<<"$header" || fail "$elf is not position-independent"
done
for elf in usr/games/marupeko usr/bin/marupeko-pack usr/bin/marupeko-sim usr/lib/marupeko/marupeko-sim-report; do
  symbols=$(readelf --dyn-syms -W "$root/$elf")
  grep -q __stack_chk_fail <<<"$symbols" || fail "$elf has no stack protector"
  grep -qE '__[a-z]+_chk@' <<<"$symbols" || fail "$elf has no fortified calls"
done
echo "stripped and hardened: stack protector, fortified calls, relro, bind-now, PIE"

# The icons: every size, with an alpha channel (PNG colour type 6).
for size in 16 32 48 64 128 256; do
  f=$root/usr/share/icons/hicolor/${size}x${size}/apps/marupeko.png
  [ "$(identify -format '%wx%h %[channels]' "$f")" = "${size}x${size} srgba" ] ||
    fail "$f: $(identify -format '%wx%h %[channels]' "$f"), not ${size}x${size} with alpha"
done
echo "icons: 16 to 256 px, each with alpha"

# The menu entry names the system's folders; pointed at the unpacked tree it
# starts the game there.
entry=$root/usr/share/applications/example.marupeko.marupeko.desktop
grep -qx 'Exec=/usr/games/marupeko' "$entry" || fail "packaged Exec: $(grep ^Exec= "$entry")"
grep -qx 'Path=/usr/share/marupeko' "$entry" || fail "packaged Path: $(grep ^Path= "$entry")"
installed=$root/usr/share/marupeko

# The simulator from /, from an empty folder and from a folder with one of
# the files, where the others are missed there.
mkdir "$work/empty" "$work/some"
cp "$installed/map.ybd" "$work/some/"
sim=$root/usr/bin/marupeko-sim
for from in / "$work/empty"; do
  (cd "$from" && "$sim" --races 3 --seed 1) >"$work/sim.out" 2>&1 ||
    fail "the simulator from $from: $(cat "$work/sim.out")"
  grep -qx 'races: 3' "$work/sim.out" || fail "the simulator from $from: $(cat "$work/sim.out")"
done
s=0
(cd "$work/some" && "$sim" --races 3) >"$work/sim.out" 2>&1 || s=$?
[ $s = 1 ] && grep -q '^\./sapolu\.ycd: cannot be opened' "$work/sim.out" ||
  fail "the simulator beside one file (exit $s): $(cat "$work/sim.out")"
echo "the simulator plays from / and from an empty folder; beside map.ybd alone it names the rest"
# Qt only for --report, in the program the simulator finds installed beside
# it, whatever PATH holds.
if readelf -dW "$sim" | grep -q 'NEEDED.*libQt'; then fail "the simulator links Qt"; fi
(cd "$work/empty" && PATH=/nonexistent "$sim" --races 20 --report "$work/report.png") >"$work/sim.out" 2>&1 ||
  fail "the simulator's --report: $(cat "$work/sim.out")"
[ "$(identify -format '%wx%h' "$work/report.png")" = 840x1058 ] ||
  fail "the report: $(identify "$work/report.png" 2>&1)"
echo "the simulator links no Qt; its --report is drawn by the installed marupeko-sim-report"

export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
mkdir -m 700 "$XDG_RUNTIME_DIR"
export PULSE_SERVER=unix:$work/nowhere
convert "$installed/title.bmp" "$work/title.ppm"
read -r tw th <<<"$(identify -format '%w %h' "$installed/title.bmp")"
# Whether the title picture is on the screen where the game puts it.
title_up() {
  [ "$(import -window root -crop "${tw}x${th}+${title_x}+${title_y}" +repage ppm:- |
       compare -metric AE - "$work/title.ppm" null: 2>&1)" = 0 ]
}
boxes() { xdotool search --onlyvisible --name '^marupeko$' 2>/dev/null || true; }

# start_game FOLDER: the unpacked game started there; sets pid, win and the
# title's place.
start_game() {
  (cd "$1" && exec "$root/usr/games/marupeko") 2>"$work/game.err" & pid=$!
  win=$(wait_window --onlyvisible --pid "$pid" --name '^Form1$') ||
    fail "no game window from $1: $(cat "$work/game.err")"
  window_geometry "$win"
  title_x=$((client_x + (WIDTH - tw) / 2)) title_y=$((client_y + (HEIGHT - th) / 3))
}
stop_game() { kill "$pid"; wait "$pid" 2>/dev/null || true; }

for from in / "$work/empty"; do
  start_game "$from"
  poll 30 title_up || fail "the game started from $from did not reach its title: $(cat "$work/game.err")"
  [ "$from" != / ] || grep -q "$root/usr/lib/marupeko/marupeko_sound.so" "/proc/$pid/maps" ||
    poll 10 grep -q "$root/usr/lib/marupeko/marupeko_sound.so" "/proc/$pid/maps" ||
    fail "the game did not load its sound module from $root/usr/lib/marupeko"
  menu Down Down Down Return  # "ゲームスタート"
  poll 30 eval '! title_up' || fail "no race started from $from"
  [ -z "$(boxes)" ] || fail "a message came up from $from"
  # The race stopped mid-way is kept, to be offered at the next start; each
  # start here is a first one.
  poll 10 test -s "$XDG_STATE_HOME/marupeko/race.mprj" || fail "no journal of the race from $from"
  stop_game
  rm -f "$XDG_STATE_HOME/marupeko/race.mprj"
  echo "the game started from $from: the installed data, the title, a race"
done
# The class of the game's window is its entry's StartupWMClass.
start_game "$work/some"
poll 30 eval '[ -n "$(boxes)" ]' || fail "no message about the missing files beside map.ybd alone"
class=$(xprop -id "$win" WM_CLASS)
grep -q "\"$(sed -n 's/^StartupWMClass=//p' "$entry")\"" <<<"$class" ||
  fail "the game's window is $class, not its entry's StartupWMClass"
stop_game
echo "the game beside map.ybd alone: read there, the missing files named; its window's class as its entry says"

preview_entry=$root/usr/share/applications/marupeko-preview.desktop
"$root/usr/bin/marupeko-pack" preview "$installed/sapolu.ycd" 2>"$work/preview.err" & pid=$!
win=$(wait_window --onlyvisible --pid "$pid") || fail "no preview window: $(cat "$work/preview.err")"
class=$(xprop -id "$win" WM_CLASS)
grep -q "\"$(sed -n 's/^StartupWMClass=//p' "$preview_entry")\"" <<<"$class" ||
  fail "the preview's window is $class, not its entry's StartupWMClass"
stop_game
echo "the preview's window class as its entry says: $class"
