#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds with warnings as errors and runs every test:
# the unit, widget and real-window tests, the core and data tests again under
# the sanitizers, then each reader's fuzzer over its corpus and for a few
# seconds more. The benchmarks are scripts/bench.sh's.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Each step's wall time from here (the packages installed), printed at the end.
SECONDS=0
times=()
mark=0
step_done() { times+=("$1 $((SECONDS - mark))s"); mark=$SECONDS; }
scripts/build.sh -DMARUPEKO_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARUPEKO_BENCH=OFF
step_done build
ctest_log=build/ctest.log
status=0
# Meanwhile, at the lowest priority, clang builds the fuzzers and the core
# and data tests with AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs those tests: the real-window tests mostly wait on the game's clock,
# and these take only what they leave.
side_log=build/side-builds.log sanitize_log=build/sanitized-tests.log
(nice -n 19 scripts/fuzz.sh --build >"$side_log" 2>&1 || exit 2
 nice -n 19 scripts/sanitize.sh >"$sanitize_log" 2>&1) &
side=$!
# Twice as many tests as cores at once: most of the real-window tests' time
# is the game's own clock, not the processor.
(cd build && ctest --output-on-failure -j"$(($(nproc) * 2))" --timeout 300) | tee "$ctest_log" || status=1
step_done ctest
sanitize_status=passed side_status=0
wait "$side" || side_status=$?
if [ "$side_status" = 2 ]; then
  echo "building the fuzzers and the sanitized tests failed:"
  cat "$side_log"
  sanitize_status="not built"
  status=1
else
  echo "== core, data and network tests under the sanitizers"
  cat "$sanitize_log"
  [ "$side_status" = 0 ] || { sanitize_status=failed; status=1; }
fi
step_done "the rest of the fuzz build and the sanitized tests"
fuzz_status=passed
scripts/fuzz.sh "${FUZZ_SECONDS:-10}" || { fuzz_status=failed; status=1; }
step_done fuzzing
summary=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$ctest_log" | tail -1)
total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
failed=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$summary")
echo "fuzzing: $fuzz_status"
echo "sanitized core, data and network tests: $sanitize_status"
echo "tests: $((total - failed)) passed, $failed failed"
echo "wall time: ${times[*]/%/,} whole ${SECONDS}s"
exit $status
