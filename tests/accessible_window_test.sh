#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game as a screen reader meets it (run under xvfb-run): its own session
# bus, on which the accessibility bus and its registry start when asked, and
# the system's Python with Debian's pyatspi walking the game's accessible
# tree and listening to its events.
#   accessible_window_test.sh GAME DATA_DIR
set -euo pipefail
game=$1 data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
cp "$data"/* "$work/data/"
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/runtime
exec dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/accessible_window_test.py" \
  "$game" "$work/data" 2> >(grep -v 'Failed to set fd limit\|Activating service\|Successfully activated\|SpiRegistry daemon' >&2)
