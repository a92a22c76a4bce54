#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the benchmarks over the main build (build/, made first if need be) and
# prints each figure beside its floor; exits 1 when any floor is missed.
#   scripts/bench.sh [--steady] [NAME...]
# NAME runs only the benchmarks named (see the table below). --steady checks
# only the floors that are ratios or counts, which a loaded machine cannot
# push over, and runs only the benchmarks that hold one: CI runs this.
#
# To add a benchmark: a line in the table and a function bench_NAME that runs
# it and reports each figure with `figure`.
set -euo pipefail
cd "$(dirname "$0")/.."

# name       floors   what it measures
benchmarks="
decode       none     decoding a character archive of 150 portraits
core         none     the core alone: a race's opening, loading the data set
race_tick    time     one tick of each race timer in the real window, against the whole window drawn
walk_pace    time     a three-square walk on the real event loop against its 12 ticks
sim          steady   marupeko-sim on the main build: 1000 races on one core, and 200 counted
race_rate    steady   1000 races on the manual clock, beside the full way and the old scheduler
replay       steady   a replay of a default-board race written, and checked by the simulator
keep         time     the game keeping a race: the window's share, the write, a timer beside it
startup      steady   start-up to the title drawn, against an empty Qt window
report       steady   what marupeko-sim --report adds to 1000 races
league       none     marupeko-sim league of the two default characters: one worker, then two
hostile      time     pack and check on ten 4000 x 4000 pictures: refused, time and memory
preview      steady   marupeko-pack preview redrawn after a save of a default character
footstep     time     a footstep from the game's sound to the sink of a sound server of its own
net          time     two games racing over 127.0.0.1: bytes per race, the follower's lag, CPU waiting
"

steady=0
wanted=()
for arg in "$@"; do
  case $arg in
    --steady) steady=1 ;;
    -h | --help) sed -n '2,10s/^# \{0,1\}//p' "$0"; exit 0 ;;
    -*) echo "bench.sh: unknown option $arg" >&2; exit 2 ;;
    *) wanted+=("$arg") ;;
  esac
