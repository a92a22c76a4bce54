#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds with warnings as errors and runs every test:
# the unit and widget tests, a short fuzzing run of every reader and the
# benchmarks (which print their figures; they never fail on speed).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DMARUPEKO_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest_log=build/ctest.log
status=0
(cd build && ctest --output-on-failure -j"$(nproc)" --timeout 300) | tee "$ctest_log" || status=1
fuzz_status=passed
scripts/fuzz.sh "${FUZZ_SECONDS:-20}" || { fuzz_status=failed; status=1; }
# The core and data tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
echo "== core and data tests under the sanitizers"
sanitize_status=passed
scripts/sanitize.sh || { sanitize_status=failed; status=1; }
echo "== benchmarks"
build/bench/decode_bench --benchmark_min_time=0.5 || status=1
build/bench/core_bench --benchmark_min_time=0.5 || status=1
echo "== race timers: thread CPU time of one tick with its repaints (floor: 0.5 ms each)"
build/bench/race_tick_bench --benchmark_min_time=0.3 || status=1
echo "== a three-square walk on the real event loop (floor: within 3% of 2280 ms)"
build/bench/walk_pace || status=1
echo "== marupeko-sim, Release build: 1000 races on one core (floor: under 10 s)"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j"$(nproc)" --target marupeko-sim >/dev/null
sim_start=$(date +%s.%N)
build-release/tools/sim/marupeko-sim --races 1000 --data build/game-data || status=1
awk -v a="$sim_start" -v b="$(date +%s.%N)" 'BEGIN { printf "elapsed: %.2f s\n", b - a }'
xvfb-run -a -s "-screen 0 1024x768x24" \
  python3 bench/startup.py build/src/marupeko build/bench/empty_window build/game-data 25 || status=1
summary=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$ctest_log" | tail -1)
total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
failed=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$summary")
echo "fuzzing: $fuzz_status"
echo "sanitized core and data tests: $sanitize_status"
echo "tests: $((total - failed)) passed, $failed failed"
exit $status
