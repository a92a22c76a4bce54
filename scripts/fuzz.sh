#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the readers' fuzzers (clang, ASan, UBSan), seeds them with files made
# by the project's writers and with the default data, replays each target's
# corpus (the seeds and what earlier runs kept), then fuzzes every target at
# once for a while. The default data and its unpacked text come from the main
# build (scripts/build.sh). The same build makes the core and data tests that
# scripts/sanitize.sh runs.
#   scripts/fuzz.sh [SECONDS]           (default 60; the test command runs 10)
#   scripts/fuzz.sh --build [TARGET...] only builds (everything, or those targets)
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=0
if [ "${1:-}" = --build ]; then build_only=1; shift; fi
seconds=60
[ "$build_only" = 1 ] || seconds=${1:-60}
build=build-fuzz
data=build/game-data
pack=build/tools/pack/marupeko-pack
if [ ! -x "$pack" ] || [ ! -f "$data/map.ybd" ]; then
  echo "fuzz.sh: build the project first (scripts/build.sh): it seeds from $data" >&2
  exit 1
fi
# Optimised a little, with line tables for the reports: what libFuzzer asks
# for, and the quickest to build. ccache, when there, keeps a second build short.
launcher=$(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache || true)
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DMARUPEKO_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
  -DMARUPEKO_DATA_FROM="$PWD/$data" $launcher >/dev/null
# Quiet, but a failed build shows why.
only=()
[ "$build_only" = 0 ] || [ $# -eq 0 ] || only=(--target "$@")
if ! cmake --build "$build" -j"$(nproc)" "${only[@]}" >"$build/build.log" 2>&1; then
  grep -E -A4 'error|FAILED' "$build/build.log" | head -60 >&2
  echo "fuzz.sh: the build failed; all of it is in $build/build.log" >&2
  exit 1
fi
[ "$build_only" = 0 ] || exit 0
corpus=$build/corpus
targets=(archive board character bmp replay journal replay_race wav character_json manifest board_tsv
  frames handshake)
for target in "${targets[@]}"; do mkdir -p "$corpus/$target"; done
"$build/fuzz/make_fuzz_seeds" "$corpus/archive" "$corpus/board" "$corpus/character" "$corpus/bmp" \
  "$corpus/replay"
cp "$corpus/replay/race.mprp" "$corpus/replay_race/"  # the race fuzzer starts from the seed race
mv "$corpus/replay/race.mprj" "$corpus/journal/"
mv "$corpus/replay/handshake.frames" "$corpus/handshake/"
cp "$corpus/handshake/handshake.frames" "$corpus/frames/"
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
options=(-max_len=120000 -rss_limit_mb=2048 -timeout=10 -print_final_stats=0)

# run TARGET LOG LIBFUZZER_ARGS...: one target over its corpus; on a failure
# prints the end of its log (with the crash input's name).
run() {
  local target=$1 log=$2
  shift 2
  if "$build/fuzz/fuzz_$target" "$corpus/$target" "${options[@]}" "$@" >"$log" 2>&1; then return 0; fi
  echo "fuzz_$target FAILED; the log and crash input:" >&2
  tail -40 "$log" >&2
  return 1
}

failed=0
for target in "${targets[@]}"; do
  run "$target" "$build/replay_$target.log" -runs=0 || failed=1
  echo "fuzz_$target: $(find "$corpus/$target" -type f | wc -l) corpus files replayed"
done
[ "$failed" = 0 ] || exit 1

echo "fuzzing ${targets[*]} side by side for ${seconds}s"
pids=()
for target in "${targets[@]}"; do
  run "$target" "$build/fuzz_$target.log" -max_total_time="$seconds" & pids+=($!)
done
for i in "${!targets[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz_${targets[$i]}: $(grep -E '^#[0-9]+\s+DONE' "$build/fuzz_${targets[$i]}.log" | tail -1)"
  else
    failed=1
  fi
done
exit $failed
