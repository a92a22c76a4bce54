#!/usr/bin/env bash
# The core's two build rules, checked on what the build made:
#   core_rules_test.sh CXX FORCED_HEADER CORE_TEST_BINARY LIBRARY...
# 1. Inside the core, rand, srand, time and clock do not compile; the same
#    file without them does.
# 2. No core library needs a Qt symbol, and the core's test binary loads no
#    Qt library.
set -euo pipefail
cxx=$1 header=$2 binary=$3
shift 3
fail() { echo "FAIL: $*" >&2; exit 1; }

compiles() {
  "$cxx" -std=c++20 -fsyntax-only -include "$header" -x c++ - <<<"$1" 2>"$work/err"
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

compiles 'int f() { return 1; }' || fail "a plain file does not compile with the core's header: $(cat "$work/err")"
for call in 'rand()' 'std::rand()' 'srand(1), 0' 'int(time(nullptr))' 'int(std::time(nullptr))' 'int(clock())'; do
  if compiles "int f() { return $call; }"; then fail "$call compiles in the core"; fi
  grep -q poisoned "$work/err" || fail "$call is refused for another reason: $(cat "$work/err")"
done
echo "rand, srand, time and clock are compile errors in the core"

for lib in "$@"; do
  qt=$(nm -C --undefined-only "$lib" | grep -E '(^|[^A-Za-z0-9_])(Q[A-Z][A-Za-z0-9]*::|q[A-Z][A-Za-z]+\(|qt_)' || true)
  [ -z "$qt" ] || fail "$(basename "$lib") needs Qt: $qt"
done
echo "the core's libraries need no Qt symbol: $(for l in "$@"; do basename "$l"; done | tr '\n' ' ')"
if ldd "$binary" | grep -i 'libQt'; then fail "$(basename "$binary") loads Qt"; fi
echo "$(basename "$binary") runs without Qt's libraries"
