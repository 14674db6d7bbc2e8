#!/usr/bin/env python3
"""Writes the city scene, scenes/GamePlayLowPolyNew.json, from the templates in scenes/templates.

The city is a grid of blocks between streets: pavements with buildings of varied heights and
colours, crossings and lamps at the crossroads, a park, the docks on the sea to the east, a stunt
ground to the south, the landmarks the missions use, and named empty spots that later content
fills (cars, the tank, the helicopter and its landing places, spawn points). On top of the streets:
the level's manager and its canvas of panels, the mode set-up and its four mode roots, the twelve
story missions and five stunt courses, the menu's fighters, and the ambient props (the sun,
spinning signs, riders on the park path). The layout is drawn from a fixed seed, so every run
writes the same file. The generator is the package scripts/city, a module a job; the story levels,
the stunt courses, the shops' stock and the hunt's spawns are its data files, scripts/city/data
(docs/city-design.md). A broken data file stops it with exit code 2 and the file, record and
field named.

    scripts/citygen.py            write the scene
    scripts/citygen.py --check    exit 1 when the committed scene differs from what it writes
    scripts/citygen.py --size 4 --out /tmp/city4.json
                                  a city of about 4 times the area (2: about twice), for the
                                  benchmarks; the committed scene is size 1
"""
import argparse
import os
import sys

from city.design import DataError
from city.layout import set_size
from city.objects import OUT


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true",
                    help="compare with the committed scene instead of writing it")
    ap.add_argument("--out", default=OUT, help="the file to write or compare (default: %(default)s)")
    ap.add_argument("--size", type=float, default=1,
                    help="the city's area as a multiple of the game's (1, 2, 4; default 1)")
    args = ap.parse_args()
    try:
        # The design's data files are read as the generator's modules load.
        from city.scene import text
    except DataError as e:
        print("citygen: %s" % e, file=sys.stderr)
        return 2
    if not 1 <= args.size <= 16:
        print("citygen: --size must be between 1 and 16", file=sys.stderr)
        return 2
    if args.size != 1:
        if os.path.abspath(args.out) == os.path.abspath(OUT):
            print("citygen: a city of another size goes elsewhere (--out)", file=sys.stderr)
            return 2
        set_size(args.size)
    new = text()
    if args.check:
        try:
            with open(args.out, encoding="utf-8") as f:
                old = f.read()
        except OSError as e:
            print("citygen: cannot read %s: %s" % (args.out, e), file=sys.stderr)
            return 1
        if old != new:
            print("citygen: %s is not what scripts/citygen.py writes: run it and commit the result"
                  % os.path.normpath(args.out), file=sys.stderr)
            return 1
        return 0
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(new)
    return 0


if __name__ == "__main__":
    sys.exit(main())