done
for name in "${wanted[@]}"; do
  grep -qE "^$name " <<<"$benchmarks" || { echo "bench.sh: no benchmark '$name'" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scripts/install-deps.sh
scripts/build.sh -DMARUPEKO_BENCH=ON >"$work/build.log" || { cat "$work/build.log"; exit 1; }

# figure LABEL VALUE UNIT [BOUND LIMIT KIND]: prints a figure and, with BOUND
# (max or min) and LIMIT, checks it against its floor: at most or at least
# LIMIT. KIND is "steady" for a ratio or a count, "time" (the default) for
# anything a busy machine can slow down.
figure() {
  local label=$1 value=$2 unit=$3 bound=${4:-} limit=${5:-} kind=${6:-time} verdict
  if [ -z "$bound" ]; then
    printf '  %-46s %10s %-6s\n' "$label" "$value" "$unit"
    return
  fi
  if [ "$steady" = 1 ] && [ "$kind" != steady ]; then
    verdict="not checked (--steady)"
  elif awk -v v="$value" -v l="$limit" -v b="$bound" \
      'BEGIN { exit !(v != "" && ((b == "max" && v + 0 <= l + 0) || (b == "min" && v + 0 >= l + 0))) }'; then
    verdict=met
    echo "$label" >>"$work/checked"
  else
    verdict=MISSED
    echo "$label" | tee -a "$work/checked" >>"$work/missed"
  fi
  local at="at most"
  [ "$bound" = max ] || at="at least"
  printf '  %-46s %10s %-6s floor: %s %s %-6s %s\n' "$label" "$value" "$unit" "$at" "$limit" "$unit" \
    "$verdict"
}

# gbench BINARY ARGS...: runs a Google Benchmark program into $work/gbench.json.
gbench() {
  "$@" --benchmark_out="$work/gbench.json" --benchmark_out_format=json >"$work/gbench.out" 2>&1 ||
    { cat "$work/gbench.out" >&2; return 1; }
}
# gfield NAME FIELD [SCALE]: a field of one benchmark of the last gbench run,
# times SCALE, with three significant figures.
gfield() {
  python3 - "$work/gbench.json" "$@" <<'EOF'
import json, sys
path, name, field = sys.argv[1:4]
scale = float(sys.argv[4]) if len(sys.argv) > 4 else 1.0
for b in json.load(open(path))["benchmarks"]:
    if b["name"].split("/")[0] == name:
        print(f"{b[field] * scale:.3g}")
        break
else:
    sys.exit(f"no {name} in the benchmark's output")
EOF
}

bench_decode() {
  gbench build/bench/decode_bench --benchmark_min_time=0.5
  figure "decoding, pixels per second" "$(gfield BM_DecodeArchive150 Mpx/s)" Mpx/s
  figure "one archive of 150 portraits, CPU time" "$(gfield BM_DecodeArchive150 cpu_time)" ms
}

bench_core() {
  gbench build/bench/core_bench --benchmark_min_time=0.5
  figure "a race's opening to the first turn, CPU time" "$(gfield BM_OpeningToFirstTurn cpu_time 1e-3)" µs
  figure "loading the default data set, CPU time" "$(gfield BM_LoadRaceData cpu_time)" ms
}

bench_race_tick() {
  gbench build/bench/race_tick_bench
  local tick whole cost
  whole=$(gfield BM_WholeWindowRepaint real_time 1e-3)
  figure "the whole window drawn again, thread CPU time" "$whole" ms
  # Each tick as a share of the whole window drawn again in the same run;
  # the floors stand at about 1.5 times today's shares (0.08 to 0.11, 0.25 to 0.30,
  # 0.012 to 0.015, 0.07 to 0.08, 0.020 to 0.023), so a tick twice as dear is over.
  for tick in WalkTick:0.15 LandingTick:0.45 PauseOverTick:0.022 CameraTick:0.12 SlotTimerTimer:0.032; do
    cost=$(gfield "BM_${tick%%:*}" real_time 1e-3)
    figure "${tick%%:*} with repaints, over the whole window" \
      "$(awk -v t="$cost" -v w="$whole" 'BEGIN { printf "%.3g", t / w }')" "" max "${tick#*:}"
  done
}

bench_walk_pace() {
  build/bench/walk_pace >"$work/walk.out"
  sed 's/^/  /' "$work/walk.out"
  # A pace, not a cost: the walk's ticks are due 190 ms apart whatever they
  # cost, so it is held to a plain timer's ticks in the same run, which a
  # busy machine makes late alike. Today 1.000 to 1.005; a walk a tick
  # longer than its 12 gives 1.08.
  figure "the median walk over a plain timer's 12 ticks" \
    "$(sed -nE 's/.*the walk over it: ([0-9.]+)$/\1/p' "$work/walk.out")" "" max 1.03
}

# callgrind_ir FILE: the instructions a callgrind run counted, from its output.
callgrind_ir() {
  sed -nE 's/^summary: ([0-9]+)$/\1/p' "$1"
}

# counted FILE FUNCTION PROGRAM ARGS...: runs PROGRAM under callgrind, counting
# only inside FUNCTION (callgrind's pattern), and prints the count.
counted() {
  local file=$1 function=$2
  shift 2
  valgrind --tool=callgrind --callgrind-out-file="$file" --toggle-collect="$function" "$@" \
    >/dev/null 2>"$file.vg" || { cat "$file.vg" >&2; return 1; }
  callgrind_ir "$file"
}

# per SCALE COUNT DIVISOR: COUNT / DIVISOR / SCALE, rounded.
per() {
  awk -v s="$1" -v c="$2" -v d="$3" 'BEGIN { printf "%.0f", c / d / s }'
}

bench_sim() {
  local cpu
  TIMEFORMAT='%U %S'
  { time build/tools/sim/marupeko-sim --races 1000 --data build/game-data >"$work/sim.out"; } \
    2>"$work/sim.time"
  cpu=$(awk '{ printf "%.2f", $1 + $2 }' "$work/sim.time")
  figure "1000 races, CPU time" "$cpu" s
  # Instructions, not time: the same on a busy machine as on an idle one.
  # The whole process, start-up included; today 162 M.
  valgrind --tool=callgrind --callgrind-out-file="$work/sim.cg" \
    build/tools/sim/marupeko-sim --races 200 --data build/game-data >/dev/null 2>"$work/sim.vg"
  figure "200 races, instructions (callgrind), millions" \
    "$(awk '{ printf "%.0f", $1 / 1e6 }' <<<"$(callgrind_ir "$work/sim.cg")")" M max 270 steady
}

bench_league() {
  local jobs rate
  for jobs in 1 2; do
    build/tools/sim/marupeko-sim league build/game-data/sapolu.ycd build/game-data/kirande.ycd \
      --data build/game-data --races 2000 --jobs "$jobs" >/dev/null 2>"$work/league.err"
    rate=$(sed -nE 's/^league: .*, ([0-9]+) a second, .*/\1/p' "$work/league.err")
    figure "4000 races, $jobs worker(s), races a second" "$rate" races
  done
}

# race_rate and replay_bench check their own floors as well; bench.sh checks
# each figure it prints, so their exit status is left to the figures.
bench_race_rate() {
  build/bench/race_rate >"$work/rate.out" || true
  sed 's/^/  /' "$work/rate.out"
  figure "races per CPU second, over the full way's" \
    "$(sed -nE 's/^speed-up over the full way: ([0-9.]+).*/\1/p' "$work/rate.out")" "" min 1.6 steady
  figure "races per CPU second, over the old scheduler's" \
    "$(sed -nE 's/^speed-up over the old scheduler: ([0-9.]+).*/\1/p' "$work/rate.out")" "" min 1.3 steady
  figure "heap allocations a race" \
    "$(sed -nE 's/^heap allocations a race: ([0-9.]+).*/\1/p' "$work/rate.out")" "" max 200 steady
  # The simulator's way alone, counted: today 0.74 M instructions a race, the full way 2.5 M.
  valgrind --tool=callgrind --callgrind-out-file="$work/rate.cg" \
    --toggle-collect='*Player<marupeko::ManualScheduler, marupeko::NullScreen>::Play*' \
    build/bench/race_rate 100 >/dev/null 2>"$work/rate.vg" || true
  figure "instructions a race, the simulator's way, thousands" \
    "$(awk '{ printf "%.0f", $1 / 100 / 1e3 }' <<<"$(callgrind_ir "$work/rate.cg")")" k max 1100 steady
}

bench_replay() {
  build/bench/replay_bench >"$work/replay.out"
  figure "a replay's size" "$(sed -nE 's/^replay_bytes: ([0-9]+).*/\1/p' "$work/replay.out")" bytes
  figure "writing a replay, median" "$(sed -nE 's/^replay_write_ms: ([0-9.]+).*/\1/p' "$work/replay.out")" ms
  figure "checking it with the simulator, median" \
    "$(sed -nE 's/^replay_check_ms: ([0-9.]+).*/\1/p' "$work/replay.out")" ms
  # Counted: one run makes the replay twice and checks it once. Today 72 M
  # a replay made and 41 M a check.
  figure "making a replay, instructions, millions" \
    "$(per 1e6 "$(counted "$work/write.cg" '*ReplayRecorder::Write*' build/bench/replay_bench 1)" 2)" \
    M max 110 steady
  figure "checking it with the simulator, instructions, millions" \
    "$(per 1e6 "$(counted "$work/check.cg" 'marupeko::sim::RunReplay*' build/bench/replay_bench 1)" 1)" \
    M max 62 steady
}

bench_keep() {
  build/bench/replay_keep >"$work/keep.out"
  figure "handing a race to the keeper, on the window's thread" \
    "$(sed -nE 's/^keep_handoff_ms: ([0-9.]+).*/\1/p' "$work/keep.out")" ms
  figure "until the replay is on disk, median" \
    "$(sed -nE 's/^keep_written_ms: ([0-9.]+).*/\1/p' "$work/keep.out")" ms
  figure "a 10 ms timer's worst lateness, nothing written" \
    "$(sed -nE 's/^timer_late_alone_ms: ([0-9.]+).*/\1/p' "$work/keep.out")" ms
  figure "the same while a replay is written every 100 ms" \
    "$(sed -nE 's/^timer_late_while_writing_ms: ([0-9.]+).*/\1/p' "$work/keep.out")" ms
  # Counted, thread by thread, over nine keeps: the window's thread pays
  # for the hand-over only (today 5 k instructions a keep), the writer for
  # the rest (72 M). The window's share keeps its timers on time.
  valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$work/keep.cg" \
    --toggle-collect='marupeko::ReplayKeeper::Keep(*' build/bench/replay_keep --keeps-only \
    >/dev/null 2>"$work/keep.vg" || { cat "$work/keep.vg" >&2; return 1; }
  local window writer=0 f
  window=$(callgrind_ir "$work/keep.cg-01")
  for f in "$work"/keep.cg-0[2-9]; do writer=$((writer + $(callgrind_ir "$f"))); done
  figure "handing a race over, the window's instructions, thousands" "$(per 1e3 "$window" 9)" k \
    max 8 steady
  figure "writing it, the writer's instructions, millions" "$(per 1e6 "$writer" 9)" M max 110 steady
}

bench_report() {
  build/bench/report_cost >"$work/report.out" || true
  sed 's/^/  /' "$work/report.out"
  figure "--report added to 1000 races" \
    "$(sed -nE 's/^report_added_seconds: ([-0-9.]+).*/\1/p' "$work/report.out")" s
  # Counted: marupeko-sim-report's whole run, its Qt start-up included, as
  # the simulator runs it after 200 races. Today 476 M.
  (cd build/game-data && valgrind --tool=callgrind --trace-children=yes \
    --callgrind-out-file="$work/report.%p.cg" ../tools/sim/marupeko-sim --races 200 \
    --report "$work/report.png" >/dev/null 2>"$work/report.vg") || { cat "$work/report.vg" >&2; return 1; }
  local f drawn=""
  for f in "$work"/report.*.cg; do
    grep -q '^cmd:.*marupeko-sim-report' "$f" && drawn=$(callgrind_ir "$f")
  done
  figure "drawing the picture, instructions, millions" "$(per 1e6 "$drawn" 1)" M max 650 steady
}

bench_hostile() {
  local status=0
  build/bench/pack_hostile_pictures build/tools/pack/marupeko-pack >"$work/hostile.out" || status=$?
  sed 's/^/  /' "$work/hostile.out"
  [ "$status" = 0 ] || return 1
  # Refused from the pictures' headers: a single one decoded would add 61 MB
  # (4000 x 4000 x 4 bytes), and twice today's peak fails the floor too.
  local tool
  for tool in pack check; do
    figure "$tool: peak memory, refused" \
      "$(sed -nE "s/^$tool +exit 1 in [0-9.]+ s, peak ([0-9.]+) MB$/\1/p" "$work/hostile.out")" MB max 40
  done
}

bench_preview() {
  build/bench/preview_redraw >"$work/preview.out" || true
  sed 's/^/  /' "$work/preview.out"
  figure "the preview redrawn after a save, median" \
    "$(sed -nE 's/.*median ([0-9.]+) ms.*/\1/p' "$work/preview.out")" ms
  # Counted: the window's loading and drawing over three saves (and its
  # first showing), the wait for the folder to settle left out. Today 265 M.
  figure "the preview reloaded for three saves, instructions, millions" \
    "$(per 1e6 "$(counted "$work/preview.cg" 'marupeko::pack::PreviewWindow::Reload()' \
      build/bench/preview_redraw 3)" 1)" M max 400 steady
}

bench_startup() {
  # Times, printed only: a busy machine stretches them unevenly (the game's
  # page faults and font loading more than the empty window's linking).
  if [ "$steady" = 0 ]; then
    xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
      python3 bench/startup.py build/src/marupeko build/bench/empty_window build/game-data 11 \
      >"$work/startup.out"
    sed 's/^/  /' "$work/startup.out"
  fi
  # The floor counts instructions instead, the same however busy the
  # machine: today the game 112 M, the empty window 73 M, 1.52. The game's
  # own 38 M twice over gives 2.04, its whole start-up twice over 3.04.
  xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
    python3 bench/startup.py --count build/src/marupeko build/bench/empty_window build/game-data 1 \
    >"$work/startup.count"
  sed 's/^/  /' "$work/startup.count"
  figure "instructions to the title, game over empty" \
    "$(sed -nE 's/.*ratio ([0-9.]+)$/\1/p' "$work/startup.count")" "" max 1.75 steady
}

bench_footstep() {
  # A sound server of the benchmark's own, with a null sink, as the tests'.
  local run=$work/run server
  mkdir -m 700 "$run"
  DBUS_SESSION_BUS_ADDRESS=disabled: XDG_RUNTIME_DIR=$run HOME=$work \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --realtime=no --high-priority=no \
    --log-target=file:"$work/pulse.log" \
    -L "module-null-sink sink_name=heard rate=44100 norewinds=1" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$run/native" &
  server=$!
  local status=0
  for _ in $(seq 100); do PULSE_SERVER=unix:$run/native pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  PULSE_SERVER=unix:$run/native XDG_RUNTIME_DIR=$run build/bench/footstep_latency heard.monitor 30 \
    >"$work/footstep.out" || status=$?
  kill "$server"
  wait "$server" 2>/dev/null || true
  sed 's/^/  /' "$work/footstep.out"
  [ "$status" = 0 ] || return 1
  field() { sed -nE "s/^step_to_sink_$1_ms: ([0-9.]+)$/\1/p" "$work/footstep.out"; }
  # The stream runs 80 ms ahead, all told, and a step reaches the sink in
  # about 50 ms: twice that misses the floor.
  figure "a footstep's step to the sink, median" "$(field median)" ms max 90
  figure "the same, the slowest of 30" "$(field max)" ms
}

bench_net() {
  # Wall-clock figures all: how often the persons press sets how many marks
  # go, and a busy machine stretches the lag.
  xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
    bench/net_race.sh "$PWD/build/src/marupeko" "$PWD/build/tools/pack/marupeko-pack" "$PWD/build/game-data" \
    >"$work/net.out" 2>&1 || { cat "$work/net.out" >&2; return 1; }
  field() { sed -nE "s/^$1 ([0-9.]+)$/\1/p" "$work/net.out"; }
  local bytes
  bytes=$(awk -v a="$(field bytes_host)" -v b="$(field bytes_guest)" 'BEGIN { print (a + 0 > b + 0 ? a : b) }')
  # Today about 150 to 250 bytes a side on the short board, pressed at once.
  figure "bytes a side sends in a race after the data" "$bytes" B max 4096
  figure "the follower's lag, median, relay's 30 ms off" "$(field lag_p50_ms)" ms
  # Today about 6 ms: the input goes as soon as it is pressed.
  figure "the follower's lag, 95th percentile" "$(field lag_p95_ms)" ms max 60
  figure "CPU idle at the title over 5 s" "$(field title_cpu_ms)" ms
  # Today 0 to 10 ms each: the wait wakes once a second.
  figure "CPU waiting for a player over 5 s" "$(field wait_cpu_ms)" ms max \
    "$(awk -v t="$(field title_cpu_ms)" 'BEGIN { print t + 50 }')"
}

chosen() {
  [ ${#wanted[@]} -eq 0 ] && return 0
  local w
  for w in "${wanted[@]}"; do [ "$w" = "$1" ] && return 0; done
  return 1
}
while read -r name floors what <&3; do
  [ -n "$name" ] && chosen "$name" || continue
  if [ "$steady" = 1 ] && [ "$floors" != steady ]; then continue; fi
  echo "== $name: $what"
  set +e
  (set -e; "bench_$name")
  status=$?
  set -e
  [ "$status" = 0 ] || echo "$name did not run to its end" | tee -a "$work/missed" >&2
done 3<<<"$benchmarks"

if [ -s "$work/missed" ]; then
  echo "bench: missed: $(paste -sd ';' "$work/missed" | sed 's/;/; /g')"
  exit 1
fi
touch "$work/checked"
checked=$(wc -l <"$work/checked")
echo "bench: every floor met ($checked checked)"
