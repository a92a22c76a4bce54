#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A race between two games over 127.0.0.1 for scripts/bench.sh (run under
# xvfb-run), through tests/net_relay.py holding every piece of the stream
# back 30 ms, no jitter. First the CPU a host uses while it waits for a
# player, beside a game idle at its title, over the same 5 s; then the guest
# joins through the relay and a person on each side presses Return until
# the result. Each game records its inputs (MARUPEKO_NET_PROBE); prints
#   wait_cpu_ms N / title_cpu_ms N   CPU time over the 5 s
#   bytes_host N / bytes_guest N      what each lockstep sent after the data
#   lag_p50_ms N / lag_p95_ms N / inputs N
# the lag being, for each input, the wall time the other side pressed it
# after its owner did, the relay's 30 ms taken off.
#   net_race.sh GAME PACK_TOOL DATA_DIR
set -euo pipefail
game=$1 pack=$2 data=$3
here=$(cd "$(dirname "$0")/../tests" && pwd)
work=$(mktemp -d)
# shellcheck source=../tests/x11_helpers.sh
. "$here/x11_helpers.sh"
# shellcheck source=../tests/net_helpers.sh
. "$here/net_helpers.sh"
delay=30
port=$(free_port)
for side in host guest idle; do make_side "$side" "$port"; done
(cd "$work/host" && short_board "$pack")
net_probe=1
cpu_ms() {  # user and system time of process $1, in milliseconds
  awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) * 1000 / hz }' "/proc/$1/stat"
}

start_relay --to "$port" --delay "$delay" --seed 1 --lifetime 300
relay=$relay_port

start_game host --host "$port"
host_pid=$pid
start_game idle
idle_pid=$pid
listening() { ss -Hltn "sport = :$port" 2>/dev/null | grep -q .; }
poll 30 listening || fail "the host does not wait: $(cat "$work/host/game.err")"
sleep 3  # both settled: the idle game's title up, its start-up over
h0=$(cpu_ms "$host_pid") i0=$(cpu_ms "$idle_pid")
sleep 5
h1=$(cpu_ms "$host_pid") i1=$(cpu_ms "$idle_pid")
echo "wait_cpu_ms $(awk -v a="$h0" -v b="$h1" 'BEGIN { print b - a }')"
echo "title_cpu_ms $(awk -v a="$i0" -v b="$i1" 'BEGIN { print b - a }')"
kill "$idle_pid"

start_game guest --join "127.0.0.1:$relay"
guest_pid=$pid
wins=()
for _ in $(seq 200); do
  mapfile -t wins < <(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null)
  [ "${#wins[@]}" -ge 2 ] && break
  sleep 0.05
done
[ "${#wins[@]}" -ge 2 ] || fail "no two game windows"
done_both() { grep -q '^bytes' "$work/host/probe" 2>/dev/null && grep -q '^bytes' "$work/guest/probe" 2>/dev/null; }
started=$SECONDS
until done_both; do
  [ $((SECONDS - started)) -lt 240 ] || fail "no result in four minutes"
  kill -0 "$host_pid" && kill -0 "$guest_pid" || fail "a game ended"
  for w in "${wins[@]}"; do xdotool windowfocus --sync "$w" key Return 2>/dev/null || true; done
  sleep 0.15
done
echo "bytes_host $(sed -n 's/^bytes //p' "$work/host/probe")"
echo "bytes_guest $(sed -n 's/^bytes //p' "$work/guest/probe")"
python3 - "$work/host/probe" "$work/guest/probe" "$delay" <<'EOF'
import sys
def inputs(path, kind):
    return [(int(g), int(us)) for k, w, g, us in (l.split() for l in open(path) if l.startswith("input"))
            if w == kind]
host, guest, delay = sys.argv[1], sys.argv[2], float(sys.argv[3])
lags = []
for owner, follower in ((host, guest), (guest, host)):
    mine, theirs = inputs(owner, "local"), inputs(follower, "remote")
    # Game times count from each game's own start: the race's are the same.
    if len(mine) != len(theirs) or len({t - m for (m, _), (t, _) in zip(mine, theirs)}) > 1:
        sys.exit("the two sides pressed different inputs")
    lags += [(t - m) / 1000.0 - delay for (_, m), (_, t) in zip(mine, theirs)]
lags.sort()
pick = lambda q: lags[min(len(lags) - 1, int(q * len(lags)))]
print(f"lag_p50_ms {pick(0.5):.1f}")
print(f"lag_p95_ms {pick(0.95):.1f}")
print(f"inputs {len(lags)}")
EOF
