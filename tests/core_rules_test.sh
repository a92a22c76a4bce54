#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The core's build rules, checked on what the build made:
#   core_rules_test.sh CXX FORCED_HEADER BUILD_DIR CORE_TEST_BINARY LIBRARY...
# 1. Every source file of the core's libraries is compiled with the forced
#    header, and with it reading a clock or the C library's random numbers
#    does not compile, while the same file without them does.
# 2. No core library needs a Qt symbol, and the core's test binary loads no
#    Qt library.
# 3. Every folder of src/ feeds one library, no core file includes the shell
#    or Qt, and no folder includes another in a circle (house_rules_test.py).
set -euo pipefail
cxx=$1 header=$2 build=$3 binary=$4
shift 4
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 1. The forced header on every file of the core.
python3 - "$build/compile_commands.json" "$header" "$@" <<'PY' || fail "a core file is built without the forced header"
import json, os, sys
commands, header, libraries = sys.argv[1], sys.argv[2], sys.argv[3:]
targets = [os.path.basename(lib)[3:-2] for lib in libraries]  # libmarupeko_core.a -> marupeko_core
seen = {t: 0 for t in targets}
for entry in json.load(open(commands)):
    command = entry.get("command") or " ".join(entry.get("arguments", []))
    for t in targets:
        if f"CMakeFiles/{t}.dir/" in command:
            seen[t] += 1
            if f"-include {header}" not in command:
                print("without the forced header:", entry["file"])
                sys.exit(1)
for t, n in seen.items():
    if n == 0:
        print("no file of", t, "in", commands)
        sys.exit(1)
    print(f"{t}: {n} files, each with the forced header")
PY

# The header is compiled once: the snippets below then take a moment each.
cp "$header" "$work/forced.h"
"$cxx" -std=c++20 -x c++-header "$work/forced.h" -o "$work/forced.h.gch" 2>"$work/err" ||
  fail "the core's header does not compile: $(cat "$work/err")"
compiles() {
  "$cxx" -std=c++20 -fsyntax-only -include "$work/forced.h" -x c++ - <<<"$1" 2>"$work/err"
}
compiles 'int f() { return 1; }' ||
  fail "a plain file does not compile with the core's header: $(cat "$work/err")"
for call in 'rand()' 'std::rand()' 'srand(1), 0' 'int(time(nullptr))' 'int(std::time(nullptr))' \
    'int(clock())' 'int(clock_gettime(0, nullptr))' 'int(std::random_device{}())' \
    'int(std::chrono::steady_clock::now().time_since_epoch().count())' \
    'int(std::chrono::system_clock::now().time_since_epoch().count())'; do
  if compiles "int f() { return $call; }"; then fail "$call compiles in the core"; fi
  grep -q poisoned "$work/err" || fail "$call is refused for another reason: $(cat "$work/err")"
done
echo "clocks and the C library's random numbers are compile errors in the core"

# 2. No Qt.
for lib in "$@"; do
  qt=$(nm -C --undefined-only "$lib" |
       grep -E '(^|[^A-Za-z0-9_])(Q[A-Z][A-Za-z0-9]*::|q[A-Z][A-Za-z]+\(|qt_)' || true)
  [ -z "$qt" ] || fail "$(basename "$lib") needs Qt: $qt"
done
echo "the core's libraries need no Qt symbol: $(for l in "$@"; do basename "$l"; done | tr '\n' ' ')"
if ldd "$binary" | grep -i 'libQt'; then fail "$(basename "$binary") loads Qt"; fi
echo "$(basename "$binary") runs without Qt's libraries"

# 3. The house.
python3 "$(dirname "$0")/house_rules_test.py" "$(dirname "$0")/.." "$build" ||
  fail "the house rules of src/ are broken (above)"
