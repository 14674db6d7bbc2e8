"""The grid of blocks and streets, the buildings on the blocks, the lamps and the street props."""
import math
import random

from .objects import Obj, colour_override


SEED = 20260423


# The grid: NX x NZ blocks of BLOCK metres with streets of STREET metres between them, centred
# on the origin. Block (i, j) spans x around (i - (NX - 1) / 2) * PITCH, the same for z.
NX, NZ = 8, 8
BLOCK, STREET = 56.0, 14.0
PITCH = BLOCK + STREET
HALF = NX * PITCH / 2  # the outer streets' centre lines
# The sea begins east of the quay.
QUAY_X = HALF + 44
# Blocks given to the park (a 2 x 2 square with no streets inside) and to the landmarks.
PARK = {(1, 5), (2, 5), (1, 6), (2, 6)}
ICE_CREAM, GUN_SHOP, SHOWROOM = (5, 2), (2, 1), (5, 5)

FACADES = ["#c9b79c", "#a8b4c0", "#d8d2c4", "#8d99a6", "#b58f74", "#e2c99f", "#9fb39a",
           "#c7a3a0", "#7f8c99", "#e6e1d6", "#a3927f", "#b9c4cc", "#d6b48c", "#8e7f73"]
HOUSES = ["#e8d8b8", "#f0e2c8", "#d9c2a0", "#e3cdb5", "#cfd8c4", "#f2d7c9"]


def centre(i):
    return (i - (NX - 1) / 2) * PITCH


def street(k):
    return (k - NX / 2) * PITCH


PROP_KINDS = ["Crate"] * 4 + ["Barrel"] * 3 + ["Hydrant"] * 2


def props_streets(top):
    """Destructible props on the pavements by the kerb: crates, barrels and hydrants, a few dozen,
    from a generator of their own so the city's draws stay as they are. They stand at the top of
    the scene, not under a group: the physics lets a resting body without a parent sleep, and
    under a parent the props would cost the frame about 50 us more."""
    rng = random.Random(SEED + 14)
    # Two by the free roam start, across the street from it.
    spots = [("Crate", (-30, 8.2), 0), ("Barrel", (-41, 8.0), 0)]
    blocks = [(i, j) for i in range(NX) for j in range(NZ)
              if (i, j) not in PARK and (i, j) not in (ICE_CREAM, GUN_SHOP, SHOWROOM)]
    edge = BLOCK / 2 - 1.0
    while len(spots) < 36:
        i, j = rng.choice(blocks)
        side = rng.randrange(4)
        along = rng.uniform(-22, 22)
        x0, z0 = (i - (NX - 1) / 2) * PITCH, (j - (NZ - 1) / 2) * PITCH
        at = [(x0 + along, z0 - edge), (x0 + edge, z0 + along), (x0 + along, z0 + edge),
              (x0 - edge, z0 + along)][side]
        if any(abs(at[0] - s[1][0]) < 3 and abs(at[1] - s[1][1]) < 3 for s in spots):
            continue
        spots.append((rng.choice(PROP_KINDS), at, rng.randrange(0, 360, 15)))
    count = {}
    for kind, (x, z), yaw in spots:
        count[kind] = count.get(kind, 0) + 1
        top.append(Obj("%s %d" % (kind, count[kind]), kind, position=(x, 0.2, z),
                       rotation=(0, yaw, 0) if yaw else None))


def block_buildings(rng, blk, i, j):
    """Buildings on one block's pavement: a few lots, taller towards the middle of the city."""
    x0, z0 = centre(i), centre(j)
    inner = BLOCK - 6  # the lots, inside a 3 m pavement
    dist = max(abs(i - (NX - 1) / 2), abs(j - (NZ - 1) / 2))  # 0.5 in the middle, 3.5 at the edge
    low_rise = dist >= 3 and rng.random() < 0.6
    cols = rng.choice([2, 2, 3]) if not low_rise else 3
    rows = rng.choice([2, 3]) if not low_rise else 3
    lot_w, lot_d = inner / cols, inner / rows
    n = 0
    for a in range(cols):
        for b in range(rows):
            # Low-rise blocks keep their middle free: a yard.
            if low_rise and a == 1 and b == 1:
                continue
            n += 1
            cx = x0 - inner / 2 + lot_w * (a + 0.5)
            cz = z0 - inner / 2 + lot_d * (b + 0.5)
            w = lot_w - rng.uniform(2.0, 4.5)
            d = lot_d - rng.uniform(2.0, 4.5)
            name = "Building %d" % n
            if low_rise:
                h = rng.uniform(5, 9)
                blk.add(Obj(name, "House", position=(cx, 0.2, cz), scale=(w, h, d),
                            overrides=colour_override("Body", rng.choice(HOUSES))))
                continue
            top = 90 - dist * 20
            h = rng.uniform(10, max(14, top))
            template = "Tower" if h > 48 else "Building"
            blk.add(Obj(name, template, position=(cx, 0.2, cz), scale=(w, h, d),
                        overrides=colour_override("Body", rng.choice(FACADES))))


def lamps(blk, i, j):
    x0, z0 = centre(i), centre(j)
    e = BLOCK / 2 - 1.2
    for k, (sx, sz) in enumerate([(-1, -1), (1, -1), (1, 1), (-1, 1)]):
        blk.add(Obj("Lamp %d" % (k + 1), "StreetLamp", position=(x0 + sx * e, 0.2, z0 + sz * e)))


def set_size(size):
    """Grows the grid to about `size` times the area: its side by the square root, in blocks."""
    global NX, NZ, HALF, QUAY_X
    NX = NZ = int(round(8 * math.sqrt(size)))
    HALF = NX * PITCH / 2
    QUAY_X = HALF + 44
