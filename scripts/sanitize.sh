#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the core, data and network tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (in the fuzz build, build-fuzz/, made by clang)
# and runs them: any error stops a test with a report. The default data they
# read is the main build's: build the project first (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-fuzz
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
scripts/fuzz.sh --build data_tests core_tests net_tests
failed=0
for t in data_tests core_tests; do
  echo "$t under the sanitizers:"
  "$build/tests/$t" --gtest_brief=1 || failed=1
done
# The network core's tests of what the other side may send; the races
# played whole over a link run in the main build's tests.
echo "net_tests under the sanitizers:"
"$build/tests/net_tests" --gtest_brief=1 \
  --gtest_filter='Frames.*:Handshake.*:NetRace.An*:NetRace.APress*:NetRace.AStop*:NetRace.Stops*' || failed=1
exit $failed
