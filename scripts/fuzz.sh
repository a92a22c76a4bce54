#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the readers' fuzzers (clang, ASan, UBSan), seeds them with files made
# by the project's writers and with the default data, and runs each for a
# while, as many at once as there are cores. The default data and its
# unpacked text come from the main build (scripts/build.sh).
#   scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=build-fuzz
data=build/game-data
pack=build/tools/pack/marupeko-pack
if [ ! -x "$pack" ] || [ ! -f "$data/map.ybd" ]; then
  echo "fuzz.sh: build the project first (scripts/build.sh): it seeds from $data" >&2
  exit 1
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DMARUPEKO_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
corpus=$build/corpus
targets="archive board character bmp replay wav character_json manifest board_tsv"
for t in $targets; do mkdir -p "$corpus/$t"; done
"$build/fuzz/make_fuzz_seeds" "$corpus/archive" "$corpus/board" "$corpus/character" "$corpus/bmp" \
  "$corpus/replay"
cp "$corpus/bmp/step.wav" "$data"/effect0*.wav "$corpus/wav/"
cp assets/characters/*.json "$corpus/character_json/"
cp assets/board/board.tsv "$corpus/board_tsv/"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
for f in sapolu.ycd haikei.ymd; do
  "$pack" unpack "$data/$f" "$unpacked/$f"
  cp "$unpacked/$f/manifest.json" "$corpus/manifest/${f%.*}.json"
done
"$pack" unpack "$data/map.ybd" "$unpacked/map"
cp "$unpacked/map/board.tsv" "$corpus/board_tsv/map.tsv"

run() {
  local target=$1
  if ! "$build/fuzz/fuzz_$target" "$corpus/$target" -max_total_time="$seconds" -max_len=120000 \
      -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 >"$build/fuzz_$target.log" 2>&1; then
    echo "fuzz_$target FAILED; the log and crash input:" >&2
    tail -40 "$build/fuzz_$target.log" >&2
    return 1
  fi
  echo "fuzz_$target (${seconds}s): $(grep -E '^(#[0-9]+\s+DONE|Done)' "$build/fuzz_$target.log" | tail -1)"
}
export -f run
export build corpus seconds
failed=0
printf '%s\n' $targets | xargs -P "$(nproc)" -I{} bash -c 'run {}' || failed=1
exit $failed
