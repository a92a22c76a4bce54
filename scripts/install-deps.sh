#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs, from Debian's packages, whatever the game, its tools and its tests
# need and this machine lacks. Uses sudo when not run as root.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config zlib1g-dev
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n
  libgtest-dev libbenchmark-dev valgrind
  clang libclang-rt-14-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  xvfb xauth xdotool x11-utils libx11-dev imagemagick openbox
  pulseaudio pulseaudio-utils libpulse-dev
  help2man desktop-file-utils appstream shared-mime-info libglib2.0-bin lintian
  weston qt6-wayland fonts-vlgothic fonts-dejavu-core
  parallel
  qt6-l10n-tools at-spi2-core dbus python3-pyatspi
  python3 iproute2
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
