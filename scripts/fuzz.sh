#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the readers' fuzzers (clang, ASan, UBSan), seeds them with files made
# by the project's writers and runs each for a while.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DMARUPEKO_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
corpus=$build/corpus
mkdir -p "$corpus"/{archive,board,character,bmp,replay}
"$build/fuzz/make_fuzz_seeds" "$corpus/archive" "$corpus/board" "$corpus/character" "$corpus/bmp" \
  "$corpus/replay"
failed=0
for target in archive board character bmp replay; do
  echo "fuzz_$target: ${seconds}s"
  if ! "$build/fuzz/fuzz_$target" "$corpus/$target" -max_total_time="$seconds" -max_len=120000 \
      -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 >"$build/fuzz_$target.log" 2>&1; then
    echo "fuzz_$target FAILED; the log and crash input:" >&2
    tail -40 "$build/fuzz_$target.log" >&2
    failed=1
  else
    grep -E '^(#[0-9]+\s+DONE|Done)' "$build/fuzz_$target.log" | tail -1 || true
  fi
done
exit $failed
