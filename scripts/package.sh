#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages from debian/ (the source package; the game, its
# data set, the tools and their debug symbols) in a copy of the tree, since
# dpkg-buildpackage writes beside the tree it builds; checks them all with
# lintian; unpacks them and
# starts the game from / (tests/debian_package_test.sh). Installs the build
# dependencies first (as root, or through sudo).
#   scripts/package.sh [--twice] [--release] [OUT_DIR]
# --twice builds the packages a second time, later and in a folder of
# another name, and fails unless every package has the same bytes.
# --release refuses, before anything is built, while debian/control and
# debian/changelog name the placeholder address.
# The packages land in OUT_DIR (build-deb/ by default).
set -euo pipefail
cd "$(dirname "$0")/.."
twice=0 release=0
while [ $# -gt 0 ]; do
  case $1 in
    --twice) twice=1 ;;
    --release) release=1 ;;
    -*) echo "package.sh: unknown option '$1'" >&2; exit 2 ;;
    *) break ;;
  esac
  shift
done
out=$(realpath -m "${1:-build-deb}")

if [ $release = 1 ]; then
  # The project's address is still the reserved .example domain: no release
  # may carry it.
  placeholders=$(grep -nE '\.example\b' debian/control debian/changelog || true)
  if [ -n "$placeholders" ]; then
    echo "package.sh: no release while debian/control and debian/changelog name placeholders:" >&2
    echo "$placeholders" >&2
    exit 1
  fi
fi

scripts/install-deps.sh
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
if ! dpkg-checkbuilddeps >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get build-dep -y -qq --no-install-recommends ./ >/dev/null
fi

version=$(dpkg-parsechangelog -S Version)
work=$(mktemp -d "${TMPDIR:-/tmp}/marupeko-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

# build FOLDER: the tree as git holds it (with what is changed and not yet
# committed), copied to FOLDER/marupeko-VERSION and built there.
build() {
  local tree=$1/marupeko-$version
  mkdir -p "$tree"
  local f
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done \
    < <(git ls-files -z --cached --others --exclude-standard) |
    tar --null -T - -cf - | tar -xf - -C "$tree"
  (cd "$tree" && dpkg-buildpackage -us -uc) >"$1/build.log" 2>&1 ||
    { tail -50 "$1/build.log"; echo "package.sh: dpkg-buildpackage failed ($1/build.log)" >&2; exit 1; }
}

SECONDS=0
build "$work/a"
echo "built in ${SECONDS}s: $(cd "$work/a" && echo ./*.deb | xargs -n1 basename | tr '\n' ' ')"
rm -rf "$out"
mkdir -p "$out"
cp "$work"/a/*.deb "$work"/a/*.changes "$work"/a/*.buildinfo \
  "$work"/a/*.dsc "$work"/a/*.tar.* "$out"/

lintian --fail-on warning --info "$out"/*.changes | tee "$work/lintian.log" ||
  { echo "package.sh: lintian found warnings or errors" >&2; exit 1; }
echo "lintian: no warning"

xvfb-run -a -s "-screen 0 1024x768x24 -noreset" tests/debian_package_test.sh "$out"

if [ $twice = 1 ]; then
  # Another folder name of another length, and another time.
  SECONDS=0
  build "$work/second-build"
  differ=0
  for deb in "$out"/*.deb; do
    if ! cmp -s "$deb" "$work/second-build/$(basename "$deb")"; then
      echo "package.sh: $(basename "$deb") differs between two builds" >&2
      differ=1
    fi
  done
  [ $differ = 0 ] || exit 1
  echo "built again in ${SECONDS}s, in another folder: every package the same bytes"
fi
