#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The README's layout table names every folder of the tree that holds
the project's files (src/ two levels down, tools/ one), and only folders that are
there."""
import pathlib
import re
import subprocess
import sys

root = pathlib.Path(sys.argv[1])
readme = (root / "README.md").read_text(encoding="utf-8")
layout = readme.split("## Layout", 1)[1]
listed = {m.group(1) for m in re.finditer(r"^    (\S+)\s", layout, re.MULTILINE)}

try:
    tracked = subprocess.run(["git", "-C", str(root), "ls-files"], capture_output=True,
                             text=True, check=True).stdout.split()
except (OSError, subprocess.CalledProcessError):
    # Not a git checkout (an unpacked source archive): every file but the
    # build folders'.
    tracked = [str(p.relative_to(root)) for p in root.rglob("*")
               if p.is_file() and not p.relative_to(root).parts[0].startswith("build")]
folders = set()
for path in tracked:
    parts = path.split("/")
    depth = {"src": 3, "tools": 2}.get(parts[0], 1)
    if len(parts) > depth:
        folders.add("/".join(parts[:depth]))

problems = [f"{f}: in the tree, not in the README's layout" for f in sorted(folders - listed)]
problems += [f"{f}: in the README's layout, not in the tree" for f in sorted(listed - folders)]
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
