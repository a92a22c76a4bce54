#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every file of the project whose kind has comments names its licence in an
SPDX line near its top, with a licence LICENSE holds. Files of kinds without
comments (JSON, the board table, pictures, the Debian changelog) go by
LICENSE alone."""
import pathlib
import re
import subprocess
import sys

root = pathlib.Path(sys.argv[1])
LICENCES = {"GPL-3.0-or-later", "CC-BY-SA-4.0", "CC0-1.0"}
COMMENTED_SUFFIXES = (".cpp", ".h", ".sh", ".py", ".md", ".xml", ".xml.in", ".desktop.in")
COMMENTED_NAMES = {"CMakeLists.txt", ".gitignore", ".clang-format", ".ci/run"}

try:
    tracked = subprocess.run(["git", "-C", str(root), "ls-files"], capture_output=True,
                             text=True, check=True).stdout.split()
except (OSError, subprocess.CalledProcessError):
    # Not a git checkout (an unpacked source archive): every file but the
    # build folders'.
    tracked = [str(p.relative_to(root)) for p in root.rglob("*")
               if p.is_file() and not p.relative_to(root).parts[0].startswith("build")]

problems = []
for path in sorted(tracked):
    name = path.split("/")[-1]
    if not (path.endswith(COMMENTED_SUFFIXES) or name in COMMENTED_NAMES or path in COMMENTED_NAMES):
        continue
    head = (root / path).read_text(encoding="utf-8", errors="replace").split("\n")[:4]
    found = [m.group(1) for line in head
             if (m := re.search(r"SPDX-License-Identifier: ([A-Za-z0-9.+-]+)", line))]
    if not found:
        problems.append(f"{path}: no SPDX-License-Identifier line in its first four lines")
    elif found[0] not in LICENCES:
        problems.append(f"{path}: licence {found[0]} is none of LICENSE's")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
