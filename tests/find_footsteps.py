#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Finds the footsteps in a recording of the game's sound and tells which
footstep sound each one is.

    find_footsteps.py RECORDING.raw RATE SOUND1.wav SOUND2.wav [EXPECT]

RECORDING is mono signed 16-bit little-endian at RATE, the rate of both
footstep files. Each sound in it is matched against both files by normalised
cross-correlation: the better match names it, and the recorded sound must
carry the file's whole energy (a footstep cut short carries less) and sound
no longer than the file (a footstep with a gap in it sounds longer). Prints one
line a footstep. With EXPECT (e.g. "1,2,1,2@2.2,2.2,1.4~0.15") it also checks
the order of the sounds and the gaps between their onsets, and exits 1 with
the reason if they differ.
"""
import array
import math
import operator
import sys
import wave

FRAME_S = 0.002     # envelope resolution
LOUD = 0.02         # of full scale: anything quieter is silence
GAP_S = 0.25        # silence that separates two sounds
SEARCH_S = 0.015    # how far around the first loud frame the match is sought
MIN_MATCH = 0.8     # normalised correlation with the sound it is taken for
MIN_ENERGY = 0.8    # share of the file's energy a whole footstep carries
MAX_STRETCH_S = 0.03  # how much longer than in its file a footstep may sound


def read_wav(path, rate):
    with wave.open(path, "rb") as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2 or w.getframerate() != rate:
            sys.exit(f"{path}: not mono 16-bit at {rate} Hz")
        samples = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder != "little":
        samples.byteswap()
    return samples.tolist()


def read_raw(path):
    samples = array.array("h")
    with open(path, "rb") as f:
        data = f.read()
    samples.frombytes(data[: len(data) // 2 * 2])
    if sys.byteorder != "little":
        samples.byteswap()
    return samples.tolist()


def dot(a, b):
    return sum(map(operator.mul, a, b))


def sounds(samples, rate):
    """(first, last) sample of each stretch of sound, in order."""
    frame = max(1, int(rate * FRAME_S))
    loud = LOUD * 32768
    found, start, quiet = [], None, 0
    for i in range(0, len(samples), frame):
        chunk = samples[i : i + frame]
        if max(chunk) > loud or -min(chunk) > loud:
            if start is None:
                start = i
            last, quiet = i + len(chunk), 0
        elif start is not None:
            quiet += len(chunk)
            if quiet >= GAP_S * rate:
                found.append((start, last))
                start = None
    if start is not None:
        found.append((start, last))
    return found


def best_match(samples, first, template, rate):
    """(correlation, offset) of the template's best fit near `first`."""
    energy = dot(template, template)
    reach = int(SEARCH_S * rate)
    best = (-1.0, first)
    for offset in range(max(0, first - reach), first + reach + 1):
        piece = samples[offset : offset + len(template)]
        if len(piece) < len(template):
            break
        piece_energy = dot(piece, piece)
        if piece_energy == 0:
            continue
        c = dot(piece, template) / math.sqrt(energy * piece_energy)
        if c > best[0]:
            best = (c, offset)
    return best


def main():
    if len(sys.argv) not in (5, 6):
        sys.exit(__doc__)
    rate = int(sys.argv[2])
    recording = read_raw(sys.argv[1])
    templates = [read_wav(p, rate) for p in sys.argv[3:5]]
    # How long each file sounds, measured as the recording is.
    lengths = [sum(b - a for a, b in sounds(t + [0] * int(GAP_S * rate), rate))
               for t in templates]
    steps, problems = [], []  # steps: (onset in seconds, sound number)
    for first, last in sounds(recording, rate):
        matches = [best_match(recording, first, t, rate) for t in templates]
        which = max(range(2), key=lambda k: matches[k][0])
        corr, offset = matches[which]
        t = templates[which]
        piece = recording[offset : offset + len(t)]
        share = dot(piece, piece) / dot(t, t)
        print(f"{offset / rate:8.3f} s  sound {which + 1}  match {corr:.3f} "
              f"(other {matches[1 - which][0]:.3f})  energy {share:.2f}  "
              f"heard {(last - first) / rate * 1000:.0f} ms")
        if corr < MIN_MATCH:
            problems.append(f"a sound at {first / rate:.3f} s is neither footstep "
                            f"(best match {corr:.3f})")
        elif share < MIN_ENERGY:
            problems.append(f"the footstep at {offset / rate:.3f} s is cut short or faint "
                            f"({share:.2f} of its energy)")
        elif last - first > lengths[which] + MAX_STRETCH_S * rate:
            problems.append(f"the footstep at {offset / rate:.3f} s has a gap: it sounds "
                            f"{(last - first) / rate * 1000:.0f} ms, its file "
                            f"{lengths[which] / rate * 1000:.0f} ms")
        steps.append((offset / rate, which + 1))
    if problems:
        sys.exit("\n".join(problems))
    if len(sys.argv) == 6:
        order, rest = sys.argv[5].split("@")
        gaps, tolerance = rest.split("~")
        order = [int(x) for x in order.split(",")]
        gaps = [float(x) for x in gaps.split(",")]
        tolerance = float(tolerance)
        heard = [w for _, w in steps]
        if heard != order:
            sys.exit(f"footsteps heard in the order {heard}, expected {order}")
        for k, want in enumerate(gaps):
            gap = steps[k + 1][0] - steps[k][0]
            if abs(gap - want) > tolerance:
                sys.exit(f"footsteps {k + 1} and {k + 2} are {gap:.3f} s apart, "
                         f"expected {want} s within {tolerance} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
