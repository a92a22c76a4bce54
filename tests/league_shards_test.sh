#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A small league split into three shards run through GNU parallel, as on a
# cluster, and merged: the same table and the same picture, byte for byte,
# as the league played whole on this machine.
#   league_shards_test.sh MARUPEKO_SIM MARUPEKO_PACK GAME_DATA_DIR
set -euo pipefail
sim=$1 pack=$2 data=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A third character with a reel slow enough for a person to aim.
"$pack" new slow --name ゆっくり >/dev/null
sed -Ei 's/"spinInterval": [0-9]+/"spinInterval": 600/; s/"spinStep": [0-9]+/"spinStep": 30/' \
  slow/character.json
"$pack" pack slow slow.ycd >/dev/null
"$pack" check slow.ycd | grep -q 'slow enough to aim' || fail "check does not note the slow reel"

league=(league "$data/sapolu.ycd" "$data/kirande.ycd" slow.ycd --data "$data" --races 120
  --seed 9 --person)
"$sim" "${league[@]}" --jobs 2 --report whole.png >whole.txt 2>/dev/null
parallel --will-cite --halt now,fail=1 "$sim" "${league[@]}" --jobs 1 --shard {}/3 \
  --result part{}.result ::: 1 2 3 >/dev/null 2>&1 || fail "a shard failed"
"$sim" merge part1.result part2.result part3.result --report merged.png >merged.txt

grep -q '^races: 720 of 720 ' whole.txt || fail "the whole league did not play every race"
cmp whole.txt merged.txt || fail "the merged table differs: $(diff whole.txt merged.txt)"
cmp whole.png merged.png || fail "the merged picture differs"
# Two shards are not the league: merged, they say so.
"$sim" merge part1.result part3.result >some.txt
grep -q '^incomplete' some.txt || fail "a merge of two shards of three is not called incomplete"
echo "three shards through parallel give the whole league's table and picture"
