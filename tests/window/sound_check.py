#!/usr/bin/env python3
"""Checks what a game played through SDL's disk audio driver: the raw output (32-bit float, mono,
44100 Hz, as the game opens its device) and the game's trace of the sounds it started
(VYK_SOUND_TRACE: "clip NAME SAMPLE LOUDEST" or "play NAME SAMPLE LOUDEST" a line, LOUDEST being
the sound's loudest share of the mix). Every sound asked for must have been started and have been
heard in the mix (a share of at least 0.005: not muted, not silenced by the listener), the output
must not be silent and never leaves -1..1.

    sound_check.py [--peak-below P] OUT.raw TRACE.txt KIND:NAME[/RISE]...

With --peak-below the output's peak must stay under P (a mix played at a lower volume). With RISE the output itself must show the sound: the tenth of a second after one of its starts
at least RISE times as loud as the tenth before (for sounds that stand out of the mix)."""
import array
import math
import sys

RATE = 44100


def rms(samples, start, end):
    start, end = max(0, start), min(len(samples), end)
    if end <= start:
        return 0.0
    return math.sqrt(sum(x * x for x in samples[start:end]) / (end - start))


def main(argv):
    argv = list(argv)
    peak_below = None
    if len(argv) > 2 and argv[1] == "--peak-below":
        peak_below = float(argv[2])
        del argv[1:3]
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    out = array.array("f")
    with open(argv[1], "rb") as f:
        out.frombytes(f.read())
    starts = {}
    with open(argv[2]) as f:
        for line in f:
            kind, name, at, loudest = line.split()
            starts.setdefault(kind + ":" + name, []).append((int(at), float(loudest)))
    failed = []
    peak = max((abs(x) for x in out), default=0)
    if peak > 1.0:
        failed.append("the output leaves -1..1 (peak %.3f)" % peak)
    if peak_below is not None and peak >= peak_below:
        failed.append("the output's peak %.3f is not below %.3f" % (peak, peak_below))
    if rms(out, 0, len(out)) < 0.005:
        failed.append("the output is silent")
    told = []
    for want in argv[3:]:
        name, _, rise = want.partition("/")
        if name not in starts:
            failed.append("%s was never started" % name)
            continue
        heard = max(loudest for _, loudest in starts[name])
        if heard < 0.005:
            failed.append("%s was started %d times but never heard in the mix (%.4f)" %
                          (name, len(starts[name]), heard))
            continue
        if rise:
            best = 0.0
            for at, _ in starts[name]:
                after = rms(out, at, at + RATE // 10)
                before = rms(out, at - RATE // 10, at)
                if after > 0.002 and after >= before * float(rise):
                    best = max(best, after / max(before, 1e-6))
            if best == 0:
                failed.append("%s does not stand out of the output where it starts" % name)
                continue
        told.append("%s %.3f" % (name, heard))
    if failed:
        for f in failed:
            print(f)
        return 1
    print("ok (%.1f s, peak %.2f; %s)" % (len(out) / RATE, peak, ", ".join(told)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
