#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package made from the built tree (run under xvfb-run): lintian
# finds no error in it, its programs are stripped, its dependencies name the
# libraries the programs use (the sound server's client library, no media
# framework) and the fonts; unpacked (never installed), with its menu entry
# pointed at the unpacked tree, it starts as the entry says, reaches the
# title and loads its sound module.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
# shellcheck source=x11_helpers.sh
. "$(dirname "$0")/x11_helpers.sh"

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log") ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(echo "$work"/package/marupeko_*.deb)
[ -f "$deb" ] || fail "no package in $work/package: $(ls "$work/package")"
echo "package: $(basename "$deb"), $(( $(stat -c %s "$deb") / 1024 )) KiB"

depends=$(dpkg-deb -f "$deb" Depends)
for want in libc6 libqt6core6 libqt6widgets6 libpulse0 qt6-qpa-plugins \
            fonts-ipafont-gothic fonts-ipafont-mincho; do
  grep -qE "(^|, )$want( |,|$)" <<<"$depends" || fail "Depends lacks $want: $depends"
done
# The footsteps go to the sound server through its own client library: no
# media framework comes with the game.
if grep -qE "(^|, )libqt6multimedia" <<<"$depends"; then fail "Depends names Qt Multimedia: $depends"; fi
echo "Depends: $depends"

lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian found errors"; }
sed 's/^/lintian: /' "$work/lintian.log"

root=$work/root
dpkg-deb -x "$deb" "$root"
for elf in usr/games/marupeko usr/bin/marupeko-pack usr/bin/marupeko-sim usr/lib/marupeko/marupeko_sound.so; do
  sections=$(readelf -SW "$root/$elf")
  if grep -qE '\.(symtab|debug_info)' <<<"$sections"; then fail "$elf is not stripped"; fi
done
for f in usr/share/marupeko/sapolu.ycd usr/share/doc/marupeko/copyright usr/share/doc/marupeko/screenshot-race.png \
         usr/share/man/man6/marupeko.6.gz usr/share/metainfo usr/share/mime/packages/marupeko.xml; do
  [ -e "$root/$f" ] || fail "the package has no $f"
done

# The menu entry as packaged names /usr; pointed at the unpacked tree, it is
# what starts the game.
entry=$root/usr/share/applications/marupeko.desktop
grep -qx 'Exec=/usr/games/marupeko' "$entry" || fail "packaged Exec: $(grep ^Exec= "$entry")"
grep -qx 'Path=/usr/share/marupeko' "$entry" || fail "packaged Path: $(grep ^Path= "$entry")"
sed -i "s|=/usr/|=$root/usr/|" "$entry"
exec_line=$(sed -n 's/^Exec=//p' "$entry") path=$(sed -n 's/^Path=//p' "$entry")

# This test's own instance mark, and settings of its own.
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
mkdir -m 700 "$XDG_RUNTIME_DIR"
(cd "$path" && exec $exec_line) 2>"$work/game.err" & pid=$!
win=$(wait_window --onlyvisible --pid "$pid" --name '^Form1$') || fail "no game window: $(cat "$work/game.err")"
window_geometry "$win"
read -r tw th <<<"$(identify -format '%w %h' "$path/title.bmp")"
title_x=$((client_x + (WIDTH - tw) / 2)) title_y=$((client_y + (HEIGHT - th) / 3))
cp "$path/title.bmp" "$work/title.bmp"
(cd "$work" && title_shown) >/dev/null || fail "the unpacked game did not reach its title"
for _ in $(seq 100); do
  grep -q "$root/usr/lib/marupeko/marupeko_sound.so" "/proc/$pid/maps" && break
  sleep 0.05
done
grep -q "$root/usr/lib/marupeko/marupeko_sound.so" "/proc/$pid/maps" ||
  fail "the unpacked game did not load its sound module: $(cat "$work/game.err")"
echo "unpacked and started as its menu entry says: the title, the sound module from $root/usr/lib/marupeko"
