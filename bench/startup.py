#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Time from process start to the title screen drawn, for the game and for an
empty Qt window of the same size, in one run (under a real X server, e.g.
xvfb-run). Prints the medians and their ratio; the target is 1.3 at most.

usage: startup.py GAME EMPTY_WINDOW DATA_DIR [RUNS]
"""
import os, shutil, statistics, subprocess, sys, tempfile, time


def measure(command, cwd, env):
    start = time.monotonic()
    out = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True, timeout=60).stdout
    for line in out.splitlines():
        if line.startswith("title-drawn "):
            return (float(line.split()[1]) - start) * 1000.0
    raise RuntimeError(f"{command[0]} reported nothing: {out!r}")


def main():
    game, empty, data = (os.path.abspath(p) for p in sys.argv[1:4])
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 15
    with tempfile.TemporaryDirectory() as work:
        for name in os.listdir(data):
            shutil.copy(os.path.join(data, name), work)
        env = dict(os.environ, MARUPEKO_STARTUP_PROBE="1", XDG_RUNTIME_DIR=work)
        game_ms, empty_ms = [], []
        measure([game], work, env)  # warm the file cache and the font cache first
        measure([empty], work, env)
        for _ in range(runs):  # interleaved, so both see the same machine
            game_ms.append(measure([game], work, env))
            empty_ms.append(measure([empty], work, env))
    g, e = statistics.median(game_ms), statistics.median(empty_ms)
    print(f"start-up to title drawn, median of {runs}: game {g:.1f} ms, empty window {e:.1f} ms, "
          f"ratio {g / e:.2f} (target 1.30 at most)")


if __name__ == "__main__":
    main()
