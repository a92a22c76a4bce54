#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up to the title screen drawn, for the game and for an empty Qt window
of the same size, interleaved in one run (under a real X server, e.g.
xvfb-run). Two measures of each: the wall-clock time from the process's start
to its first paint, which is what a player waits, and the CPU time the
process had used by then, which is the work it does. Prints the medians of
both and the game's over the empty window's for each.

With --count, the instructions instead, each program run RUNS times under
callgrind to its first paint (the process whole, its linking included): the
same on a busy machine as on an idle one, where times wander by a tenth.

usage: startup.py [--count] GAME EMPTY_WINDOW DATA_DIR [RUNS]
"""
import os, re, shutil, statistics, subprocess, sys, tempfile, time


def measure(command, cwd, env):
    """(wall ms, CPU ms) to the first paint."""
    start = time.monotonic()
    out = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True, timeout=60).stdout
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[0] == "title-drawn" and fields[2] == "cpu":
            return (float(fields[1]) - start) * 1000.0, float(fields[3]) * 1000.0
    raise RuntimeError(f"{command[0]} reported nothing: {out!r}")


def count(command, cwd, env):
    """Instructions to the first paint, in millions."""
    out_file = os.path.join(cwd, "count.cg")
    run = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}"] + command,
                         cwd=cwd, env=env, capture_output=True, text=True, timeout=600)
    if "title-drawn" not in run.stdout:
        raise RuntimeError(f"{command[0]} reported nothing: {run.stdout!r} {run.stderr[-2000:]!r}")
    with open(out_file) as f:
        summary = re.search(r"^summary: (\d+)$", f.read(), re.M)
    os.remove(out_file)
    return int(summary.group(1)) / 1e6


def main():
    args = sys.argv[1:]
    counting = args[:1] == ["--count"]
    if counting:
        args = args[1:]
    game, empty, data = (os.path.abspath(p) for p in args[:3])
    runs = int(args[3]) if len(args) > 3 else 15
    with tempfile.TemporaryDirectory() as work:
        for name in os.listdir(data):
            shutil.copy(os.path.join(data, name), work)
        # No sound server: the game's footsteps load after its title anyway.
        # No settings kept: the player's own would change what is loaded.
        env = dict(os.environ, MARUPEKO_STARTUP_PROBE="1", XDG_RUNTIME_DIR=work,
                   XDG_CONFIG_HOME=os.path.join(work, "config"),
                   PULSE_SERVER=f"unix:{work}/no-sound-server")
        if counting:
            game_counts, empty_counts = [], []
            for _ in range(runs):
                game_counts.append(count([game], work, env))
                empty_counts.append(count([empty], work, env))
            g, e = statistics.median(game_counts), statistics.median(empty_counts)
            print(f"instructions to the title drawn, median of {runs}, millions: game {g:.1f} "
                  f"({min(game_counts):.1f} to {max(game_counts):.1f}), empty window {e:.1f}, "
                  f"ratio {g / e:.3f}")
            return
        game_runs, empty_runs = [], []
        measure([game], work, env)  # warm the file cache and the font cache first
        measure([empty], work, env)
        for _ in range(runs):  # interleaved, so both see the same machine
            game_runs.append(measure([game], work, env))
            empty_runs.append(measure([empty], work, env))
    for i, what in ((0, "wall-clock"), (1, "CPU")):
        g = statistics.median(r[i] for r in game_runs)
        e = statistics.median(r[i] for r in empty_runs)
        print(f"{what} to the title drawn, median of {runs}: game {g:.1f} ms, "
              f"empty window {e:.1f} ms, ratio {g / e:.3f}")


if __name__ == "__main__":
    main()
