#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the core and data tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs them: any error stops
# a test with a report. Only those two test programs are built, so that the
# step stays short; the default data they read is the main build's when it
# has made it (scripts/test.sh builds that first).
#   scripts/sanitize.sh           builds and runs them
#   scripts/sanitize.sh --build   only builds them
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=0
if [ "${1:-}" = --build ]; then build_only=1; fi
build=build-asan
# libdbus keeps a little memory until exit, in the data maker's Qt start-up.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Unoptimised, with line tables only: the quickest to build, and the tests
# take seconds all the same. ccache, when there, keeps a second run short.
launcher=$(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache || true)
data=
if [ -f build/game-data/map.ybd ]; then data=$PWD/build/game-data; fi
cmake -S . -B "$build" -G Ninja -DMARUPEKO_SANITIZE=ON -DMARUPEKO_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DMARUPEKO_DATA_FROM="$data" \
  $launcher >/dev/null
cmake --build "$build" -j"$(nproc)" --target data_tests core_tests >/dev/null
[ "$build_only" = 0 ] || exit 0
failed=0
for t in data_tests core_tests; do
  echo "$t under the sanitizers:"
  "$build/tests/$t" --gtest_brief=1 || failed=1
done
exit $failed
