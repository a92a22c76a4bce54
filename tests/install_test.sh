#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --install` into a prefix of a user's own and, through DESTDIR, into a
# staging folder: every file in place, the menu entry naming the prefix the
# files were installed for, the entry and the metainfo valid, the file types
# known to the desktop after a direct install; the simulator finds the
# installed data set from a folder that holds none of its files, and only then.
#   install_test.sh BUILD_DIR COMPONENT_ID VERSION
set -euo pipefail
build=$1 id=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The value of KEY in the [Desktop Entry] group of FILE.
entry_value() { sed -n "s/^$2=//p" "$1" | head -1; }

# PNG width and height from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }'; }

check_tree() {  # ROOT (where the files are) PREFIX (what the entry must name)
  local root=$1 prefix=$2 f
  for f in games/marupeko bin/marupeko-pack bin/marupeko-sim lib/marupeko/marupeko_sound.so \
           share/marupeko/{map.ybd,haikei.ymd,sapolu.ycd,kirande.ycd,title.bmp,effect01.wav,effect02.wav} \
           share/marupeko/translations/marupeko_en.qm \
           share/applications/"$id".desktop share/metainfo/"$id".metainfo.xml \
           share/mime/packages/marupeko.xml \
           share/man/man6/marupeko.6.gz share/man/man1/marupeko-pack.1.gz share/man/man1/marupeko-sim.1.gz \
           share/doc/marupeko/{README.md,copyright,changelog.gz,file-formats.md,screenshot-race.png}; do
    [ -s "$root/$f" ] || fail "$root: no $f"
  done
  for size in 16 32 48 64 128 256; do
    f=$root/share/icons/hicolor/${size}x${size}/apps/marupeko.png
    [ "$(png_size "$f")" = "${size}x${size}" ] || fail "$f is $(png_size "$f"), not ${size}x${size}"
    # Colour type 6: every pixel has its alpha.
    [ "$(od -An -tu1 -j25 -N1 "$f" | tr -d ' ')" = 6 ] || fail "$f has no alpha channel"
  done

  local desktop=$root/share/applications/$id.desktop
  [ "$(entry_value "$desktop" Exec)" = "$prefix/games/marupeko" ] ||
    fail "Exec=$(entry_value "$desktop" Exec), not $prefix/games/marupeko"
  [ "$(entry_value "$desktop" Path)" = "$prefix/share/marupeko" ] ||
    fail "Path=$(entry_value "$desktop" Path), not $prefix/share/marupeko"
  desktop-file-validate "$desktop" || fail "desktop-file-validate refused $desktop"
  # The preview's entry: the handler of the three data files, not in the menus.
  local preview=$root/share/applications/marupeko-preview.desktop
  [ "$(entry_value "$preview" Exec)" = "$prefix/bin/marupeko-pack preview %f" ] ||
    fail "preview Exec=$(entry_value "$preview" Exec), not $prefix/bin/marupeko-pack preview %f"
  [ "$(entry_value "$preview" NoDisplay)" = true ] || fail "the preview's entry shows in menus"
  local types
  types=";$(entry_value "$preview" MimeType)"
  for type in character tiles board; do
    [[ $types == *";application/x-marupeko-$type;"* ]] ||
      fail "the preview's entry does not open application/x-marupeko-$type"
  done
  desktop-file-validate "$preview" || fail "desktop-file-validate refused $preview"
  # The replay's entry: the game watching the file, not in the menus.
  local replay=$root/share/applications/marupeko-replay.desktop
  [ "$(entry_value "$replay" Exec)" = "$prefix/games/marupeko --replay %f" ] ||
    fail "replay Exec=$(entry_value "$replay" Exec), not $prefix/games/marupeko --replay %f"
  [ "$(entry_value "$replay" NoDisplay)" = true ] || fail "the replay's entry shows in menus"
  [ "$(entry_value "$replay" MimeType)" = "application/x-marupeko-replay;" ] ||
    fail "the replay's entry opens $(entry_value "$replay" MimeType)"
  desktop-file-validate "$replay" || fail "desktop-file-validate refused $replay"
  appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" ||
    fail "appstreamcli refused the metainfo"
  # The metainfo's launchable is the menu entry; it offers every file type
  # the entries open.
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$root/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo's launchable is not $id.desktop"
  for type in $(cat "$preview" "$replay" | sed -n 's/^MimeType=//p' | tr ';' ' '); do
    grep -q "<mediatype>$type</mediatype>" "$root/share/metainfo/$id.metainfo.xml" ||
      fail "the metainfo does not provide $type"
  done
  grep -q "<release version=\"$version\"" "$root/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo has no release $version"

  # Each manual page made from its program's own help, in its section.
  local page section program
  for page in man6/marupeko.6 man1/marupeko-pack.1 man1/marupeko-sim.1; do
    program=$(basename "$page" | cut -d. -f1) section=${page##*.}
    zcat "$root/share/man/$page.gz" | grep -q "^\.TH ${program^^} \"$section\"" ||
      fail "$page.gz: no .TH line for ${program^^} section $section"
    # Read as lintian reads it: not one troff warning, and a whatis line.
    local warnings
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
               man --warnings -E UTF-8 -l -Tutf8 -Z "$root/share/man/$page.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page.gz: $warnings"
    lexgrog "$root/share/man/$page.gz" >/dev/null || fail "$page.gz: no whatis line for lexgrog"
  done
  zcat "$root/share/man/man6/marupeko.6.gz" | grep -qF -- '\-\-version' ||
    fail "marupeko.6 does not list --version"
  zcat "$root/share/man/man1/marupeko-pack.1.gz" | grep -q 'unpack' ||
    fail "marupeko-pack.1 does not list unpack"
}

# A user's own prefix, given relative to where the install runs.
mkdir -p "$work/home"
(cd "$work/home" && cmake --install "$build" --prefix .local >"$work/user.log") ||
  { cat "$work/user.log"; fail "the install into ~/.local failed"; }
check_tree "$work/home/.local" "$work/home/.local"
echo "installed with --prefix .local: every file, Exec and Path at $work/home/.local"

# The installed simulator from / and from an empty folder reads the installed
# set; beside one of the files it reads the working folder and names the rest.
sim=$work/home/.local/bin/marupeko-sim
mkdir "$work/empty" "$work/some"
cp "$build/game-data/title.bmp" "$work/some/"
for from in / "$work/empty"; do
  (cd "$from" && "$sim" --races 2) >"$work/sim.out" 2>&1 || fail "the simulator from $from: $(cat "$work/sim.out")"
done
s=0
(cd "$work/some" && "$sim" --races 2) >"$work/sim.out" 2>&1 || s=$?
[ $s = 1 ] && grep -q '^\./map\.ybd: cannot be opened' "$work/sim.out" ||
  fail "the simulator beside title.bmp alone (exit $s): $(cat "$work/sim.out")"
# The build's own simulator has no install beside it: an empty folder is empty.
s=0
(cd "$work/empty" && "$build/tools/sim/marupeko-sim" --races 2) >"$work/sim.out" 2>&1 || s=$?
[ $s = 1 ] || fail "the build's simulator in an empty folder (exit $s): $(cat "$work/sim.out")"
echo "the installed simulator plays from / and an empty folder; beside title.bmp it names ./map.ybd"

# The same prefix's MIME database, updated by the install: the game's files
# by their names and, with no name to go by, an image archive by its check words.
cp "$build/game-data/sapolu.ycd" "$work/nameless"
"$build/tools/sim/marupeko-sim" --data "$build/game-data" --races 1 --save-replay "$work/race.mprp" \
  >/dev/null
cp "$work/race.mprp" "$work/nameless-replay"
while read -r file want; do
  got=$(XDG_DATA_HOME=$work/home/.local/share XDG_DATA_DIRS=/usr/share \
        gio info -a standard::content-type "$file" | sed -n 's/.*standard::content-type: //p')
  [ "$got" = "$want" ] || fail "$file: content type $got, not $want"
done <<EOF
$build/game-data/sapolu.ycd application/x-marupeko-character
$build/game-data/haikei.ymd application/x-marupeko-tiles
$build/game-data/map.ybd application/x-marupeko-board
$work/nameless application/x-marupeko-archive
$work/race.mprp application/x-marupeko-replay
$work/nameless-replay application/x-marupeko-replay
EOF
for type in character tiles board; do
  handler=$(XDG_DATA_HOME=$work/home/.local/share XDG_DATA_DIRS=/usr/share \
            gio mime "application/x-marupeko-$type" | sed -n 's/^Default application.*: //p')
  [ "$handler" = marupeko-preview.desktop ] ||
    fail "application/x-marupeko-$type opens in '$handler', not the preview"
done
handler=$(XDG_DATA_HOME=$work/home/.local/share XDG_DATA_DIRS=/usr/share \
          gio mime application/x-marupeko-replay | sed -n 's/^Default application.*: //p')
[ "$handler" = marupeko-replay.desktop ] ||
  fail "application/x-marupeko-replay opens in '$handler', not the game's replay entry"
echo "file types: .ycd, .ymd, .ybd and .mprp by name, an image archive and a replay by their check words"
echo "the preview opens each data file, the game each replay"

# A staged install for another prefix: the entry names the prefix, not the
# staging folder, and the system's MIME database is left to the system.
DESTDIR=$work/stage cmake --install "$build" --prefix /opt/marupeko >"$work/stage.log" ||
  { cat "$work/stage.log"; fail "the staged install failed"; }
check_tree "$work/stage/opt/marupeko" /opt/marupeko
[ ! -e "$work/stage/opt/marupeko/share/mime/mime.cache" ] || fail "a staged install updated the MIME database"
[ ! -e "$work/stage/opt/marupeko/share/applications/mimeinfo.cache" ] ||
  fail "a staged install updated the desktop entries' cache"
echo "installed with DESTDIR and --prefix /opt/marupeko: Exec and Path at /opt/marupeko"
