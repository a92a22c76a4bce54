# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers for the test and the benchmark that race two games over 127.0.0.1
# only. Source after x11_helpers.sh, with `work` (a folder of its own),
# `game` (the program) and `data` (the data folder) set; every process
# started here is stopped by its pid at exit, and `work` removed.

pids=()
stop_all() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap stop_all EXIT

# A TCP port free on 127.0.0.1 now.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# make_side SIDE PORT [MORE]: SIDE's folder under $work: the data, its own
# runtime, home, config and state folders, and its settings: the host's
# PORT on 127.0.0.1, announcements to 127.255.255.255, then the settings
# lines MORE (more of [net] first).
make_side() {
  local dir=$work/$1
  mkdir -p "$dir/run" "$dir/home" "$dir/config/marupeko" "$dir/state"
  chmod 700 "$dir/run"
  cp "$data"/* "$dir"/
  printf '[net]\nport=%s\nlisten=127.0.0.1\nbroadcast=127.255.255.255\n%b' "$2" "${3:-}" \
    >"$dir/config/marupeko/marupeko.conf"
}

# start_game SIDE ARGS...: the game in SIDE's folder, with its own folders
# (and its race recorded to SIDE/probe when net_probe is set); sets pid.
start_game() {
  local dir=$work/$1
  shift
  (cd "$dir" && exec env XDG_RUNTIME_DIR="$dir/run" HOME="$dir/home" \
    XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state" \
    ${net_probe:+MARUPEKO_NET_PROBE="$dir/probe"} "$game" "$@") 2>"$dir/game.err" &
  pid=$!
  pids+=("$pid")
}

# start_relay ARGS...: tests/net_relay.py on 127.0.0.1 with ARGS; sets
# relay_port once it listens.
start_relay() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/net_relay.py" "$@" >"$work/relay.out" &
  pids+=("$!")
  relay_up() { [ -s "$work/relay.out" ]; }
  poll 10 relay_up || fail "the relay did not come up"
  relay_port=$(head -1 "$work/relay.out")
}
