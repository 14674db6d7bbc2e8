"""The whole city in the order of the scene file, and its text."""
import json
import math
import random

from . import layout
from .objects import Obj, box_collider, colour_override, comp, ref, shape
from .layout import (BLOCK, FACADES, GUN_SHOP, ICE_CREAM, PARK, SEED, SHOWROOM, STREET,
    block_buildings, centre, lamps, props_streets, street)
from .shops import CARS_FOR_SALE, sale_car, showroom, street_car
from .hud import hud_overview_off, tank_turret
from .story import (LEVELS, STUNT_COURSES, hunt_city, hunt_spawns, level_play, story_level,
    stunt_level)


# The street corners drawn for the story levels in the city's own stream of draws.
CITY_CORNERS = 12


def build(rng):
    NX, NZ, HALF, QUAY_X = layout.NX, layout.NZ, layout.HALF, layout.QUAY_X  # as set_size left them
    top = []
    top.append(Obj("Main Camera", tag="MainCamera", position=(0, 470, -430), rotation=(50, 0, 0),
                   components=['{"type": "Camera", "backgroundColor": "#8fb8de", '
                               '"farClipPlane": 2500}']))
    top.append(Obj("Sun", rotation=(50, -30, 0), components=['{"type": "Light", "intensity": 1.1}', comp("Sun")]))

    # The land ends at the quay; a plane 10 x 10 scaled, with a solid slab under it.
    west, south, north = -HALF - 260, -HALF - 300, HALF + 200
    gx, gz = (west + QUAY_X) / 2, (south + north) / 2
    top.append(Obj("Ground", position=(gx, 0, gz),
                   scale=((QUAY_X - west) / 10, 1, (north - south) / 10),
                   components=[shape("Plane", "#5d7a45"),
                               box_collider(center=(0, -0.5, 0), size=(10, 1, 10))]))

    # Streets between the crossroads, and the crossroads themselves.
    road = Obj("Road")
    top.append(road)
    skip_x = {(k, j) for k in range(NX + 1) for j in range(NZ)
              if (k - 1, j) in PARK and (k, j) in PARK}
    skip_z = {(i, k) for i in range(NX) for k in range(NZ + 1)
              if (i, k - 1) in PARK and (i, k) in PARK}
    for k in range(NX + 1):
        for j in range(NZ):
            if (k, j) in skip_x:
                continue
            road.add(Obj("Avenue %d-%d" % (k, j), "Road", position=(street(k), 0, centre(j)),
                         scale=(STREET, 1, BLOCK)))
    for k in range(NZ + 1):
        for i in range(NX):
            if (i, k) in skip_z:
                continue
            road.add(Obj("Street %d-%d" % (k, i), "Road", position=(centre(i), 0, street(k)),
                         rotation=(0, 90, 0), scale=(STREET, 1, BLOCK)))
    def in_park(a, b):  # a crossroad with the park on all four sides
        return all(blk in PARK for blk in [(a - 1, b - 1), (a, b - 1), (a - 1, b), (a, b)])

    crossroads = road.add(Obj("Crossroads"))
    for a in range(NX + 1):
        for b in range(NZ + 1):
            if in_park(a, b):
                continue
            crossroads.add(Obj("Crossroad %d-%d" % (a, b), position=(street(a), 0.01, street(b)),
                               scale=(STREET, 0.02, STREET),
                               components=[shape("Box", "#3b3c40"),
                                           box_collider(center=(0, -2.5, 0), size=(1, 6, 1))]))
    # Zebra crossings on the four sides of every inner crossroad.
    crossings = road.add(Obj("Crossings"))
    off = STREET / 2 + 2.2
    for a in range(1, NX):
        for b in range(1, NZ):
            x, z = street(a), street(b)
            # Only where a street leaves the crossroad.
            if (a, b - 1) not in skip_x:
                crossings.add(Obj("Crossing %d-%d S" % (a, b), "Crossing", position=(x, 0, z - off)))
            if (a, b) not in skip_x:
                crossings.add(Obj("Crossing %d-%d N" % (a, b), "Crossing", position=(x, 0, z + off)))
            if (a - 1, b) not in skip_z:
                crossings.add(Obj("Crossing %d-%d W" % (a, b), "Crossing", position=(x - off, 0, z),
                                  rotation=(0, 90, 0)))
            if (a, b) not in skip_z:
                crossings.add(Obj("Crossing %d-%d E" % (a, b), "Crossing", position=(x + off, 0, z),
                                  rotation=(0, 90, 0)))

    # Blocks: a pavement, buildings or a landmark, lamps at the corners.
    buildings = Obj("Buildings")
    top.append(buildings)
    landmarks = Obj("Landmarks")
    for i in range(NX):
        for j in range(NZ):
            if (i, j) in PARK:
                continue
            blk = buildings.add(Obj("Block %d-%d" % (i, j)))
            blk.add(Obj("Pavement", "Pavement", position=(centre(i), 0, centre(j)),
                        scale=(BLOCK, 1, BLOCK)))
            if (i, j) == ICE_CREAM:
                landmarks.add(Obj("Ice Cream Shop", "IceCreamShop",
                                  position=(centre(i), 0.2, centre(j) - BLOCK / 2 + 12)))
                for n, (dx, dz) in enumerate([(-18, 14), (18, 14), (0, 18)]):
                    blk.add(Obj("Building %d" % (n + 1), "Building",
                                position=(centre(i) + dx, 0.2, centre(j) + dz),
                                scale=(16, 12 + 6 * n, 16),
                                overrides=colour_override("Body", FACADES[n + 3])))
            elif (i, j) == GUN_SHOP:
                landmarks.add(Obj("Gun Shop", "GunShop",
                                  position=(centre(i) - 10, 0.2, centre(j) - BLOCK / 2 + 11)))
                blk.add(Obj("Building 1", "Building",
                            position=(centre(i) + 12, 0.2, centre(j) - 10), scale=(22, 26, 26),
                            overrides=colour_override("Body", "#7f8c99")))
                blk.add(Obj("Building 2", "Building",
                            position=(centre(i), 0.2, centre(j) + 14), scale=(46, 18, 20),
                            overrides=colour_override("Body", "#b58f74")))
            elif (i, j) == SHOWROOM:
                landmarks.add(Obj("Car Showroom", "CarShowroom",
                                  position=(centre(i), 0.2, centre(j) - 4)))
            else:
                block_buildings(rng, blk, i, j)
            lamps(blk, i, j)

    # The park: grass with paths, a pond, trees, and a helipad on its lawn.
    x0 = (centre(1) + centre(2)) / 2
    z0 = (centre(5) + centre(6)) / 2
    size = BLOCK * 2 + STREET
    park = Obj("Park", position=(x0, 0, z0))
    top.append(park)
    park.add(Obj("Lawn", "Pavement", scale=(size, 1, size),
                 overrides=colour_override("Slab", "#6fa150")))
    park.add(Obj("Path NS", position=(0, 0.21, 0), scale=(5, 0.02, size - 2),
                 components=[shape("Box", "#d6c7a1")]))
    park.add(Obj("Path EW", position=(0, 0.21, 0), scale=(size - 2, 0.02, 5),
                 components=[shape("Box", "#d6c7a1")]))
    park.add(Obj("Pond", position=(30, 0.22, 30), scale=(34, 0.02, 26),
                 components=[shape("Cylinder", "#3f86c4")]))
    trees = park.add(Obj("Trees"))
    n = 0
    while n < 46:
        tx, tz = rng.uniform(-size / 2 + 5, size / 2 - 5), rng.uniform(-size / 2 + 5, size / 2 - 5)
        if abs(tx) < 5 or abs(tz) < 5:
            continue  # on a path
        if (tx - 30) ** 2 / 20 ** 2 + (tz - 30) ** 2 / 16 ** 2 < 1:
            continue  # in the pond
        if abs(tx + 30) < 11 and abs(tz + 30) < 11:
            continue  # on the helipad
        n += 1
        trees.add(Obj("Tree %d" % n, "Tree", position=(tx, 0.2, tz),
                      scale=round(rng.uniform(0.8, 1.5), 2)))

    # Trees on the open land west and north of the city.
    outskirts = Obj("Outskirts")
    top.append(outskirts)
    n = 0
    while n < 60:
        tx, tz = rng.uniform(west + 10, QUAY_X - 10), rng.uniform(south + 10, north - 10)
        # Not in the city, on its ring or on the stunt ground south of it.
        if tx > -HALF - 20 and tz > -HALF - 280 and (tz < HALF + 20 or tx > HALF):
            continue
        n += 1
        outskirts.add(Obj("Tree %d" % n, "Tree", position=(tx, 0, tz),
                          scale=round(rng.uniform(1.2, 2.2), 2)))

    # The docks: a quay between the last street and the sea, the warehouse on it.
    docks = Obj("Docks")
    top.append(docks)
    qx = (HALF + STREET / 2 + QUAY_X) / 2
    docks.add(Obj("Quay", "Pavement", position=(qx, 0, 0), scale=(QUAY_X - HALF - STREET / 2, 1, 2 * HALF),
                  overrides=colour_override("Slab", "#a39e92")))
    docks.add(Obj("Quay Wall", position=(QUAY_X - 0.5, -4, 0), scale=(1, 8, 2 * HALF + 200),
                  components=[shape("Box", "#6e6a62"), box_collider()]))
    landmarks.add(Obj("Docks Warehouse", "DocksWarehouse", position=(qx - 6, 0.2, -90)))
    for n, bz in enumerate([-200, -20, 150]):
        docks.add(Obj("Bollard %d" % (n + 1), position=(QUAY_X - 2, 0.8, bz), scale=(0.8, 0.6, 0.8),
                      components=[shape("Cylinder", "#2b2b2b")]))
    docks.add(Obj("Pier", position=(QUAY_X + 40, -0.3, 120), scale=(80, 1, 10),
                  components=[shape("Box", "#8a6a48"), box_collider()]))
    top.append(landmarks)

    # The sea: a water surface, a trigger volume below it for the splash, and its bed.
    sea_w, sea_d = 900.0, north - south + 400
    sx = QUAY_X + sea_w / 2
    water = Obj("Water", layer="Water", position=(sx, -1, gz))
    top.append(water)
    water.add(Obj("Surface", position=(0, 0, 0), scale=(sea_w / 10, 1, sea_d / 10),
                  components=[shape("Plane", "#2f7fb8")]))
    water.add(Obj("Volume", layer="Water", position=(0, -4, 0),
                  components=[box_collider(center=(0, 0, 0), size=(sea_w, 8, sea_d), trigger=True),
                              comp("GameOver", tags=["Player"])]))
    water.add(Obj("Sea Bed", position=(0, -7.5, 0), scale=(sea_w, 1, sea_d),
                  components=[shape("Box", "#27425a"), box_collider()]))

    # Ramps in the streets, for jumps. Each has a second one back to back, its foot a ramp's
    # length beyond the top: from either way along the street a car meets a slope, not the wall
    # of a ramp's high end.
    ramps = Obj("Ramps")
    top.append(ramps)
    for n, (x, z, yaw) in enumerate([(street(0), centre(2), 0), (street(8), centre(5), 180),
                                     (centre(3), street(0), 90), (centre(6), street(8), -90),
                                     (street(4), centre(0), 0), (centre(0), street(4), 90)]):
        # The foot half a length back from the spot, so the ramp's middle is on it.
        fx, fz = math.sin(math.radians(yaw)) * 7, math.cos(math.radians(yaw)) * 7
        ramps.add(Obj("Ramp %d" % (n + 1), "Ramp", position=(x - fx, -0.4, z - fz),
                      rotation=(-15, yaw, 0), scale=(8, 1, 14)))
        ramps.add(Obj("Ramp %d Back" % (n + 1), "Ramp", position=(x + 3 * fx, -0.4, z + 3 * fz),
                      rotation=(-15, yaw + 180, 0), scale=(8, 1, 14)))

    # The stunt ground south of the city: five courses to fill, side by side.
    stunts = Obj("Stunt Ground", position=(0, 0, -HALF - 150))
    top.append(stunts)
    stunts.add(Obj("Apron", "Pavement", scale=(2 * HALF, 1, 220),
                   overrides=colour_override("Slab", "#a9a59c")))
    stunt_levels = Obj("Stunt Levels")
    top.append(stunt_levels)
    for n in range(len(STUNT_COURSES)):
        x = (n - 2) * 110
        stunt_levels.add(Obj("Stunt %d" % (n + 1), active=False, position=(x, 0.2, -HALF - 240)))
        stunts.add(Obj("Lane %d" % (n + 1), position=(x, 0.21, 0), scale=(16, 0.02, 210),
                       components=[shape("Box", "#55585d")]))

    # The story levels: one object each, filled by the missions, standing at a street corner
    # drawn from the seed. The city's first twelve corners are drawn here whatever the number of
    # levels, and a level past them draws its own from a stream of its number, so adding or
    # dropping a level moves nothing drawn after (the parked cars, the spawn points).
    levels = Obj("Levels")
    top.append(levels)
    corners = [(rng.randrange(NX), rng.randrange(NZ)) for _ in range(CITY_CORNERS)]
    for n in range(len(LEVELS)):
        own = random.Random("%d level %d" % (SEED, n + 1))
        i, j = corners[n] if n < CITY_CORNERS else (own.randrange(NX), own.randrange(NZ))
        levels.add(Obj("Level %d" % (n + 1), active=False,
                       position=(street(i) + STREET / 4, 0, centre(j))))
    for n, level in enumerate(levels.children):
        story_level(level, LEVELS[n])
    for n, level in enumerate(stunt_levels.children):
        stunt_level(level, STUNT_COURSES[n])

    # Empty spots that later content fills.
    spots = Obj("Spots")
    top.append(spots)
    cars = spots.add(Obj("Cars"))
    for n in range(16):
        k, j = rng.randrange(1, NX), rng.randrange(NZ)
        cars.add(street_car(n, (street(k) + STREET / 4, 0.2, centre(j) + rng.uniform(-18, 18))))
    # One parked beside the free roam start.
    cars.add(street_car(16, (-35 + 8, 0.2, 3.5), 90))
    # The passenger job's car, by its start.
    job = street_car(17, (84, 0.2, -137), 90)
    job.name = "Uber Car"
    job.components = [comp("UberPickDrop", UberCustomer=ref("/Start Points/Passenger"))]
    cars.add(job)
    # Cars parked for sale along the streets near the start, each with its price.
    sale = spots.add(Obj("Cars For Sale"))
    for n, (x, z, yaw, price) in enumerate(CARS_FOR_SALE):
        sale.add(sale_car(n, (x, 0.2, z), yaw, price))
    spots.add(Obj("Tank", "Tank", position=(centre(0) - 6, 0.2, -HALF - 60), overrides=json.dumps(
        {"Entry": {"components": [{"type": "DriveTank", "TankIn": ref("#tankInBtn", "Button"),
                                   "TankOut": ref("#tankOutBtn", "Button"),
                                   "Aimcanvas": ref("#aimCanvas")}]}}, separators=(", ", ": "))))
    spots.add(Obj("Helicopter", "Helicopter", tag="Helicopter", position=(x0 - 30, 0.55, z0 - 30),
                  overrides=json.dumps(
        {".": {"components": [{"type": "HelicopterInOut", "iIn": ref("#heliInBtn", "Button"),
                               "Oout": ref("#heliOutBtn", "Button")}]}}, separators=(", ", ": "))))
    pads = spots.add(Obj("Helipads"))
    pads.add(Obj("Helipad 1", "Helipad", position=(x0 - 30, 0.2, z0 - 30)))
    pads.add(Obj("Helipad 2", "Helipad", position=(qx, 0.2, 60)))
    pads.add(Obj("Helipad 3", "Helipad", position=(-HALF + 40, 0.2, -HALF - 100)))
    enemies = spots.add(Obj("Enemy Spawns"))
    for n in range(12):
        i, j = rng.randrange(NX + 1), rng.randrange(NZ)
        enemies.add(Obj("Enemy Spawn %d" % (n + 1), position=(street(i) - STREET / 2 - 1.5, 0.2, centre(j))))
    police = spots.add(Obj("Police Spawns"))
    for n in range(8):
        i, k = rng.randrange(NX), rng.randrange(NZ + 1)
        police.add(Obj("Police Spawn %d" % (n + 1), position=(centre(i), 0, street(k) - STREET / 4)))
    hunt_spawns(spots)
    props_streets(top)
    level_play(top)
    showroom(top)
    hunt_city(top)
    hud_overview_off(top)
    tank_turret(top)
    return top


def text():
    rng = random.Random(SEED)
    out = ["// The city (build index 3). Written by scripts/citygen.py from the templates in",
           "// scenes/templates: change the script and run it, not this file.",
           "{", '  "objects": [']
    objs = build(rng)
    for k, o in enumerate(objs):
        o.write(out, 2)
        if k + 1 < len(objs):
            out[-1] += ","
    out += ["  ]", "}"]
    return "\n".join(out) + "\n"
