#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Brings every translations/marupeko_*.ts up to date with the windows' words
# in src/shell: a new text comes in unfinished, a text no longer there is
# marked vanished. Translate in Qt Linguist (Debian's linguist-qt6) or in the
# file itself, then build. A new language: scripts/update-translations.sh xx
# makes translations/marupeko_xx.ts to start from.
#
# --check changes nothing: it brings copies up to date and fails, naming
# them, when any text is unfinished, vanished or obsolete.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
check=false
if [ "${1:-}" = --check ]; then
  check=true
  shift
fi
shopt -s nullglob
files=(translations/marupeko_*.ts)
[ $# -gt 0 ] && files+=("translations/marupeko_$1.ts")
[ ${#files[@]} -gt 0 ] || { echo "no translations/marupeko_*.ts" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for ts in "${files[@]}"; do
  language=${ts#translations/marupeko_}
  language=${language%.ts}
  target=$ts
  if $check; then
    target=$work/$(basename "$ts")
    cp "$ts" "$target"
  fi
  # Say, SayText and Words (src/shell/platform/language.h) are the game's
  # spellings of Qt's translate(). No line numbers: a change elsewhere in a
  # file leaves the .ts alone.
  "$lupdate" -silent -locations none -no-ui-lines -source-language ja \
    -target-language "$language" \
    -tr-function-alias translate+=Say,translate+=SayText,translate+=Words \
    src/shell -ts "$target"
  if $check; then
    unfinished=$(grep -c 'type="unfinished"' "$target" || true)
    gone=$(grep -cE 'type="(vanished|obsolete)"' "$target" || true)
    if [ "$unfinished" != 0 ] || [ "$gone" != 0 ]; then
      echo "$ts: $unfinished unfinished, $gone no longer in the sources" \
        "(scripts/update-translations.sh, then translate)" >&2
      failed=1
    fi
    cmp -s "$ts" "$target" || { echo "$ts is not as lupdate writes it" >&2; failed=1; }
  fi
done
exit $failed
