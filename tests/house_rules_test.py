#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The house rules of src/, checked on the tree and on what CMake made of it:
  house_rules_test.py SOURCE_DIR BUILD_DIR
1. Every folder under src/ feeds exactly one library (or program), and every
   source file in it is compiled by that one.
2. No file under src/core/ includes a file of src/shell/ or a Qt header.
3. No folder includes another that, by any path, includes it back."""
import pathlib
import re
import sys
from collections import defaultdict

source, build = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
src = source / "src"
problems = []

# 1. One folder, one library.
feeds = defaultdict(set)
compiled = defaultdict(set)
for line in (build / "src_targets.tsv").read_text(encoding="utf-8").splitlines():
    target, path = line.split("\t")
    feeds[str(pathlib.PurePosixPath(path).parent)].add(target)
    compiled[path].add(target)
for folder, targets in sorted(feeds.items()):
    if len(targets) > 1:
        problems.append(f"src/{folder} feeds {len(targets)} targets: {', '.join(sorted(targets))}")
for path in sorted(src.rglob("*.cpp")):
    rel = str(path.relative_to(src))
    if rel not in compiled:
        problems.append(f"src/{rel}: compiled by no target")

# 2 and 3, from the includes of every file.
local = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
system = re.compile(r'^\s*#\s*include\s*<([^>]+)>', re.MULTILINE)
qt_header = re.compile(r"^(Q[A-Za-z0-9]*|Qt[A-Za-z0-9]*/.*|q[a-z0-9_]+\.h)$")
folders = {str(p.relative_to(src)) for p in src.rglob("*") if p.is_dir()}
edges = defaultdict(set)  # folder -> the folders its files include
for path in sorted(p for p in src.rglob("*") if p.suffix in (".h", ".cpp")):
    rel = path.relative_to(src)
    folder = str(rel.parent)
    text = path.read_text(encoding="utf-8")
    in_core = rel.parts[0] == "core"
    for included in local.findall(text):
        target_folder = str(pathlib.PurePosixPath(included).parent)
        if target_folder in folders and target_folder != folder:
            edges[folder].add(target_folder)
        if in_core and included.startswith("shell/"):
            problems.append(f"src/{rel}: a core file includes the shell's {included}")
    if in_core:
        for included in system.findall(text):
            if qt_header.match(included):
                problems.append(f"src/{rel}: a core file includes Qt's <{included}>")


def reaches(start, goal):
    seen, todo = set(), [start]
    while todo:
        folder = todo.pop()
        for nxt in edges.get(folder, ()):
            if nxt == goal:
                return True
            if nxt not in seen:
                seen.add(nxt)
                todo.append(nxt)
    return False


circles = sorted({tuple(sorted((a, b))) for a in list(edges) for b in edges[a] if reaches(b, a)})
for a, b in circles:
    problems.append(f"src/{a} and src/{b} include each other (directly or through others)")

for p in problems:
    print(p)
if not problems:
    print(f"{len(feeds)} folders, each feeding one target; the core includes neither the shell nor Qt; "
          f"no folder includes another in a circle")
sys.exit(1 if problems else 0)
