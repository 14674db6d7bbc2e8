#!/usr/bin/env python3
"""Writes the city scene, scenes/GamePlayLowPolyNew.json, from the templates in scenes/templates.

The city is a grid of blocks between streets: pavements with buildings of varied heights and
colours, crossings and lamps at the crossroads, a park, the docks on the sea to the east, a stunt
ground to the south, the landmarks the missions use, and named empty spots that later content
fills (cars, the tank, the helicopter and its landing places, spawn points). On top of the streets:
the level's manager and its canvas of panels, the mode set-up and its four mode roots, the twelve
story missions and five stunt courses, the menu's fighters, and the ambient props (the sun,
spinning signs, riders on the park path). The layout is drawn from a fixed seed, so every run
writes the same file.

    scripts/citygen.py            write the scene
    scripts/citygen.py --check    exit 1 when the committed scene differs from what it writes
    scripts/citygen.py --size 4 --out /tmp/city4.json
                                  a city of about 4 times the area (2: about twice), for the
                                  benchmarks; the committed scene is size 1
"""
import argparse
import json
import math
import os
import random
import sys

SEED = 20260423
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scenes",
                   "GamePlayLowPolyNew.json")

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


def num(x):
    r = round(float(x), 2)
    if r == 0:
        return "0"
    return str(int(r)) if r == int(r) else repr(r)


def vec(v):
    return "[" + ", ".join(num(c) for c in v) + "]"


def transform(position=None, rotation=None, scale=None):
    parts = []
    if position is not None:
        parts.append('"position": ' + vec(position))
    if rotation is not None:
        parts.append('"rotation": ' + vec(rotation))
    if scale is not None:
        parts.append('"scale": ' + (num(scale) if isinstance(scale, (int, float)) else vec(scale)))
    return '"transform": {' + ", ".join(parts) + "}"


def q(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


class Obj:
    """An object of the scene: written on one line, its children below it."""

    def __init__(self, name, template=None, **kw):
        self.name, self.template = name, template
        self.position, self.rotation, self.scale = kw.get("position"), kw.get("rotation"), kw.get("scale")
        self.tag, self.layer, self.active = kw.get("tag"), kw.get("layer"), kw.get("active")
        self.id = kw.get("id")
        self.components = kw.get("components", [])
        self.overrides = kw.get("overrides")  # text of the overrides' JSON object
        self.children = []

    def add(self, child):
        self.children.append(child)
        return child

    def write(self, out, indent):
        pad = "  " * indent
        parts = []
        if self.template:
            parts.append('"template": ' + q(self.template))
        parts.append('"name": ' + q(self.name))
        if self.id:
            parts.append('"id": ' + q(self.id))
        if self.tag:
            parts.append('"tag": ' + q(self.tag))
        if self.layer is not None:
            parts.append('"layer": ' + (q(self.layer) if isinstance(self.layer, str) else str(self.layer)))
        if self.active is not None:
            parts.append('"active": ' + ("true" if self.active else "false"))
        if self.position is not None or self.rotation is not None or self.scale is not None:
            parts.append(transform(self.position, self.rotation, self.scale))
        if self.overrides:
            parts.append('"overrides": ' + self.overrides)
        if self.components:
            parts.append('"components": [' + ", ".join(self.components) + "]")
        head = pad + "{" + ", ".join(parts)
        if not self.children:
            out.append(head + "}")
            return
        out.append(head + ', "children": [')
        for k, c in enumerate(self.children):
            c.write(out, indent + 1)
            if k + 1 < len(self.children):
                out[-1] += ","
        out.append(pad + "]}")


def shape(kind, colour):
    extra = '' if kind == "Box" else '"shape": ' + q(kind) + ", "
    return '{"type": "ShapeRenderer", ' + extra + '"color": ' + q(colour) + "}"


def box_collider(center=None, size=None, trigger=False):
    parts = ['"type": "BoxCollider"']
    if trigger:
        parts.append('"isTrigger": true')
    if center is not None:
        parts.append('"center": ' + vec(center))
    if size is not None:
        parts.append('"size": ' + vec(size))
    return "{" + ", ".join(parts) + "}"


def colour_override(path, colour):
    return "{" + q(path) + ': {"components": [{"type": "ShapeRenderer", "color": ' + q(colour) + "}]}}"


def centre(i):
    return (i - (NX - 1) / 2) * PITCH


def street(k):
    return (k - NX / 2) * PITCH


# The gun shop's guns in carousel order: item identifier (11 is the free rifle), name, price,
# damage rating, the weapon that the item selects on the fighters' weapon controllers, and the
# display model's parts (body length, barrel length, stock, scope, magazine, colour).
GUNS = [
    (11, "Rifle", 0, 60,
     {"name": "Rifle", "damage": 40, "rateOfFire": 5, "range": 70, "spread": 1.5,
      "ammo": {"clipSize": 30, "inClip": 30, "reserve": 180}},
     (0.9, 0.7, True, False, True, "#3a3f44")),
    (12, "Uzi", 1500, 45,
     {"name": "Uzi", "damage": 20, "rateOfFire": 10, "range": 40, "spread": 3,
      "ammo": {"clipSize": 32, "inClip": 32, "reserve": 256}},
     (0.5, 0.25, False, False, True, "#26282b")),
    (13, "Shotgun", 3000, 85,
     {"name": "Shotgun", "damage": 70, "rateOfFire": 1.2, "range": 20, "spread": 4,
      "ammo": {"clipSize": 8, "inClip": 8, "reserve": 48}},
     (0.7, 0.9, True, False, False, "#6e4a26")),
    (14, "Sniper", 5000, 95,
     {"name": "Sniper", "damage": 100, "rateOfFire": 0.8, "range": 150, "spread": 0,
      "ammo": {"clipSize": 5, "inClip": 5, "reserve": 30}},
     (1.0, 1.0, True, True, True, "#4b5320")),
    (15, "Minigun", 8000, 75,
     {"name": "Minigun", "damage": 30, "rateOfFire": 15, "range": 60, "spread": 4,
      "ammo": {"clipSize": 100, "inClip": 100, "reserve": 400}},
     (0.8, 0.8, False, False, False, "#8d9399")),
]
# Where the gun shop's landmark stands (its door faces the street to the south, local -z).
GUN_SHOP_AT = (centre(GUN_SHOP[0]) - 10, 0.2, centre(GUN_SHOP[1]) - BLOCK / 2 + 11)
GUN_VOLUME = "/Modes/Free Roam/Gun Shop Volume"


def gunshop_model(name, parts, **kw):
    """A gun lying on its side, the barrel towards +x, built of boxes and cylinders."""
    body, barrel, stock, scope, mag, colour = parts
    gun = Obj(name, **kw)
    gun.add(Obj("Body", scale=(body, 0.2, 0.09), components=[shape("Box", colour)]))
    gun.add(Obj("Barrel", position=(body / 2 + barrel / 2, 0.04, 0), rotation=(0, 0, 90),
                scale=(0.06, barrel / 2, 0.06), components=[shape("Cylinder", "#1b1c1e")]))
    gun.add(Obj("Grip", position=(-body / 4, -0.17, 0), rotation=(0, 0, -15),
                scale=(0.1, 0.22, 0.08), components=[shape("Box", "#1b1c1e")]))
    if stock:
        gun.add(Obj("Stock", position=(-body / 2 - 0.2, -0.03, 0), scale=(0.4, 0.16, 0.08),
                    components=[shape("Box", "#6e4a26")]))
    if scope:
        gun.add(Obj("Scope", position=(0, 0.16, 0), rotation=(0, 0, 90), scale=(0.07, 0.2, 0.07),
                    components=[shape("Cylinder", "#111111")]))
    if mag:
        gun.add(Obj("Magazine", position=(body / 6, -0.2, 0), rotation=(0, 0, 8),
                    scale=(0.09, 0.26, 0.07), components=[shape("Box", "#2b2b2b")]))
    return gun


def gunshop_fighter(f):
    """A fighter's share of the gun shop: the shop's guns as weapons and items, the item look-up,
    and the gun it holds in each mode."""
    for k, c in enumerate(f.components):
        d = json.loads(c)
        if d["type"] == "WeaponController":
            first = len(d["weapons"])
            d["weapons"] += [weapon for _, _, _, _, weapon, _ in GUNS]
        elif d["type"] == "ItemManager":
            d["itemListData"] = [{"id": gid, "name": name, "weaponIndex": first + n}
                                 for n, (gid, name, _, _, _, _) in enumerate(GUNS)]
            d["equipSlots"] = len(GUNS)
        else:
            continue
        f.components[k] = json.dumps(d, separators=(", ", ": "))
    f.components.append(comp("ItemMan", player=ref(".")))
    held = f.add(Obj("Guns", position=(0.42, 0.95, 0.3), rotation=(0, -90, 0), scale=0.45))
    for mode, n in [("Story", 1), ("Hunt", 0), ("Free Roam", 1)]:
        held.add(gunshop_model(mode, GUNS[n][5], active=False))
    f.components.append(comp("ChooseGun", Modes=[ref("./Guns/" + m)
                                                 for m in ("Story", "Hunt", "Free Roam")]))


def gunshop_aiming(aim):
    """The zoom buttons, the one zoom control of the on-foot pads (above the fire pad, clear of
    the crouch and reload pads): aiming swaps them."""
    aim.components.append(comp("Aiming", zoomin=ref("#zoomInBtn"), zoomout=ref("#zoomOutBtn")))
    target = ref("#aimCanvas", "Aiming")
    aim.add(button("Zoom In", "ZOOM", (-190, 440), "Aim", (200, 100), colour="#ffffff90", target=target,
                   amin=(1, 0), id="zoomInBtn"))
    aim.add(button("Zoom Out", "UNZOOM", (-190, 440), "NotAim", (200, 100), colour="#f2b01ec0",
                   target=target, amin=(1, 0), active=False, id="zoomOutBtn"))


def gunshop_button(name, text, pos, clicks, size=(300, 100), colour="#f2b01e", amin=(0.5, 0.5),
                   interactable=True, **kw):
    extra = {} if interactable else {"interactable": False}
    b = rect(name, amin, amin, pos, size,
             [comp("Image", color=colour), comp("Button", onClick=clicks, **extra)], **kw)
    b.add(label("Label", text, 44, "#141414"))
    return b


def gunshop_panel():
    """The gun shop's panel over its camera's view: the gun's name, price and damage, the arrows,
    buy, select, continue and exit, the cash, and the not-enough-cash notice."""
    shop = ref("#gunPanel", "GamePlayGunSelection")
    switch = ref("#gunPanel", "PanelSwitch")
    # Leaving: the volume puts the player back on foot; the camera and the panel go.
    leave = [{"target": ref(GUN_VOLUME, "GunsTrigger"), "handler": "OnNext"},
             {"target": switch, "handler": "Hide", "arg": ref("/Gun Shop Interior/Shop Camera")},
             {"target": switch, "handler": "Hide", "arg": ref("#gunPanel")}]
    p = rect("Gun Shop", (0, 0), (1, 1), active=False, id="gunPanel")
    p.add(rect("Title", (0.5, 1), (0.5, 1), (0, -70), (600, 110), [
        comp("Image", color="#000000a0"),
        comp("Text", text="GUN SHOP", fontSize=72, color="#f2b01e", alignment="MiddleCenter")]))
    # Beside the exit, clear of the pause and controls buttons of the HUD.
    cash = p.add(rect("Cash", (0, 1), (0, 1), (470, -70), (360, 100), [comp("Image", color="#000000a0")]))
    cash.add(rect("Caption", (0, 0), (0.45, 1), components=[
        comp("Text", text="CASH", fontSize=40, color="#ffffff", alignment="MiddleCenter")]))
    cash.add(rect("Amount", (0.45, 0), (1, 1), components=[
        comp("Text", text="0", fontSize=52, color="#f2b01e", alignment="MiddleCenter"),
        comp("CashReadout")],
        id="gunCash"))
    p.add(gunshop_button("Exit", "EXIT", (150, -70), leave, (240, 100), "#8d99a6", (0, 1)))
    # The bar keeps its buttons above the banner ad at the bottom of the screen.
    bar = p.add(rect("Bar", (0, 0), (1, 0), (0, 230), (0, 460), [comp("Image", color="#000000c0")]))
    bar.add(rect("Name", (0.5, 1), (0.5, 1), (0, -60), (900, 90), [
        comp("Text", text="", fontSize=72, color="#ffffff", alignment="MiddleCenter")], id="gunName"))
    bar.add(rect("Price", (0.5, 1), (0.5, 1), (-220, -140), (400, 70), [
        comp("Text", text="", fontSize=52, color="#f2b01e", alignment="MiddleCenter")], id="gunPrice"))
    bar.add(rect("Damage Caption", (0.5, 1), (0.5, 1), (130, -140), (300, 70), [
        comp("Text", text="DAMAGE", fontSize=40, color="#c0c0c0", alignment="MiddleRight")]))
    bar.add(rect("Damage", (0.5, 1), (0.5, 1), (330, -140), (120, 70), [
        comp("Text", text="", fontSize=52, color="#ffffff", alignment="MiddleLeft")], id="gunDamage"))
    # The left arrow starts disabled on the first gun.
    bar.add(gunshop_button("Left", "<", (120, 280), [{"target": shop, "handler": "ToggleLeft"}],
                           (160, 160), amin=(0, 0), interactable=False, id="gunLeft"))
    bar.add(gunshop_button("Right", ">", (-120, 280), [{"target": shop, "handler": "ToggleRight"}],
                           (160, 160), amin=(1, 0), id="gunRight"))
    buy = bar.add(rect("Buy", (0.5, 0), (0.5, 0), (-200, 220), (340, 110),
                       [comp("Image", color="#3d8a3a"),
                        comp("Button", onClick=[{"target": shop, "handler": "BuyGuns"}])],
                       id="gunBuyBtn"))
    buy.add(rect("Caption", (0, 0), (0.45, 1), components=[
        comp("Text", text="BUY", fontSize=44, color="#ffffff", alignment="MiddleCenter")]))
    buy.add(rect("Price", (0.45, 0), (1, 1), components=[
        comp("Text", text=" %d" % GUNS[0][2], fontSize=44, color="#ffffff", alignment="MiddleCenter")],
        id="gunPriceLine"))
    select = bar.add(rect("Select", (0.5, 0), (0.5, 0), (-200, 220), (340, 110),
                          [comp("Image", color="#f2b01e"),
                           comp("Button", onClick=[{"target": shop, "handler": "Selected"}])],
                          id="gunSelectBtn"))
    select.add(label("Label", "", 44, "#141414", id="gunSelectLabel"))
    bar.add(gunshop_button("Continue", "CONTINUE", (200, 220), leave, (340, 110), amin=(0.5, 0),
                           id="gunContinueBtn"))
    nocash = p.add(rect("No Cash", (0, 0), (1, 1), components=[comp("Image", color="#000000c8")],
                        active=False, id="gunNoCash"))
    nocash.add(rect("Text", (0.5, 0.5), (0.5, 0.5), (0, 80), (1200, 120), [
        comp("Text", text="NOT ENOUGH CASH", fontSize=80, color="#d8342c", alignment="MiddleCenter")]))
    nocash.add(gunshop_button("Ok", "OK", (0, -100),
                              [{"target": switch, "handler": "Hide", "arg": ref("#gunNoCash")}]))
    stage = "/Gun Shop Interior/Rack/"
    guns = [dict(GunModel=ref(stage + name), GunPrice=price, Gunname=ref("#gunName", "Text"),
                 name=name, price=ref("#gunPrice", "Text"), GunDamageRate=rate,
                 damagerate=ref("#gunDamage", "Text"), id=gid)
            for gid, name, price, rate, _, _ in GUNS]
    p.components += [
        comp("GamePlayGunSelection", GunModels=guns, ENOUGHCASHPANEL=ref("#gunNoCash"),
             toogleleft=ref("#gunLeft", "Button"), toogleright=ref("#gunRight", "Button"),
             next_btn=ref("#gunSelectBtn", "Button"), purchase=ref("#gunBuyBtn", "Button"),
             Next=ref("#gunContinueBtn", "Button"), Totalscore=ref("#gunCash", "Text"),
             Pricetext=ref("#gunPriceLine", "Text"), selectedtext=ref("#gunSelectLabel", "Text")),
        comp("PanelSwitch")]
    return p


def gunshop(top):
    """The gun shop of free roam: the volume at its door, the shop inside with its rack of guns and
    its camera, and the checker of the player's equipped item."""
    modes = next(o for o in top if o.name == "Modes")
    free = next(o for o in modes.children if o.name == "Free Roam")
    x, y, z = GUN_SHOP_AT
    free.add(Obj("Gun Shop Volume", position=(x, y, z - 8), components=[
        box_collider(center=(0, 2, 0), size=(4, 4, 2), trigger=True),
        comp("GunsTrigger", Camera=ref("/Gun Shop Interior/Shop Camera"), gunpanel=ref("#gunPanel")),
        comp("MapItem", kind="Shop", color="#d8342c", size=1.2)]))
    # The shop inside the landmark's walls: a floor, walls and ceiling of its own, the rack on the
    # back wall, and the camera at the counter looking at it.
    inside = Obj("Gun Shop Interior", position=GUN_SHOP_AT)
    top.append(inside)
    for name, at, size, colour in [("Floor", (0, 0.05, 0), (15, 0.1, 13), "#4a3f35"),
                                   ("Ceiling", (0, 7.6, 0), (15, 0.1, 13), "#2b2d30"),
                                   ("Back Wall", (0, 3.8, 6.4), (15, 7.6, 0.1), "#7d8288"),
                                   ("Left Wall", (-7.4, 3.8, 0), (0.1, 7.6, 13), "#505358"),
                                   ("Right Wall", (7.4, 3.8, 0), (0.1, 7.6, 13), "#505358"),
                                   ("Counter", (0, 0.6, 1.5), (10, 1.2, 0.8), "#6e4a26")]:
        inside.add(Obj(name, position=at, scale=size, components=[shape("Box", colour)]))
    rack = inside.add(Obj("Rack", position=(0, 0, 6.2)))
    rack.add(Obj("Board", position=(0, 3.3, 0.1), scale=(12.5, 2.0, 0.1), components=[shape("Box", "#c9b38a")]))
    for n, (_, name, _, _, _, parts) in enumerate(GUNS):
        # Only the first gun shows when the shop opens; the others show as they are browsed.
        rack.add(gunshop_model(name, parts, position=((n - 2) * 2.1, 3.3, 0), scale=1.2, active=n == 0))
    inside.add(Obj("Shop Camera", active=False, position=(0, 2.6, -0.8), rotation=(2, 0, 0), components=[
        comp("Camera", backgroundColor="#1b1c1e", fieldOfView=55, farClipPlane=60, depth=2)]))
    top.append(Obj("Equipment", components=[comp("PlayerEquippedItemChecker")]))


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


def comp(type_, **fields):
    """A component as one line of JSON."""
    d = {"type": type_}
    d.update(fields)
    return json.dumps(d, separators=(", ", ": "))


def ref(path, component=None):
    r = {"ref": path}
    if component:
        r["component"] = component
    return r


GM = ref("/GameManager", "GameManager")
SEATS = ref("/SiitingCar", "SiitingCar")

# Story levels, in the order of the menu's level list: the objective text (the same as the
# list's), the seconds allowed (0: no clock), and where the player starts.
STORY = [
    ("Take out the three thugs guarding the docks warehouse.", 0),
    ("Drive to the safehouse on Harbor Street before the cops close in.", 125),
    ("Roll the tank down to the boss's garage and take out his guards.", 0),
    ("Clear the checkpoint course through downtown in under two minutes.", 120),
    ("Wipe out the gang that patrols Central Park.", 0),
    ("Reach the rooftop helipad and escape the ambush.", 0),
    ("Deliver the armored truck to the hideout without wrecking it.", 180),
    ("Eliminate the rival crew at the construction site.", 0),
    ("Race through every checkpoint before the timer runs out.", 180),
    ("Hunt down the gang lieutenants hiding in the old town.", 0),
    ("Storm the mansion and defeat the kingpin's bodyguards.", 0),
    ("Lose the police in the getaway car and reach the west end.", 0),
]
STUNTS = [
    "Land the harbor ramp jump and cross the finish line.",
    "Ride the rooftop loop without falling off.",
    "Jump the gap between the twin towers.",
    "Beat the clock on the container yard course.",
    "Master the mega ramp: three jumps, one finish line.",
]
HUNT_SECONDS, STUNT_SECONDS = 120, 90
FIGHTERS = [("Marco", "#b03a2e"), ("Vega", "#2e6fb0"), ("Kane", "#3d8a3a"), ("Nova", "#8a3d8a"),
            ("Titan", "#c98b1e")]


def local(level, x, y, z):
    p = level.position
    return (x - p[0], y - p[1], z - p[2])


def enemies(level, points):
    for n, (x, z) in enumerate(points):
        level.add(Obj("Enemy %d" % (n + 1), "Enemy", position=local(level, x, 0.2, z),
                      rotation=(0, 180, 0)))


def finish(level, name, x, z, component="LevelComplete"):
    level.add(Obj(name, "FinishFlag", position=local(level, x, 0.2, z),
                  components=[comp(component)]))


def failure_zone(level, name, x, z, size=(14, 4, 6)):
    zone = level.add(Obj(name, position=local(level, x, 0.2, z), components=[
        box_collider(center=(0, size[1] / 2, 0), size=size, trigger=True), comp("MissionFailed")]))
    zone.add(Obj("Tape", position=(0, 1, 0), scale=(size[0], 0.15, 0.15),
                 components=[shape("Box", "#d8342c")]))


def course(level, points, end):
    """A checkpoint course: one arch shown at a time, the finish after the last."""
    names = []
    for n, (x, z, yaw) in enumerate(points):
        name = "Checkpoint %d" % (n + 1)
        names.append(name)
        level.add(Obj(name, "CheckpointRing", position=local(level, x, 0.2, z), rotation=(0, yaw, 0)))
    level.components.append(comp("CheckpointController", CheckpointsList=[
        ref("./" + nm, "Checkpoint") for nm in names]))
    finish(level, "Finish", end[0], end[1], "CheckpointComplete")


def course_car(level, at, yaw):
    """A checkpoint course's car, parked a few steps from the start: the course is a drive (on
    foot it cannot be run in its time), and the car, driven, is what the arches count."""
    car = street_car(len(CAR_COLOURS) - 1, local(level, at[0], 0.2, at[1]), yaw)
    car.name = "Race Car"
    level.add(car)


def mission_enemies(level, points, name="Enemy"):
    """A mission's enemies: copies of the Enemy template the spawners share, waiting at points.

    The mission's copies bind their death to their own kill operation, so a kill leaves the
    blast, pays, and counts for the mission. Such a kill is counted twice, by the kill operation
    and then by the ragdoll's rules: a mission that is won by killing n of them starts its
    counter at 2n - 1, and the last kill's kill operation takes it to 0 and wins the level."""
    die = json.dumps({".": {"components": [{"type": "HealthController", "onDead": [
        {"target": ref(".", "DamageManager"), "handler": "Dead"}]}]}}, separators=(", ", ": "))
    for n, (x, z) in enumerate(points):
        level.add(Obj("%s %d" % (name, n + 1), "Enemy", position=local(level, x, 0.2, z),
                      rotation=(0, 180, 0), overrides=die))
    return 2 * len(points) - 1


def mission_car(level, name, x, z, yaw, colour):
    """A mission's own car, started in: its controller on, free to move, tagged as the player
    (the character is off while it drives), with its own chase camera. Its street entry is off:
    it is no car to get in and out of."""
    rig = level.add(Obj(name + " Rig"))
    car = Obj(name, "Car", tag="Player", position=local(level, x, 0.2, z), rotation=(0, yaw, 0),
              overrides=json.dumps({
                  ".": {"components": [{"type": "Rigidbody", "isKinematic": False},
                                       {"type": "CarController", "enabled": True}]},
                  "Entry": {"active": False},
                  "Body": {"components": [{"type": "ShapeRenderer", "color": colour}]}},
                  separators=(", ", ": ")))
    rig.add(car)
    rig.add(Obj("Camera", components=[
        comp("Camera", backgroundColor="#8fb8de", farClipPlane=1500, depth=2),
        comp("CarCamera", playerCar=ref("../" + name, "CarController"), distance=7, height=2.6)]))
    return rig


def mission_docks(level, mission, start):
    """Level 1: the three thugs in front of the docks warehouse's doors on the quay; a thug
    thrown into the harbour there runs the kill operation of the damage manager made last."""
    mission["counter"] = mission_enemies(level, [(316.5, -99), (320, -90), (316.5, -83)])
    level.add(Obj("Harbour Floor", position=local(level, QUAY_X + 4, -6, -90), scale=(8, 1, 60),
                  components=[box_collider(), comp("Dead")]))


def mission_tank(level, mission, start):
    """Level 3: the player starts in a tank on the street, the boss's guards down the street
    at his garage; the intro camera looks on for three seconds."""
    level.add(Obj("Intro Camera", position=local(level, start[0], 40, start[1] - 50),
                  rotation=(30, 0, 0)))
    mission["animcam"] = ref("./Intro Camera")
    level.add(Obj("Tank", "Tank", tag="Player", position=local(level, start[0], 0.2, start[1]),
                  rotation=(0, 90, 0), overrides=json.dumps({
                      ".": {"components": [{"type": "Rigidbody", "isKinematic": False},
                                           {"type": "TankController", "enabled": True}]},
                      "Entry": {"active": False}}, separators=(", ", ": "))))
    garage = level.add(Obj("Boss Garage", position=local(level, start[0] + 48, 0.2, start[1] + 14)))
    garage.add(Obj("Shed", position=(0, 3, 0), scale=(12, 6, 8),
                   components=[shape("Box", "#6d5a4a"), box_collider()]))
    garage.add(Obj("Sports Car", position=(0, 0, -6), rotation=(0, 90, 0), scale=(1.9, 1, 4.3),
                   components=[shape("Box", "#e2b13c")]))
    mission["counter"] = mission_enemies(level, [(start[0] + 34, start[1] - 3),
                                                 (start[0] + 40, start[1] + 3),
                                                 (start[0] + 46, start[1] - 1)], "Guard")


def mission_tank_canvas(tank):
    """The tank mission's controls: the gun of the level's tank."""
    tank.add(button("Fire", "FIRE", (-200, 200), "FireButton", (240, 240), colour="#d8342c",
                    target=ref("/Levels/Level 3/Tank", "TankWeapon"), amin=(1, 0)))
    return tank


def mission_delivery(level, mission, start):
    """Level 7: the armored truck handed over at the depot, parked at the hideout's gate (the
    driver steps out at the level's start, beside it), and the hideout walked into."""
    mission_car(level, "Armored Truck", 140, 210, -90, "#4a5a3c")
    level.add(Obj("Gate", position=local(level, -280, 0.2, -185), components=[
        box_collider(center=(0, 2, 0), size=(8, 4, 8), trigger=True),
        comp("Destination", drivecam=ref("../Armored Truck Rig/Camera"),
             carrig=ref("../Armored Truck Rig"), car=ref("../Armored Truck Rig/Armored Truck"),
             pnWait=ref("#wait"))]))
    level.add(Obj("Hideout", position=local(level, -280, 0.2, -210),
                  components=[box_collider(center=(0, 2, 0), size=(10, 4, 10), trigger=True),
                              comp("CarDelievry", CharacterList=ref("/Characters"),
                                   tpscam=ref("/Rigs/TPS Camera"),
                                   carrig=ref("../Armored Truck Rig"))]))


def mission_intro(level, mission, start):
    """Level 4: an intro camera over the course, off after four seconds."""
    level.add(Obj("Intro Camera", position=local(level, 0, 50, -260), rotation=(35, 0, 0)))
    level.components.append(comp("Levefour", Maincamera=ref("./Intro Camera")))


def mission_old_town(level, mission, start):
    """Level 10: the lieutenants; the den's wall hardens one that leans on it."""
    mission["counter"] = mission_enemies(level, [(-210, -30), (-210, 30), (-175, 0)], "Lieutenant")
    level.add(Obj("Den Wall", position=local(level, -196, 1.5, 0), scale=(1, 3, 10),
                  components=[shape("Box", "#8e7f73"), box_collider(),
                              comp("KillEnemy", enemyhealth=160)]))


def mission_getaway(level, mission, start):
    """Level 12: the getaway car, started in at the east of the middle street."""
    mission_car(level, "Getaway Car", 210, 0, -90, "#1d1d1f")


def story_level(level, n):
    """Story level n: its mission set-up and what ends it."""
    missions = {  # start point, enemies counted by the counter (or as the mission_* set it)
        1: ((280, -30), 3), 2: ((210, -175), 0), 3: ((-105, -210), 0), 4: ((0, -200), 0),
        5: ((-140, 70), 4), 6: ((210, 70), 2), 7: ((-287, -190), 0), 8: ((-300, -100), 3),
        9: ((-280, -230), 0), 10: ((-245, 0), 3), 11: ((0, 300), 4), 12: ((210, 0), 0),
    }
    (sx, sz), count = missions[n]
    level.add(Obj("Start", position=local(level, sx, 0.2, sz)))
    mission = dict(EnemiesCounter=ref("#enemyCount", "Text"), counter=count,
                   startingpoint=ref("./Start"), Characterlist=ref("/Characters"),
                   mission="Mission%d" % n)
    if n == 1:  # the docks warehouse
        mission_docks(level, mission, (sx, sz))
    elif n == 2:  # to the safehouse, past the police block on the side street
        finish(level, "Safehouse", 280, 105)
        failure_zone(level, "Police Block", 245, 0)
    elif n == 3:  # the tank start, the boss's guards at his garage
        mission_tank(level, mission, (sx, sz))
    elif n == 4:  # downtown, along the middle avenue
        course(level, [(0, z, 0) for z in (-140, -70, 0, 70, 140)], (0, 210))
        course_car(level, (4, -192), 0)
        mission_intro(level, mission, (sx, sz))
    elif n == 5:  # the park gang
        mission["counter"] = mission_enemies(level, [(-165, 120), (-115, 125), (-160, 165),
                                                     (-110, 160)])
    elif n == 6:  # the ambush on the way to the quay's helipad
        mission_enemies(level, [(280, 20), (296, 40)])
        mission["counter"] = 0  # the ambush is not counted: the helipad wins
        finish(level, "Helipad", 305.5, 60)
    elif n == 7:  # the armored truck to the hideout
        mission_delivery(level, mission, (sx, sz))
    elif n == 8:  # a construction site on the west land
        site = level.add(Obj("Construction Site", position=local(level, -380, 0, -100)))
        for k, (x, z, h) in enumerate([(-8, -6, 9), (8, -6, 14), (-8, 8, 6), (8, 8, 11)]):
            site.add(Obj("Frame %d" % (k + 1), position=(x, h / 2, z), scale=(6, h, 6),
                         components=[shape("Box", "#d9a42b"), box_collider()]))
        mission["counter"] = mission_enemies(level, [(-370, -95), (-390, -110), (-380, -80)])
    elif n == 9:  # round the ring road
        course(level, [(0, -280, 90), (280, -280, 0), (280, 0, 0), (280, 280, 90), (0, 280, 90)],
               (-280, 280))
        course_car(level, (-276, -238), 180)
    elif n == 10:  # the old town's side streets
        mission_old_town(level, mission, (sx, sz))
    elif n == 11:  # the mansion north of the city, the kingpin's car in its drive
        house = level.add(Obj("Mansion", position=local(level, 0, 0.2, 390)))
        house.add(Obj("Hall", "House", scale=(30, 10, 18),
                      overrides=colour_override("Body", "#efe6d2")))
        house.add(Obj("Wing", "House", position=(22, 0, 0), scale=(14, 7, 14),
                      overrides=colour_override("Body", "#e5dac2")))
        level.add(Obj("Kingpin Car", position=local(level, -8, 0.2, 365), scale=(2, 1.4, 4.4),
                      components=[shape("Box", "#151515")]))
        mission["BLAST"] = {"template": "CarBlast"}
        mission["Car"] = ref("./Kingpin Car")
        mission["counter"] = mission_enemies(level, [(-10, 372), (10, 372), (-18, 385), (18, 377)])
    elif n == 12:  # the getaway: west along the middle street, past two police blocks
        finish(level, "West End", -280, 0)
        failure_zone(level, "Police Block 1", 140, 35, (6, 4, 14))
        failure_zone(level, "Police Block 2", -70, -35, (6, 4, 14))
        mission_getaway(level, mission, (sx, sz))
    level.components.insert(0, comp("MissionAI", **mission))


def stunt_level(level, n):
    """Stunt level n: a lane of ramps to the finish, water or a failure zone beside it."""
    # A jump's landing runs to 39 m past its ramp: the next ramp starts 50 m on, or the car
    # meets it on the landing's slope and stops there.
    jumps = {1: [40, 110], 2: [30, 80, 130], 3: [60], 4: [25, 80, 135], 5: [35, 90, 145]}
    level.add(Obj("Start", position=(0, 0, 0)))
    for k, z in enumerate(jumps[n]):
        level.add(Obj("Ramp %d" % (k + 1), "Ramp", position=(0, -0.4, z), rotation=(-15, 0, 0),
                      scale=(8, 1, 14)))
        # The landing, a jump's length on.
        level.add(Obj("Landing %d" % (k + 1), "Ramp", position=(0, -0.4, z + 34),
                      rotation=(-15, 180, 0), scale=(8, 1, 10)))
    if n == 3:  # the twin towers the jump clears
        for k, x in enumerate((-12, 12)):
            level.add(Obj("Tower %d" % (k + 1), "Tower", position=(x, 0, 80), scale=(10, 60, 10),
                          overrides=colour_override("Body", "#8d99a6")))
    level.add(Obj("Finish", "FinishFlag", position=(0, 0, 190), components=[comp("StuntsFinishing")]))
    volume = box_collider(center=(0, 1, 0), size=(16, 3, 160), trigger=True)
    if n % 2:  # a pool beside the lane
        pool = level.add(Obj("Pool", layer="Water", position=(18, 0, 100),
                             components=[volume, comp("GameOver", tags=["Player"])]))
        pool.add(Obj("Surface", position=(0, 0.05, 0), scale=(1.6, 1, 16),
                     components=[shape("Plane", "#2f7fb8")]))
    else:  # a drop off the apron
        drop = level.add(Obj("Drop", position=(18, 0, 100),
                             components=[volume, comp("MissionFailed")]))
        drop.add(Obj("Pit", position=(0, 0.05, 0), scale=(16, 0.02, 160),
                     components=[shape("Box", "#1d1d1f")]))


def rect(name, amin, amax, pos=(0, 0), size=(0, 0), components=(), **kw):
    return Obj(name, components=[comp("UiRect", anchorMin=list(amin), anchorMax=list(amax),
                                      anchoredPosition=list(pos), sizeDelta=list(size))]
               + list(components), **kw)


def label(name, text, size, colour="#ffffff", **kw):
    return rect(name, (0, 0), (1, 1), size=(-12, -12),
                components=[comp("Text", text=text, fontSize=size, color=colour,
                                 alignment="MiddleCenter")], **kw)


def button(name, text, pos, handler, size=(300, 90), colour="#f2b01e", target=GM, amin=(0.5, 0.5),
           amax=None, arg=None, **kw):
    clicks = [{"target": target, "handler": handler}] if handler else []
    if handler and arg is not None:
        clicks[0]["arg"] = arg
    if handler and target == GM and not handler.endswith("Play"):
        clicks.append({"target": GM, "handler": "PopPlay"})  # the panels' buttons click
    b = rect(name, amin, amax or amin, pos, size,
             [comp("Image", color=colour), comp("Button", onClick=clicks)], **kw)
    b.add(label("Label", text, 44, "#141414"))
    return b


def panel(name, title, colour="#000000b0", **kw):
    p = rect(name, (0, 0), (1, 1), components=[comp("Image", color=colour)], **kw)
    if title:
        p.add(rect("Title", (0.5, 0.5), (0.5, 0.5), (0, 300), (1400, 140),
                   [comp("Text", text=title, fontSize=96, color="#ffffff", alignment="MiddleCenter")]))
    return p


def hud_pad(name, icon, at, anchor, size=(150, 150), colour="#1a223a70", sprite="round pad",
            icon_colour="#ffffff"):
    """A touch pad: held (or tapped) by its name while a finger is on it, with its drawn icon."""
    pad = rect(name, anchor, anchor, at, size, [comp("Image", color=colour, sprite=sprite)])
    pad.add(hud_icon(icon, icon_colour))
    return pad


def hud_icon(icon, colour="#ffffff", inset=0.18, **kw):
    return rect("Icon", (inset, inset), (1 - inset, 1 - inset), components=[
        comp("Image", color=colour, sprite="icon:" + icon, raycastTarget=False)], **kw)


def hud_button_icon(b, icon):
    """An icon at the left end of a labelled button, its label moved over to make room."""
    for child in b.children:
        if child.name == "Label":
            ui = json.loads(child.components[0])
            ui["anchoredPosition"] = [36, 0]
            child.components[0] = json.dumps(ui, separators=(", ", ": "))
    b.add(rect("Icon", (0, 0.5), (0, 0.5), (52, 0), (76, 76), [
        comp("Image", color="#141414", sprite="icon:" + icon, raycastTarget=False)]))
    return b


def hud_arrows(parent, centre=(620, 390), gap=150):
    """The four movement pads, right of the minimap where the left thumb rests, clear of the
    banner's place at the bottom middle."""
    x, y = centre
    for name, icon, dx, dy in [("Forward", "arrow-up", 0, 1), ("Backward", "arrow-down", 0, -1),
                               ("Left", "arrow-left", -1, 0), ("Right", "arrow-right", 1, 0)]:
        parent.add(hud_pad(name, icon, (x + dx * gap, y + dy * gap * 0.95), (0, 0), (140, 140)))


def hud_foot(foot):
    """On foot: walk, run, jump, crouch, fire, reload (the zoom is the aim canvas's toggle)."""
    hud_arrows(foot)
    foot.add(hud_pad("Fire", "fire", (-190, 200), (1, 0), (240, 240), "#ff5a1f"))
    foot.add(hud_pad("Jump", "jump", (-400, 120), (1, 0)))
    foot.add(hud_pad("Crouch", "crouch", (-400, 300), (1, 0)))
    foot.add(hud_pad("Reload", "reload", (-400, 480), (1, 0)))
    foot.add(hud_pad("Run", "run", (-600, 300), (1, 0)))
    # The aim canvas's mark: a ring round the window's crosshair.
    for aim in foot.children:
        for mark in aim.children if aim.name == "Aim" else []:
            if mark.name == "Crosshair":
                mark.components = [rect("", (0.5, 0.5), (0.5, 0.5), (0, 0), (84, 84)).components[0],
                                   comp("Image", color="#ffffff90", sprite="icon:aim", raycastTarget=False)]


def hud_drive(drive):
    """The car: the pedals on the right, the steering on the left in the scheme picked on the
    controls panel (arrows, a wheel to drag round, or tilt, which keys stand for on a desktop)."""
    drive.add(hud_pad("Forward", "pedal", (-160, 190), (1, 0), (160, 260), "#14c850", "pad"))
    drive.add(hud_pad("Brake", "brake", (-360, 140), (1, 0), (200, 150), "#b8262a", "pad"))
    drive.add(hud_pad("Backward", "reverse", (-360, 320), (1, 0)))
    drive.add(hud_pad("Nitro", "nitro", (-160, 430), (1, 0), colour="#2ec4f2"))
    for name, text, y, handler in [("Horn", "HORN", 140, "HornPlay"), ("Siren", "SIREN", 290, "SirenPlay")]:
        b = drive.add(button(name, text, (-570, y), handler, (180, 110), "#1a223ab0", amin=(1, 0),
                             arg={"ref": "."}))
        b.children[0] = label("Label", text, 40, "#ffffff")
    arrows = drive.add(rect("Steer Arrows", (0, 0), (1, 1)))
    arrows.add(hud_pad("Left", "arrow-left", (490, 330), (0, 0), (200, 200)))
    arrows.add(hud_pad("Right", "arrow-right", (730, 330), (0, 0), (200, 200)))
    wheel = drive.add(rect("Steer Wheel", (0, 0), (1, 1), active=False))
    wheel.add(hud_pad("Wheel", "wheel", (610, 370), (0, 0), (400, 400), "#1a223a70", icon_colour="#ffd24a"))
    tilt = drive.add(rect("Steer Tilt", (0, 0), (1, 1), active=False))
    sign = tilt.add(rect("Tilt", (0, 0), (0, 0), (610, 330), (320, 220),
                         [comp("Image", color="#00000050", raycastTarget=False)]))
    sign.add(hud_icon("tilt", inset=0.12))
    drive.components.append(comp("SteeringControls", arrows=ref("/GameCanvas/HUD/Drive Controls/Steer Arrows"),
                                 tilt=ref("/GameCanvas/HUD/Drive Controls/Steer Tilt"),
                                 wheel=ref("/GameCanvas/HUD/Drive Controls/Steer Wheel")))


def hud_tank(tank, fire):
    """The tank: drive on the left, its guns on the right (fire, and the next gun)."""
    hud_arrows(tank)
    for child in list(fire.children):
        if child.name == "Label":
            fire.children.remove(child)
    fire.add(hud_icon("fire"))
    tank.add(hud_pad("Fire1", "aim", (-200, 450), (1, 0), colour="#a040ff"))
    tank.add(hud_pad("Fire2", "next-gun", (-380, 170), (1, 0)))


def hud_heli(fly):
    """The helicopter: fly on the left, climb, descend and turn on the spot on the right."""
    hud_arrows(fly)
    for name, icon, at in [("Up", "climb", (-170, 360)), ("Down", "descend", (-170, 160)),
                           ("YawLeft", "turn-left", (-380, 260)), ("YawRight", "turn-right", (-380, 460))]:
        fly.add(hud_pad(name, icon, at, (1, 0), colour="#c81e96" if name in ("Up", "Down") else "#1a223a70"))


def hud_readouts(hud):
    """The cash, under the enemy counter, following every change of the balance."""
    cash = hud.add(rect("Cash", (0, 1), (0, 1), (190, -190), (340, 100),
                        [comp("Image", color="#00000090")]))
    cash.add(rect("Icon", (0, 0.5), (0, 0.5), (55, 0), (76, 76), [
        comp("Image", color="#3dd66b", sprite="icon:cash", raycastTarget=False)]))
    cash.add(rect("Amount", (0.3, 0), (1, 1), components=[
        comp("Text", text="0", fontSize=56, color="#3dd66b", alignment="MiddleCenter"),
        comp("CashReadout")], id="cashText"))


def hud_walker(chars, rigs):
    """The tank's camera rig: the walking camera's kind, behind the tank."""
    for rig in rigs.children:
        if rig.name == "Tank Camera":
            # Behind the tank, turned by a drag like the walking camera.
            rig.components = [comp("Camera", backgroundColor="#8fb8de", farClipPlane=1500, depth=1),
                              comp("ThirdPersonCamera", target=ref("/Spots/Tank"), distance=14,
                                   pivotHeight=3.5, pitch=14)]


def hud_flying_camera(fly):
    """The flying camera is on exactly while the flying controls are: it sits with them, over the
    walking camera, which stays where the player got in."""
    fly.add(Obj("Heli Camera", components=[
        comp("Camera", backgroundColor="#8fb8de", farClipPlane=1500, depth=2),
        comp("ThirdPersonCamera", target=ref("/Spots/Helicopter"), distance=16, pivotHeight=3,
             pitch=16)]))


def hud_overview_off(top):
    """The overview over the whole city is drawn under every seat's camera and never seen: off."""
    for o in top:
        if o.name == "Main Camera":
            o.components = [c.replace('{"type": "Camera", ', '{"type": "Camera", "enabled": false, ')
                            for c in o.components]


def tank_turret(top):
    """The tanks' turrets follow the camera that follows them once the player turns it: free
    roam's tank its walking-kind rig, level 3's tank the mission's tank camera, which follows
    it the same way from behind (that tank faces east)."""
    def find(objs, name):
        return next(o for o in objs if o.name == name)
    level = find(find(top, "Levels").children, "Level 3")
    for tank, rig in [(find(find(top, "Spots").children, "Tank"), "Tank Camera"),
                      (find(level.children, "Tank"), "Tank Camera New")]:
        over = json.loads(tank.overrides or "{}")
        parts = over.setdefault(".", {}).setdefault("components", [])
        ctrl = next((c for c in parts if c["type"] == "TankController"), None)
        if ctrl is None:
            ctrl = {"type": "TankController"}
            parts.append(ctrl)
        ctrl["camera"] = ref("/Rigs/" + rig, "ThirdPersonCamera")
        tank.overrides = json.dumps(over, separators=(", ", ": "))
    rig = find(find(top, "Rigs").children, "Tank Camera New")
    if not rig.components:
        rig.components = [comp("Camera", backgroundColor="#8fb8de", farClipPlane=1500, depth=1),
                          comp("ThirdPersonCamera", target=ref("/Levels/Level 3/Tank"),
                               distance=14, pivotHeight=3.5, pitch=14, yaw=90)]


def map_roads():
    """The streets as the minimap draws them: each avenue and street as a run of strips, broken
    where the park has none."""
    skip_x = {(k, j) for k in range(NX + 1) for j in range(NZ)
              if (k - 1, j) in PARK and (k, j) in PARK}
    skip_z = {(i, k) for i in range(NX) for k in range(NZ + 1)
              if (i, k - 1) in PARK and (i, k) in PARK}
    roads = []

    def runs(n, skipped):
        start = None
        for j in range(n + 1):
            if j < n and not skipped(j):
                start = j if start is None else start
            elif start is not None:
                yield start, j
                start = None
    for k in range(NX + 1):
        for a, b in runs(NZ, lambda j: (k, j) in skip_x):
            roads.append({"from": [street(k), street(a)], "to": [street(k), street(b)],
                          "width": STREET})
    for k in range(NZ + 1):
        for a, b in runs(NX, lambda i: (i, k) in skip_z):
            roads.append({"from": [street(a), street(k)], "to": [street(b), street(k)],
                          "width": STREET})
    return roads


def canvas():
    ui = Obj("GameCanvas", components=[comp("Canvas", referenceResolution=[1920, 1080])])
    # The canvases the helicopter switches: walking 0 and 4, flying 1 and 2 (3 is left alone).
    hud = ui.add(rect("HUD", (0, 0), (1, 1), id="hud", components=[comp("Controllers", Controlls=[
        ref("/GameCanvas/HUD/Foot Controls"), ref("/GameCanvas/HUD/Heli Controls"),
        ref("/GameCanvas/HUD/Heli Out"), ref("#minimap"), ref("#aimCanvas")])]))
    hud.add(button("Pause", "II", (-80, -70), "BtnPause", (110, 110), amin=(1, 1)))
    hud.add(button("Settings", "CONTROLS", (-330, -70), "SettingBtn", (320, 110), amin=(1, 1)))
    bg = hud.add(rect("Timer", (0.5, 1), (0.5, 1), (0, -70), (260, 100),
                      [comp("Image", color="#00000090")], id="timerbg"))
    bg.add(label("Text", "", 64, id="timerText"))
    counter = hud.add(rect("Enemies", (0, 1), (0, 1), (190, -70), (340, 100),
                           [comp("Image", color="#00000090")], id="enemyCounter"))
    counter.add(rect("Caption", (0, 0), (0.6, 1), components=[
        comp("Text", text="ENEMIES", fontSize=40, color="#ffffff", alignment="MiddleCenter")]))
    counter.add(rect("Count", (0.6, 0), (1, 1), components=[
        comp("Text", text="0", fontSize=56, color="#f2b01e", alignment="MiddleCenter")],
        id="enemyCount"))
    hud_readouts(hud)
    hud.add(rect("Minimap", (0, 0), (0, 0), (190, 190), (340, 340),
                 [comp("Image", color="#1b2430c0"), comp("Minimap", range=90, roads=map_roads())],
                 id="minimap"))
    foot = hud.add(rect("Foot Controls", (0, 0), (1, 1)))
    aim = foot.add(rect("Aim", (0, 0), (1, 1), id="aimCanvas"))
    aim.add(rect("Crosshair", (0.5, 0.5), (0.5, 0.5), (0, 0), (36, 36), [
        comp("Image", color="#ffffffc0", raycastTarget=False)]))
    gunshop_aiming(aim)
    hud_foot(foot)
    foot.add(hud_button_icon(button("Get In", "GET IN", (-220, 640), "CarSitting", (320, 110), target=SEATS,
                    amin=(1, 0), active=False, id="getInBtn"), "enter"))
    foot.add(hud_button_icon(button("Tank In", "TANK", (-220, 770), "RCTankSitting", (320, 110), target=SEATS,
                    amin=(1, 0), active=False, id="tankInBtn"), "enter"))
    foot.add(hud_button_icon(button("Heli In", "FLY", (-220, 900), None, (320, 110), amin=(1, 0), active=False,
                    id="heliInBtn"), "enter"))
    # The flying controls and, apart, the get-out button (it only works on the ground).
    fly = hud.add(rect("Heli Controls", (0, 0), (1, 1), active=False))
    hud_heli(fly)
    hud_flying_camera(fly)
    heli_out = hud.add(rect("Heli Out", (0, 0), (1, 1), active=False))
    heli_out.add(hud_button_icon(button("Get Out", "GET OUT", (-220, -200), None, (320, 110), amin=(1, 1),
                        active=False, id="heliOutBtn"), "exit"))
    drive = hud.add(rect("Drive Controls", (0, 0), (1, 1), active=False))
    drive.add(hud_button_icon(button("Get Out", "GET OUT", (-220, -200), "CarOut", (320, 110), target=SEATS,
                     amin=(1, 1), id="getOutBtn"), "exit"))
    # The pads the drive controls are read from (by name, while held).
    hud_drive(drive)
    # The engine-force readout, and the component that registers it for a vehicle's display.
    force = drive.add(rect("Engine Force", (0.5, 1), (0.5, 1), (0, -200), (360, 70),
                           [comp("Image", color="#00000060")]))
    force.add(label("Label", "0", 40, id="engineForceText"))
    drive.components.append(comp("UIGameController", EngineForceView=ref("#engineForceText", "Text")))
    tank = hud.add(rect("Tank Controls", (0, 0), (1, 1), active=False))
    tank.add(hud_button_icon(button("Get Out", "GET OUT", (-220, -200), "RCTankOut", (320, 110), target=SEATS,
                    amin=(1, 1), active=False, id="tankOutBtn"), "exit"))
    hud_tank(tank, tank.add(button("Fire", "FIRE", (-200, 200), "FireButton", (240, 240), colour="#d8342c",
                    target=ref("/Spots/Tank", "TankWeapon"), amin=(1, 0))))
    mission_tank_canvas(hud.add(rect("Tank Controls New", (0, 0), (1, 1), active=False)))
    # The car-for-sale offer: its buttons show while the player stands at a car for sale.
    buy = hud.add(rect("Car Buy", (0.5, 0), (0.5, 0), (0, 160), (700, 150)))
    # The seats listen to these two buttons themselves.
    buy.add(button("Buy", "BUY", (-170, 0), None, (300, 100), active=False, id="carBuyBtn"))
    buy.add(button("Cash Pack", "CASH", (170, 0), None, (300, 100), active=False, id="carCashBtn"))
    buy.add(rect("Price", (0.5, 1), (0.5, 1), (0, 40), (600, 70), [
        comp("Text", text="", fontSize=48, color="#ffffff", alignment="MiddleCenter")], id="carBuyText"))
    uber = hud.add(panel("Uber", "A PASSENGER NEEDS A RIDE", active=False, id="uberPanel"))
    uber.add(button("Accept", "ACCEPT", (-200, -100), "UberAccept", target=SEATS))
    uber.add(button("Reject", "NO", (200, -100), "UberReject", target=SEATS))

    ui.add(gunshop_panel())
    brief = ui.add(panel("Briefing", "MISSION", id="briefing"))
    brief.add(rect("Text", (0.5, 0.5), (0.5, 0.5), (0, 40), (1500, 360), [
        comp("Text", text="", fontSize=60, color="#ffffff", alignment="MiddleCenter")],
        id="briefingText"))
    brief.add(button("Ok", "OK", (0, -250), "HideMsnBriefingNow"))

    pause = ui.add(panel("Pause", "PAUSED", active=False, id="pause"))
    pause.add(button("Resume", "RESUME", (0, 60), "BtnResume", (420, 100)))
    pause.add(button("Settings", "CONTROLS", (0, -60), "SettingBtn", (420, 100)))
    pause.add(button("Menu", "MAIN MENU", (0, -180), "BtnMainMenu", (420, 100)))

    setting = ui.add(panel("Settings", "CONTROLS", active=False, id="setting"))
    for k, (handler, text) in enumerate([("Steering", "STEERING"), ("Arrows", "ARROWS"),
                                         ("Accelrometer", "TILT")]):
        setting.add(button(handler, text, ((k - 1) * 460, 0), handler, (420, 160)))
    # Out without picking a scheme: the game goes back to the speed it had.
    setting.add(button("Close", "CLOSE", (0, -250), "SettingClose", (420, 100)))

    over = ui.add(panel("Game Over", "GAME OVER", "#400000c0", active=False, id="gameOver"))
    over.add(button("Replay", "REPLAY", (-230, -200), "BtnReplay", (420, 100)))
    over.add(button("Menu", "MAIN MENU", (230, -200), "BtnMainMenu", (420, 100)))
    done = ui.add(panel("Level Complete", "LEVEL COMPLETE", "#003018c0", active=False,
                        id="levelComplete"))
    done.add(button("Next", "NEXT", (0, -80), "NextBtn", (420, 100), id="nextBtn"))
    done.add(button("Replay", "REPLAY", (-460, -200), "BtnReplay", (420, 100)))
    done.add(button("Menu", "MAIN MENU", (460, -200), "BtnMainMenu", (420, 100)))
    # Why the level ended, over either end panel.
    ui.add(rect("Condition", (0.5, 0.5), (0.5, 0.5), (0, 130), (1600, 120), [
        comp("Text", text="", fontSize=64, color="#f2b01e", alignment="MiddleCenter")],
        id="condition"))

    revive = ui.add(panel("Revive", "REVIVE?", "#000000c8", active=False, id="revivePanel"))
    revive.add(rect("Timer", (0.5, 0.5), (0.5, 0.5), (0, 80), (300, 200), [
        comp("Text", text="10", fontSize=140, color="#f2b01e", alignment="MiddleCenter")],
        id="reviveTimer"))
    revive.add(button("Watch", "WATCH VIDEO", (0, -160), None, (480, 110), id="reviveBtn"))
    pop = ui.add(panel("Ad Offer", "FREE CASH", active=False, id="addpop"))
    pop.add(rect("Text", (0.5, 0.5), (0.5, 0.5), (0, 0), (1200, 200), [
        comp("Text", text="Watch a video for free cash", fontSize=56, color="#ffffff",
             alignment="MiddleCenter")]))
    pop.add(button("Watch", "WATCH", (-230, -200), "AddPopWatch", (420, 100), target=SEATS))
    pop.add(button("Close", "CLOSE", (230, -200), "AddPopClose", (420, 100), colour="#8d99a6",
                   target=SEATS))
    # The question popup (the free-cash offer of a car for sale, the cash packs).
    popup = ui.add(rect("Popup", (0, 0), (1, 1), components=[comp(
        "MainMenuPopUp", headingText=ref("#popupHeading", "Text"),
        instructionText=ref("#popupInstruction", "Text"), positiveButton=ref("#popupYes", "Button"),
        negativeButton=ref("#popupNo", "Button"), Dialog=ref("#popupDialog"),
        ScoreText=ref("#cashText", "Text"))]))
    dialog = popup.add(rect("Dialog", (0, 0), (1, 1), components=[comp("Image", color="#000000b8")],
                            active=False, id="popupDialog"))
    box = dialog.add(rect("Box", (0.5, 0.5), (0.5, 0.5), (0, 0), (1040, 540),
                          [comp("Image", color="#232c3ff7")]))
    box.add(rect("Heading", (0.5, 1), (0.5, 1), (0, -70), (960, 90), [
        comp("Text", text="", fontSize=60, color="#f2b01e", alignment="MiddleCenter")],
        id="popupHeading"))
    box.add(rect("Instruction", (0.5, 0.5), (0.5, 0.5), (0, 30), (960, 220), [
        comp("Text", text="", fontSize=44, color="#ffffff", alignment="MiddleCenter")],
        id="popupInstruction"))
    box.add(button("Yes", "Yes", (-200, -190), None, (320, 100), id="popupYes"))
    box.add(button("No", "No", (200, -190), None, (320, 100), colour="#8d99a6", id="popupNo"))
    ui.add(rect("Wait", (0, 0), (1, 1), components=[
        comp("Image", color="#000000", raycastTarget=False)], id="wait"))
    powers_canvas(hud, foot)
    return ui


# ---- the gangster hunt and the police ---------------------------------------------------------

# Spawn points added to the twelve drawn ones, so that the hunt's gangsters come from every side
# of the city: on the pavement west of avenue k, level with the middle of block row j.
HUNT_ENEMY_SPAWNS = [(8, 0), (4, 0), (6, 1), (2, 2), (8, 3), (1, 5), (4, 7), (1, 7)]
# And the police's, on the streets of the south and the east that the drawn eight miss: the
# street south of street row k, level with the middle of block column i.
HUNT_POLICE_SPAWNS = [(1, 1), (6, 1), (3, 2), (7, 4)]
# Gangsters about the streets in free roam: killing one calls the police.
HUNT_FREE_ROAM_GANGS = [(-78.5, -35), (61.5, 105), (201.5, -105), (-148.5, 175)]


def hunt_spawns(spots):
    """The hunt's and the police's extra spawn points, after the drawn ones."""
    enemies = next(c for c in spots.children if c.name == "Enemy Spawns")
    first = len(enemies.children)
    for n, (k, j) in enumerate(HUNT_ENEMY_SPAWNS):
        enemies.add(Obj("Enemy Spawn %d" % (first + n + 1),
                        position=(street(k) - STREET / 2 - 1.5, 0.2, centre(j))))
    police = next(c for c in spots.children if c.name == "Police Spawns")
    first = len(police.children)
    for n, (i, k) in enumerate(HUNT_POLICE_SPAWNS):
        police.add(Obj("Police Spawn %d" % (first + n + 1),
                       position=(centre(i), 0, street(k) - STREET / 4)))


def hunt_city(top):
    """Free roam's gangsters, and the vehicles that kill a gangster they run into."""
    modes = next(o for o in top if o.name == "Modes")
    free = next(c for c in modes.children if c.name == "Free Roam")
    for n, (x, z) in enumerate(HUNT_FREE_ROAM_GANGS):
        free.add(Obj("Gangster %d" % (n + 1), "Enemy", position=(x, 0.2, z), rotation=(0, 90, 0)))
    spots = next(o for o in top if o.name == "Spots")
    for group in spots.children:
        vehicles = group.children if group.name in ("Cars", "Cars For Sale") else [group]
        for v in vehicles:
            if v.template in ("Car", "Tank"):
                v.components.append(comp("KillEnemy"))


def level_play(top):
    """The level's manager, its canvas, the mode roots, the player and the ambient props."""
    story_msgs = [m for m, _ in STORY]
    top.append(Obj("GameManager", components=[
        comp("GameManager", dailPause=ref("#pause"), dailGamePlay=ref("#hud"),
             dailGameOver=ref("#gameOver"), dialLevelComplete=ref("#levelComplete"),
             pnWait=ref("#wait", "Image"), pnSetting=ref("#setting"), nextBtn=ref("#nextBtn"),
             timerbg=ref("#timerbg"), msnPanel=ref("#briefing"),
             gameMsgs=ref("#briefingText", "Text"), conditiontext=ref("#condition", "Text"),
             Msg=story_msgs, stuntMsg=STUNTS,
             horn={"clip": "horn", "length": 0.8}, siren={"clip": "siren", "length": 1.5},
             btnSound={"clip": "button_click", "length": 0.15},
             checkoint={"clip": "checkpoint", "length": 0.4},
             WaterSplash={"clip": "water_splash", "length": 1.2},
             AudioListner=ref("/GameManager"), _audiosrc=ref("/GameManager", "AudioSource"),
             minimap=ref("#minimap"), m_text=ref("#timerText", "Text"),
             m_leftTime=[float(t) for _, t in STORY]),
        comp("AudioSource"), comp("AudioListener")]))
    top.append(canvas())
    # Music in play, as in the menus: a loop of its own, muted with the listener at a pause.
    top.append(Obj("City Music", components=[comp(
        "AudioSource", clip={"clip": "city_theme", "length": 120}, loop=True, playOnAwake=True,
        volume=0.45)]))

    rigs = Obj("Rigs")
    top.append(rigs)
    for name, on in [("TPS Camera", True), ("Shooters", True), ("Drive Camera", False),
                     ("Tank Camera", False), ("Tank Camera New", False)]:
        rig = rigs.add(Obj(name, active=None if on else False))
        if name == "TPS Camera":
            # On foot: behind the selected character, whichever is on (the one tagged "Player").
            rig.components = [comp("Camera", backgroundColor="#8fb8de", farClipPlane=1500, depth=1),
                              comp("ThirdPersonCamera", distance=5, aimingDistance=3.6, pitch=14)]
        if name == "Drive Camera":
            # Drawn over the city's overview camera while driving.
            rig.components = [comp("Camera", backgroundColor="#8fb8de", farClipPlane=1500, depth=1),
                              comp("CarCamera", distance=7, height=2.6)]
    starts = Obj("Start Points")
    top.append(starts)
    starts.add(Obj("Hunt Start", position=(0, 0.2, -35)))
    starts.add(Obj("Free Roam Start", position=(-35, 0.2, 0)))
    # The passenger job, on the street in front of the ice-cream shop: the player starts by the
    # job's car, picks the passenger up at the shop's door and drops them off at the corner.
    starts.add(Obj("Uber Start", active=False, position=(84, 0.2, -131)))
    for name, (x, z) in [("Uber Pick", (105, -137)), ("Uber Drop", (128, -137))]:
        starts.add(Obj(name, tag=name.replace(" ", ""), active=False, position=(x, 0.2, z),
                       components=[box_collider(center=(0, 2, 0), size=(4, 4, 4), trigger=True),
                                   comp("MapItem", kind="Pickup", color="#2ec4f2", size=1.2)]))
    passenger = Obj("Passenger", "Fighter", tag="Untagged", active=False, position=(105, 0.2, -131.5),
                    rotation=(0, 180, 0))
    starts.add(passenger)

    chars = Obj("Characters", position=(-35, 0.2, 0), components=[comp("Characters")])
    top.append(chars)
    for name, colour in FIGHTERS:
        # Off until the characters root switches on the selected one: only that one binds the
        # revive button.
        f = chars.add(Obj(name, "Fighter", tag="Player", active=False))
        f.overrides = json.dumps({
            "Body/Torso": {"components": [{"type": "ShapeRenderer", "color": colour}]},
            "Body/Arm L/Sleeve": {"components": [{"type": "ShapeRenderer", "color": colour}]},
            "Body/Arm R/Sleeve": {"components": [{"type": "ShapeRenderer", "color": colour}]}},
            separators=(", ", ": "))
        f.components = [
            # Walked by the character controller, turned with the third-person camera.
            comp("CapsuleCollider", center=[0, 0.9, 0], radius=0.4, height=1.8),
            comp("Rigidbody", mass=70, freezeRotation=True),
            comp("CharacterController", camera=ref("/Rigs/TPS Camera", "ThirdPersonCamera")),
            comp("ReviveHealthController", maxHealth=100, revive_panel=ref("#revivePanel"),
                 revive_btn=ref("#reviveBtn", "Button"), Timer=ref("#reviveTimer", "Text")),
            comp("ShooterHud", healthController=ref(".", "ReviveHealthController")),
            comp("GenericAnimation", animator=ref(".", "Animator"), trigger="Cheer"),
            comp("WeaponController", muzzle=ref("./Muzzle"), weapons=[
                {"name": "Pistol", "damage": 34, "rateOfFire": 3, "range": 50, "spread": 1,
                 "ammo": {"clipSize": 12, "inClip": 12, "reserve": 120}}]),
            comp("ShooterManager", alwaysAim=True, fireButton="Fire"),
            comp("ItemManager", weaponController=ref(".", "WeaponController"))]
        f.add(Obj("Muzzle", position=(0, 1.5, 0.6)))
        gunshop_fighter(f)
    powers_characters(chars)
    hud_walker(chars, rigs)

    modes = Obj("Modes")
    top.append(modes)
    modes.add(Obj("Story", active=False, components=[comp("LevelManager", Levels=[
        ref("/Levels/Level %d" % (n + 1)) for n in range(12)])]))
    modes.add(Obj("Hunt", active=False, components=[comp("EnemiesSpawner", Enemies=[
        {"template": "Enemy"}], Spawnpoints=[
        ref("/Spots/Enemy Spawns/Enemy Spawn %d" % (n + 1))
        for n in range(12 + len(HUNT_ENEMY_SPAWNS))])]))
    modes.add(Obj("Free Roam", active=False, components=[comp("PoliceSpawn", Police=[
        {"template": "Police"}], spawnpoints=[
        ref("/Spots/Police Spawns/Police Spawn %d" % (n + 1)) for n in range(8 + len(HUNT_POLICE_SPAWNS))],
        spawnrate=1)]))
    stunt_root = modes.add(Obj("Stunts", active=False, components=[comp("StuntLevelManager", Levels=[
        ref("/Stunt Levels/Stunt %d" % (n + 1)) for n in range(5)])]))
    stunt_root.add(Obj("Car Stand", active=False, position=(0, 0.2, -HALF - 250)))

    top.append(Obj("SiitingCar", components=[comp(
        "SiitingCar", drivecam=ref("/Rigs/Drive Camera"), shooters=ref("/Characters"),
        tpscam=ref("/Rigs/TPS Camera"), pnWait=ref("#wait"),
        drivecanvas=ref("/GameCanvas/HUD/Drive Controls"), characters=ref("/Characters"),
        characterpoint=ref("/Start Points/Hunt Start"), ecounter=ref("#enemyCounter"),
        footcanvas=ref("/GameCanvas/HUD/Foot Controls"), minimap=ref("#minimap"),
        UberStartPoint=ref("/Start Points/Uber Start"), UberEndPoint=ref("/Start Points/Uber Drop"),
        uberPickpoint=ref("/Start Points/Uber Pick"),
        TankCanvasNew=ref("/GameCanvas/HUD/Tank Controls New"),
        tankcamnew=ref("/Rigs/Tank Camera New"),
        freemodestartpoint=ref("/Start Points/Free Roam Start"), City=ref("/Buildings"),
        Modes=[ref("/Modes/Story"), ref("/Modes/Hunt"), ref("/Modes/Free Roam"),
               ref("/Modes/Stunts")],
        Tank=ref("/Spots/Tank"), TankCam=ref("/Rigs/Tank Camera"),
        TankCanvas=ref("/GameCanvas/HUD/Tank Controls"), UberPanel=ref("#uberPanel"),
        m_leftTime=float(HUNT_SECONDS), m_leftTimetwo=float(STUNT_SECONDS),
        CarBuyButton=ref("#carBuyBtn", "Button"), CarCashPack=ref("#carCashBtn", "Button"),
        CarBuy=ref("#carBuyText", "Text"), addpop=ref("#addpop"),
        uberpassanger=ref("/Start Points/Passenger"), carselectst=ref("/Modes/Stunts/Car Stand"),
        m_text=ref("#timerText", "Text"))]))

    gunshop(top)
    # Ambient life: spinning signs over the landmarks, riders round the park.
    props = Obj("Props")
    top.append(props)
    for name, (x, z), colour in [("Ice Cream Sign", (centre(5), centre(2) - 16), "#f28ab2"),
                                 ("Gun Shop Sign", (centre(2) - 10, centre(1) - 16), "#d8342c"),
                                 ("Showroom Sign", (centre(5), centre(5) - 22), "#2ec4f2")]:
        sign = props.add(Obj(name, position=(x, 14, z), components=[
            comp("Rotator", curve={"linear": [0, 0, 1, 1]}, speed=90)]))
        sign.add(Obj("Board", scale=(6, 2, 0.3), components=[shape("Box", colour)]))
    path = Obj("Waypoints", components=[comp("WaypointManager")])
    top.append(path)
    px, pz, r = -140.0, 140.0, 68.0
    ring = [(px - r, pz - r), (px + r, pz - r), (px + r, pz + r), (px - r, pz + r)]
    for lap in range(6):
        for k, (x, z) in enumerate(ring):
            path.add(Obj("Point %d" % (lap * 4 + k + 1), position=(x, 0.2, z),
                         components=[comp("Waypoint")]))
    riders = Obj("Riders")
    top.append(riders)
    for k, colour in enumerate(["#e0e0e0", "#f2b01e", "#3d8a3a"]):
        x, z = ring[k]
        rider = riders.add(Obj("Rider %d" % (k + 1), position=(x, 0.2, z), components=[
            comp("WaypointRider", _targetWaypoint=k, movementSpeed=5 + k)]))
        rider.add(Obj("Bike", position=(0, 0.5, 0), scale=(0.3, 0.6, 1.6),
                      components=[shape("Box", "#262626")]))
        rider.add(Obj("Rider", position=(0, 1.3, 0), scale=(0.5, 0.9, 0.4),
                      components=[shape("Box", colour)]))


CAR_COLOURS = ["#c0392b", "#2e6fb0", "#f2f2f2", "#1d1d1f", "#3d8a3a", "#e2b13c", "#8a3d8a"]


# The free-roam showroom's cars, in carousel order: name, price, speed, colour. Each car's id for
# its ownership flag is its place here, so the flag the purchase writes is the one the shop reads;
# the first is owned from the first run (its flag is set then), so it costs nothing.
SHOWROOM_CARS = [("CITY HATCH", 0, 55, "#f2f2f2"), ("ROADSTER", 2000, 70, "#c0392b"),
                 ("GT COUPE", 4500, 82, "#2e6fb0"), ("SUPER V12", 8000, 95, "#e2b13c")]
# The stunt shop's cars, in the main menu's order, with the colours the menu shows them in.
STUNT_CARS = [("Dune Buggy", "#d0a23c"), ("Muscle V8", "#b8342e"), ("Rally Storm", "#2f7fc0"),
              ("Hyper X", "#3bb39a")]
# The layer the player's collider is on: the showroom's door reacts to it alone.
PLAYER_LAYER = 8
SHOP = ref("#showroom", "FreeModeCars")


def showroom_find(objs, *names):
    """The object at a path of names below a list of objects."""
    for name in names:
        objs = [o for o in objs if o.name == name][0]
        last, objs = objs, objs.children
    return last


def showroom(top):
    """The free-roam showroom in the city, its panel on the gameplay canvas, the stunt car stand."""
    showroom_hall(showroom_find(top, "Landmarks", "Car Showroom"), showroom_find(top, "Modes", "Free Roam"))
    showroom_canvas(showroom_find(top, "GameCanvas"))
    showroom_stunt_cars(showroom_find(top, "Modes", "Stunts", "Car Stand"),
                        showroom_find(top, "Stunt Levels").children)
    for fighter in showroom_find(top, "Characters").children:
        fighter.layer = PLAYER_LAYER


def showroom_car(n, name, at, colour):
    """A car on a display: parked, its entry off until it is owned, a sign for want of cash."""
    entry = {"components": [{"type": "DriveVehicle", "button": ref("#getInBtn"),
                             "AimCanvas": ref("#aimCanvas"), "Caroutbutton": ref("#getOutBtn")}]}
    if n > 0:
        entry["active"] = False
    overrides = {"Entry": entry, "Body": {"components": [{"type": "ShapeRenderer", "color": colour}]}}
    # Only the car the shop shows is out; it faces the street.
    car = Obj("Showroom Car %d" % (n + 1), "Car", active=n == 0, position=at, rotation=(0, 180, 0),
              overrides=json.dumps(overrides, separators=(", ", ": ")))
    sign = car.add(Obj("No Cash", active=False, position=(0, 2.8, 0)))
    sign.add(Obj("Board", scale=(2.4, 0.6, 0.1), components=[shape("Box", "#d8342c")]))
    return car


def showroom_hall(hall, free_roam):
    """Four cars on the forecourt's displays, the shop camera, and the door that opens the shop.

    The door is free roam's: it belongs to that mode's root, so no mission opens the shop."""
    hall.id = "showroom"
    xs = [-13.5, -4.5, 4.5, 13.5]
    # The template's three displays move aside for a fourth and a walk to the doors between them.
    overrides = json.loads(hall.overrides) if hall.overrides else {}
    for k in range(3):
        overrides["Display %d" % (k + 1)] = {"transform": {"position": [xs[k], 0.3, -10]}}
        overrides["Display %d/Plinth" % (k + 1)] = {"transform": {"scale": [8, 0.3, 8]}}
    hall.overrides = json.dumps(overrides, separators=(", ", ": "))
    d4 = hall.add(Obj("Display 4", position=(xs[3], 0.3, -10)))
    d4.add(Obj("Plinth", position=(0, 0.15, 0), scale=(8, 0.3, 8),
               components=[shape("Cylinder", "#b7bcc2")]))
    # What the cars stand on: the plinths' tops.
    stands = hall.add(Obj("Stands"))
    for k, x in enumerate(xs):
        stands.add(Obj("Stand %d" % (k + 1), position=(x, 0.3, -10),
                       components=[box_collider(center=(0, 0.15, 0), size=(6.4, 0.3, 6.4))]))
    items = []
    for n, (name, price, speed, colour) in enumerate(SHOWROOM_CARS):
        car = hall.add(showroom_car(n, name, (xs[n], 0.6, -10), colour))
        items.append({"model": ref("./" + car.name), "price": price, "speed": speed,
                      "Playername": ref("#showroomName", "Text"), "CarName": name, "CarId": n,
                      "cartext": ref("./%s/No Cash" % car.name),
                      "DriveTrigger": ref("./%s/Entry" % car.name)})
    # Over the street, looking at the forecourt; drawn over the city's cameras while shopping.
    hall.add(Obj("Shop Camera", active=False, position=(0, 4, -25), rotation=(10, 0, 0),
                 components=[comp("Camera", backgroundColor="#8fb8de", farClipPlane=600, depth=3)]))
    x, y, z = hall.position
    free_roam.add(Obj("Showroom Door", position=(x, y, z - 4.5), components=[
        box_collider(center=(0, 1, 0), size=(6, 2, 2.4), trigger=True), comp("SelectCar"),
        comp("MapItem", kind="Shop", color="#2ec4f2", size=1.2)]))

    def b(name):
        return ref("#showroom" + name, "Button")

    hall.components.append(comp(
        "FreeModeCars", stuntcar=items, toogleleft=b("Left"), toogleright=b("Right"),
        next_btn=b("Select"), purchase=b("Buy"), Next=b("Continue"),
        Pricetext=ref("#showroomPrice", "Text"), speedtext=ref("#showroomSpeed", "Text"),
        selectedtext=ref("#showroomSelect/Label", "Text"), Totalscore=ref("#showroomCash", "Text"),
        enoughcash=ref("#showroomNeed", "Text"), ENOUGHCASHPANEL=ref("#showroomNoCash"),
        carpanel=ref("#showroomPanel"), shopcam=ref("./Shop Camera"), shoptrigger=ref("/Modes/Free Roam/Showroom Door")))


def showroom_button(name, text, pos, clicks, size=(300, 100), colour="#f2b01e", amin=(0.5, 0.5),
                    interactable=True, **kw):
    """A button whose clicks are given as (target, handler[, arg]) triples."""
    listeners = []
    for click in clicks:
        listener = {"target": click[0], "handler": click[1]}
        if len(click) > 2:
            listener["arg"] = click[2]
        listeners.append(listener)
    fields = {"onClick": listeners} if interactable else {"interactable": False, "onClick": listeners}
    b = rect(name, amin, amin, pos, size, [comp("Image", color=colour), comp("Button", **fields)],
             **kw)
    b.add(label("Label", text, 44, "#141414"))
    return b


def showroom_canvas(ui):
    """The shop's panel, over the shop camera's view; the popup stays over it and shows the cash."""
    switch = ref("#showroomPanel", "PanelSwitch")
    shop = rect("Showroom", (0, 0), (1, 1), active=False, id="showroomPanel",
                components=[comp("PanelSwitch")])
    shop.add(rect("Title", (0.5, 1), (0.5, 1), (0, -70), (1000, 110), [
        comp("Text", text="CAR SHOWROOM", fontSize=72, color="#f2b01e", alignment="MiddleCenter")]))
    shop.add(showroom_button("Back", "BACK", (150, -70), [(SHOP, "Back")], (240, 100), "#8d99a6",
                             amin=(0, 1), id="showroomBack"))
    cash = shop.add(rect("Cash", (1, 1), (1, 1), (-210, -70), (360, 100),
                         [comp("Image", color="#00000090")]))
    cash.add(rect("Caption", (0, 0), (0.45, 1), components=[
        comp("Text", text="CASH", fontSize=40, color="#ffffff", alignment="MiddleCenter")]))
    cash.add(rect("Amount", (0.45, 0), (1, 1), components=[
        comp("Text", text="0", fontSize=48, color="#f2b01e", alignment="MiddleCenter"),
        comp("CashReadout")],
        id="showroomCash"))
    card = shop.add(rect("Card", (0.5, 1), (0.5, 1), (0, -250), (900, 220),
                         [comp("Image", color="#00000090")]))
    card.add(rect("Name", (0, 0.55), (1, 1), components=[
        comp("Text", text="", fontSize=64, color="#ffffff", alignment="MiddleCenter")],
        id="showroomName"))
    for k, (caption, ident) in enumerate([("PRICE", "showroomPrice"), ("SPEED", "showroomSpeed")]):
        half = card.add(rect(caption.title(), (0.5 * k, 0), (0.5 * k + 0.5, 0.55)))
        half.add(rect("Caption", (0, 0), (0.5, 1), components=[
            comp("Text", text=caption, fontSize=40, color="#b9c4cc", alignment="MiddleRight")]))
        half.add(rect("Value", (0.5, 0), (1, 1), components=[
            comp("Text", text="", fontSize=48, color="#f2b01e", alignment="MiddleLeft")], id=ident))
    # The carousel's arrows; the left one starts disabled, so the first car is an end.
    shop.add(showroom_button("Left", "<", (110, 40), [(SHOP, "ToggleLeft")], (150, 200), amin=(0, 0.5),
                             interactable=False, id="showroomLeft"))
    shop.add(showroom_button("Right", ">", (-110, 40), [(SHOP, "ToggleRight")], (150, 200),
                             amin=(1, 0.5), id="showroomRight"))
    # Above the banner ad's place. The shop binds the buy button itself.
    shop.add(showroom_button("Buy", "BUY", (-340, 250), [], (320, 110), amin=(0.5, 0),
                             id="showroomBuy"))
    shop.add(showroom_button("Select", "Select", (0, 250), [(SHOP, "Selected")], (320, 110),
                             amin=(0.5, 0), id="showroomSelect"))
    shop.add(showroom_button("Continue", "CONTINUE", (340, 250), [(SHOP, "OnNext")], (320, 110),
                             "#3d8a3a", amin=(0.5, 0), id="showroomContinue"))
    # Short of cash: the price asked, free cash by video, and the cash packs.
    short = shop.add(rect("No Cash", (0, 0), (1, 1), components=[comp("Image", color="#000000a0")],
                          active=False, id="showroomNoCash"))
    box = short.add(rect("Box", (0.5, 0.5), (0.5, 0.5), (0, 0), (1300, 620),
                         [comp("Image", color="#232c3ff7")]))
    box.add(rect("Heading", (0.5, 1), (0.5, 1), (0, -70), (1200, 90), [
        comp("Text", text="NOT ENOUGH CASH", fontSize=64, color="#f2b01e", alignment="MiddleCenter")]))
    need = box.add(rect("Need", (0.5, 1), (0.5, 1), (0, -160), (1200, 70)))
    need.add(rect("Caption", (0, 0), (0.5, 1), components=[
        comp("Text", text="PRICE", fontSize=40, color="#b9c4cc", alignment="MiddleRight")]))
    need.add(rect("Value", (0.5, 0), (1, 1), components=[
        comp("Text", text="", fontSize=48, color="#ffffff", alignment="MiddleLeft")],
        id="showroomNeed"))
    box.add(rect("Packs Caption", (0.5, 0.5), (0.5, 0.5), (0, 40), (1200, 60), [
        comp("Text", text="CASH PACKS", fontSize=40, color="#b9c4cc", alignment="MiddleCenter")]))
    # A pack's button chooses its product and asks about it (the question's "Yes" buys it).
    for k, (sku, amount) in enumerate([("cp_1", 2000), ("cp_2", 4000), ("cp_3", 8000),
                                       ("cp_4", 20000), ("cp_5", 30000)]):
        box.add(showroom_button("Pack %d" % (k + 1), str(amount), ((k - 2) * 240, -40),
                                [(SEATS, "StoreCoins", sku), (SEATS, "BuyCashPack")], (220, 100),
                                "#2ec4f2", id="showroomPack%d" % (k + 1)))
    box.add(showroom_button("Free Cash", "FREE CASH", (-200, -210), [(SHOP, "OnFreeCash")],
                            (360, 100), id="showroomFreeCash"))
    box.add(showroom_button("Ok", "OK", (200, -210), [(switch, "Hide", ref("#showroomNoCash"))],
                            (360, 100), "#8d99a6", id="showroomNoCashOk"))
    # Drawn before the popup, so the popup's questions come on top.
    popup = showroom_find(ui.children, "Popup")
    ui.children.insert(ui.children.index(popup), shop)
    for k, c in enumerate(popup.components):
        fields = json.loads(c)
        if fields["type"] == "MainMenuPopUp":
            fields["ScoreText"] = ref("#showroomCash", "Text")
            popup.components[k] = comp(fields.pop("type"), **fields)


def showroom_stunt_cars(stand, stunt_levels):
    """The stunt cars' bodies on the stand, and a place for the stand at each stunt course's start.

    Only the stored car shows; in the stunt mode the stand goes to the course that is on."""
    points = []
    for n, level in enumerate(stunt_levels):
        level.add(Obj("Car Point", position=(0, 0, 4)))
        points.append(ref("/Stunt Levels/%s/Car Point" % level.name))
    cars = stand.add(Obj("Stunt Cars", components=[comp("GamePlayCars", carpoints=points)]))
    for name, colour in STUNT_CARS:
        # Driven from the start, with no walking up to it: no entry volume, the controller on, and
        # a camera of its own that follows it (the stand shows one car, so one camera draws).
        overrides = {".": {"components": [{"type": "Rigidbody", "isKinematic": False},
                                          {"type": "CarController", "enabled": True}]},
                     "Entry": {"active": False},
                     "Body": {"components": [{"type": "ShapeRenderer", "color": colour}]}}
        # Tagged as the player's: it is driven all the time it shows.
        car = cars.add(Obj(name, "Car", tag="Player", active=False,
                           overrides=json.dumps(overrides, separators=(", ", ": "))))
        car.add(Obj("Chase Camera", components=[
            comp("Camera", backgroundColor="#8fb8de", farClipPlane=1500, depth=2),
            comp("CarCamera", playerCar=ref("..", "CarController"), distance=7, height=2.6)]))


def street_car(n, at, yaw=0):
    """A drivable car parked on a street, its entry bound to the get-in and get-out buttons."""
    entry = {"components": [{"type": "DriveVehicle", "button": ref("#getInBtn"),
                             "AimCanvas": ref("#aimCanvas"), "Caroutbutton": ref("#getOutBtn")}]}
    body = {"components": [{"type": "ShapeRenderer", "color": CAR_COLOURS[n % len(CAR_COLOURS)]}]}
    return Obj("Car %d" % (n + 1), "Car", position=at, rotation=(0, yaw, 0) if yaw else None,
               overrides=json.dumps({"Entry": entry, "Body": body}, separators=(", ", ": ")))


# The power characters: the bought fighters (Vega, Kane, Nova and Titan) carry the five attacks;
# Marco, the free one, fights with his gun alone.
POWER_FIGHTERS = (1, 2, 3, 4)
# The attacks in the order of the power buttons: virtual button, animator bool, label, colour.
POWERS = [("H", "Attack", "RAY", "#2f7bff"), ("U", "PunchAttack", "PUNCH", "#3fdc5a"),
          ("L", "IceAttack", "ICE", "#a8f0ff"), ("K", "PinkAttack", "PINK", "#ff4fc3"),
          ("O", "RedAttack", "RED", "#ff2a1a")]
# What the attacks hit: the streets' solid things and the enemies' layer.
POWER_TARGETS = ["Default", 9]


def powers_template(name):
    """A template file of scenes/templates as a dict (its // comments left out)."""
    path = os.path.join(os.path.dirname(OUT), "templates", name + ".json")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    out, i, quoted = [], 0, False
    while i < len(text):
        c = text[i]
        if quoted:
            out.append(c)
            if c == "\\":
                out.append(text[i + 1])
                i += 1
            elif c == '"':
                quoted = False
        elif c == '"':
            quoted = True
            out.append(c)
        elif text.startswith("//", i):
            while i < len(text) and text[i] != "\n":
                i += 1
            continue
        else:
            out.append(c)
        i += 1
    return json.loads("".join(out))


def powers_fade(colour):
    """Colour over a particle's life: bright at birth, the colour, then gone."""
    return [{"time": 0, "color": "#ffffff"}, {"time": 0.25, "color": colour},
            {"time": 1, "color": colour[:7] + "00"}]


def powers_particles(colour, **fields):
    """A burst of coloured particles that plays once and switches its effect off after."""
    d = dict(looping=False, duration=0.5, rateOverTime=60, burst=24, maxParticles=200,
             lifetime=[0.3, 0.6], startSpeed=[1, 3], startSize=[0.12, 0.3], coneAngle=60,
             startColor=colour, colorOverLifetime=powers_fade(colour),
             sizeOverLifetime={"linear": [0, 1, 1, 0.2]}, disableWhenDone=True)
    d.update(fields)
    return comp("ParticleSystem", **d)


def powers_ray(name, colour, hue):
    """A ray from the hand: a flash there and a bolt that flies ahead until it hits something,
    killing an enemy it hits; its sparks at the hit are recoloured to the ray's hue."""
    ray = Obj(name, active=False, components=[powers_particles(colour, duration=1.2, burst=16,
                                                               rateOverTime=20, coneAngle=40)])
    bolt = ray.add(Obj("Bolt", position=(0, 0, 0.3), components=[
        comp("EffectProjectile", Distance=60, Speed=45, MinSpeed=45, CollidesWith=POWER_TARGETS,
             EffectsOnCollision=[{"template": "PowerHit"}], CollisionOffset=0.1,
             DestroyTimeDelay=1, DeactivatedObjectsOnCollision=[ref("./Core")], HUE=hue),
        comp("ParticleSystem", duration=1, rateOverTime=120, maxParticles=300,
             lifetime=[0.2, 0.4], startSpeed=[0, 0.5], startSize=[0.15, 0.3], coneAngle=10,
             startColor=colour, colorOverLifetime=powers_fade(colour),
             sizeOverLifetime={"linear": [0, 1, 1, 0]})]))
    bolt.add(Obj("Core", scale=(0.3, 0.3, 0.9), components=[shape("Sphere", colour)]))
    return ray


def powers_glow(name, colour):
    """A glow round the body as an attack starts."""
    return Obj(name, active=False, components=[powers_particles(
        colour, duration=0.6, burst=40, coneAngle=180, startSpeed=[0.5, 2])])


def powers_effects(f):
    """The follow points and the attack effects below a power character."""
    blue, green, ice, pink, red = (colour for _, _, _, colour in POWERS)
    # Follow points: the right hand (moved by the attack clips), the chest, the body and the
    # spot in front where the ice lands.
    f.add(Obj("Right Hand", position=(0.4, 0.86, 0)))
    f.add(Obj("Left Hand", position=(-0.4, 0.86, 0)))
    f.add(Obj("Attach Point", position=(0, 1.3, 0.25)))
    f.add(Obj("Body Point", position=(0, 1.1, 0)))
    f.add(Obj("Ice Attach", position=(0, 0.2, 3)))
    f.add(powers_glow("Blue Glow", blue))
    f.add(powers_ray("Blue Ray", blue, 0.6))
    # The green punch: a flash at the fist and a wave that flies on and pushes what it meets.
    punch = f.add(Obj("Green Punch", active=False, components=[powers_particles(green, duration=0.7)]))
    wave = punch.add(Obj("Wave", position=(0, 0, 0.8), components=[
        comp("AttackEffectMotion", speed=18, maxDistance=8, radius=0.3, layers=POWER_TARGETS,
             hideOnHit=[ref("./Core")], hitEffects=[{"template": "PowerHit"}], hitEffectLife=1,
             hue=0.33, returnToStart=True),
        comp("AttackEffectForce", radius=1, force=400, falloff=True, layers=POWER_TARGETS)]))
    wave.add(Obj("Core", scale=(0.5, 0.5, 0.3), components=[shape("Sphere", green)]))
    # The ice: a burst where it lands that pulls bodies in, and frost falling round the body.
    f.add(Obj("Ice Burst", active=False, components=[
        powers_particles(ice, duration=1.2, burst=60, rateOverTime=80, coneAngle=35,
                         startSpeed=[2, 5], lifetime=[0.5, 1], gravityModifier=0.4),
        comp("AttackEffectForce", radius=4, force=-300, layers=POWER_TARGETS)]))
    f.add(Obj("Frost", active=False, position=(0, 2.6, 0), rotation=(90, 0, 0), components=[
        powers_particles("#e8fbff", duration=1.2, burst=0, rateOverTime=90, coneAngle=70,
                         startSpeed=[0.5, 1.5], lifetime=[0.6, 1.2], startSize=[0.05, 0.12])]))
    # The pink attack: an aura round the body and a beam ahead, its end sparkling.
    aura = f.add(Obj("Pink Aura", active=False, components=[
        powers_particles(pink, duration=1, burst=50, rateOverTime=70, coneAngle=180,
                         startSpeed=[0.5, 1.5], lifetime=[0.4, 0.8]),
        comp("AttackEffectRay", maxLength=25, interval=0.1, layers=POWER_TARGETS,
             impact=ref("./Beam End"))]))
    aura.add(Obj("Beam End", components=[comp(
        "ParticleSystem", duration=1, rateOverTime=50, maxParticles=100, lifetime=[0.2, 0.4],
        startSpeed=[1, 2], startSize=[0.1, 0.25], coneAngle=180, startColor=pink,
        colorOverLifetime=powers_fade(pink))]))
    f.add(powers_glow("Red Glow", red))
    f.add(powers_ray("Red Ray", red, 0))
    # The bag a fighter carries on his back in the story missions.
    f.add(Obj("Bag", active=False, position=(0, 1.25, -0.28), scale=(0.45, 0.55, 0.22),
              components=[shape("Box", "#6b4a2b")]))


def powers_clip(length, events, arm=None, hand=None, both=False):
    """An attack clip: its events, the right arm raised along `arm` and the hand point along
    `hand` (both arms with `both`)."""
    clip = {"length": length, "events": [{"time": t, "handler": h} for t, h in events]}
    tracks = []
    if arm:
        keys = [{"time": t, "value": v} for t, v in arm]
        tracks.append({"path": "Body/Arm R", "rotation": keys})
        if both:
            tracks.append({"path": "Body/Arm L", "rotation": keys})
    if hand:
        tracks.append({"path": "Right Hand", "position": [{"time": t, "value": v} for t, v in hand]})
    clip["tracks"] = tracks
    return clip


def powers_animator():
    """The fighter's state machine with the five attack states: a power button's bool starts its
    attack; the clip switches the effects on and resets the bools."""
    fighter = next(c for c in powers_template("Fighter")["components"] if c["type"] == "Animator")
    # The right arm swings up to point ahead of the chest, the hand in front of the body's
    # middle, so that what leaves the hand flies where the fighter faces.
    down, out = [0, 0, 0], [-90, -25, 0]
    rest, reach = [0.4, 0.86, 0], [0.12, 1.5, 0.62]
    aimed = lambda at, back, end: ([(0, down), (at, out), (back, out), (end, down)],
                                   [(0, rest), (at, reach), (back, reach), (end, rest)])
    blue_arm, blue_hand = aimed(0.25, 0.8, 1)
    punch_arm, punch_hand = aimed(0.15, 0.4, 0.7)
    pink_arm, _ = aimed(0.2, 0.8, 1)
    states = [
        ("Blue Ray", "Attack", powers_clip(1, [(0.15, "BlueEffect"), (0.3, "BlueCharacterEffect"),
                                               (0.3, "RaycasterOn"), (0.9, "AttackReseter")],
                                           blue_arm, blue_hand)),
        ("Green Punch", "PunchAttack", powers_clip(0.7, [(0.15, "PunchCharacterEffectTwo"),
                                                         (0.65, "AttackReseter")],
                                                   punch_arm, punch_hand)),
        ("Ice Attack", "IceAttack", powers_clip(1.2, [(0.3, "ActivateIceAttack"),
                                                      (0.35, "AdditionalIceEffect"),
                                                      (1.1, "IceAttackFalse")],
                                                [(0, down), (0.3, [0, 0, 170]), (1, [0, 0, 170]),
                                                 (1.2, down)], both=True)),
        ("Pink Attack", "PinkAttack", powers_clip(1, [(0.2, "PinkTypeEffect"),
                                                      (0.25, "ActivateAdditionalEffect"),
                                                      (0.6, "PinkAttackDelya"),
                                                      (0.95, "PinkAttackFalse")],
                                                  pink_arm, both=True)),
        ("Red Ray", "RedAttack", powers_clip(1, [(0.15, "RedEffect"), (0.3, "RedCharacterEffect"),
                                                 (0.9, "AttackReseter")], blue_arm, blue_hand)),
    ]
    idle = fighter.get("defaultState") or fighter["states"][0]["name"]
    anim = {"type": "Animator"}
    # The five bools, and the one the effects clear for the red ray (nothing tests it).
    anim["parameters"] = fighter.get("parameters", []) + [
        {"name": b, "type": "Bool"} for b in [p for _, p, _, _ in POWERS] + ["RedParticles"]]
    # Every state of the fighter starts an attack whose bool is on, before its own ways out; an
    # attack plays to its end, so two bools on at once play one attack, not both in turns.
    starts = [{"to": name, "conditions": [{"parameter": b}]} for name, b, _ in states]
    anim["states"] = [dict(st, transitions=starts + st.get("transitions", []))
                      for st in fighter["states"]] + [
        {"name": name, "clip": clip, "transitions": [{"to": idle, "hasExitTime": True}]}
        for name, _, clip in states]
    return anim


def powers_character(f):
    """A fighter of the characters root made a power character."""
    overrides = json.loads(f.overrides) if f.overrides else {}
    overrides.setdefault(".", {}).setdefault("components", []).append(powers_animator())
    f.overrides = json.dumps(overrides, separators=(", ", ": "))
    powers_effects(f)
    f.components.append(comp(
        "ParticleEffect", PlayerRightHandPoint=ref("./Right Hand"),
        PlayerLeftHandPoint=ref("./Left Hand"), PlayerAttchPoint=ref("./Attach Point"),
        BlueRayHandOptimized=ref("./Blue Ray"), EffectBlue=ref("./Blue Glow"),
        Effect20_Hand=ref("./Green Punch"), EffectIce22=ref("./Ice Burst"), Add=ref("./Frost"),
        IceAttach=ref("./Ice Attach"), PinkEffect16=ref("./Pink Aura"), Body=ref("./Body Point"),
        RedRayHandOptimized=ref("./Red Ray"), EffectRed=ref("./Red Glow"),
        anim=ref(".", "Animator"), Bag=ref("./Bag")))


def powers_characters(chars):
    """The characters root's lists, sounds and pictures, and the power characters' attacks."""
    chars.components = [comp(
        "Characters", Characterlist=[ref("./" + c.name) for c in chars.children],
        SoundEffects=ref(".", "AudioSource"), EffectsClip=[{"clip": "power_blast", "length": 0.6}],
        Effectsimage=[ref("#powerPicture%d" % (k + 1), "Image") for k in range(3)],
        EffectsPunch=[{"clip": "power_punch", "length": 0.3}],
        imageclip={"clip": "picture_hit", "length": 0.3},
        PowersButtons=[ref("#powers%d" % k, "Button") for k in range(len(chars.children))]),
        comp("AudioSource")]
    for k, f in enumerate(chars.children):
        if k in POWER_FIGHTERS:
            powers_character(f)


def powers_canvas(hud, foot):
    """The power buttons of each character on the on-foot controls (only the selected
    character's group is switched on), and the picture effects over the HUD."""
    for k, _ in enumerate(FIGHTERS):
        # A group down the left edge, between the cash and the minimap. Its own button is off:
        # it draws nothing and takes no touch, so a character without powers shows no box.
        group = foot.add(rect("Powers %d" % k, (0, 1), (0, 1), (110, -480), (190, 460),
                              [comp("Button", enabled=False)],
                              active=False, id="powers%d" % k))
        if k not in POWER_FIGHTERS:
            continue
        for n, (name, _, text, colour) in enumerate(POWERS):
            clicks = [{"target": ref(".", "VirtualButton"), "handler": "Tap"},
                      {"target": ref("/Characters", "Characters"),
                       "handler": "EffectsPunches" if name == "U" else "EffectsActivate", "arg": n}]
            b = group.add(rect(text.title(), (0.5, 1), (0.5, 1), (0, -46 - 92 * n), (180, 84), [
                comp("Image", color=colour[:7] + "d0"), comp("Button", onClick=clicks),
                comp("VirtualButton", buttonName=name)], id="power%d%s" % (k, name)))
            b.add(label("Label", text, 40, "#141414"))
    for k, (text, colour) in enumerate([("POW!", "#f2b01e"), ("BOOM!", "#ff5a2a"),
                                        ("WHAM!", "#2ec4f2")]):
        pic = hud.add(rect("Picture %d" % (k + 1), (0.5, 0.5), (0.5, 0.5), (0, 260), (560, 200),
                           [comp("Image", color=colour + "e0", raycastTarget=False)],
                           active=False, id="powerPicture%d" % (k + 1)))
        pic.add(label("Text", text, 120, "#141414"))


def sale_car(n, at, yaw, price):
    """A car parked for sale: its drive entry off until it is bought, a sale volume around it."""
    car = street_car(n + 20, at, yaw)
    car.name = "Sale Car %d" % (n + 1)
    overrides = json.loads(car.overrides)
    overrides["Entry"]["active"] = False
    car.overrides = json.dumps(overrides, separators=(", ", ": "))
    car.add(Obj("Sale", components=[
        box_collider(center=(0, 1, 0), size=(7, 2, 7), trigger=True),
        comp("CarSelection", CarId=n + 11, CarPrice=price, CarTrigger=ref("."),
             CarControll=ref(".."), DriveTrigger=ref("../Entry"), triggerobject=ref("./Sign"),
             txtobject=ref("./Sign"))]))
    sign = car.children[-1].add(Obj("Sign", position=(0, 2.6, 0)))
    sign.add(Obj("Board", scale=(1.6, 0.5, 0.1), components=[shape("Box", "#f2b01e")]))
    return car


def build(rng):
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
    for n in range(5):
        x = (n - 2) * 110
        stunt_levels.add(Obj("Stunt %d" % (n + 1), active=False, position=(x, 0.2, -HALF - 240)))
        stunts.add(Obj("Lane %d" % (n + 1), position=(x, 0.21, 0), scale=(16, 0.02, 210),
                       components=[shape("Box", "#55585d")]))

    # The story levels: one object each, filled by the missions.
    levels = Obj("Levels")
    top.append(levels)
    for n in range(12):
        i, j = rng.randrange(NX), rng.randrange(NZ)
        levels.add(Obj("Level %d" % (n + 1), active=False,
                       position=(street(i) + STREET / 4, 0, centre(j))))
    for n, level in enumerate(levels.children):
        story_level(level, n + 1)
    for n, level in enumerate(stunt_levels.children):
        stunt_level(level, n + 1)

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
    for n, (x, z, yaw, price) in enumerate([(-35 - 8, -3.5, 90, 1500), (-70 - 3.5, -20, 0, 3000),
                                            (-70 + 3.5, 25, 180, 5000)]):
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


def set_size(size):
    """Grows the grid to about `size` times the area: its side by the square root, in blocks."""
    global NX, NZ, HALF, QUAY_X
    NX = NZ = int(round(8 * math.sqrt(size)))
    HALF = NX * PITCH / 2
    QUAY_X = HALF + 44


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true",
                    help="compare with the committed scene instead of writing it")
    ap.add_argument("--out", default=OUT, help="the file to write or compare (default: %(default)s)")
    ap.add_argument("--size", type=float, default=1,
                    help="the city's area as a multiple of the game's (1, 2, 4; default 1)")
    args = ap.parse_args()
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
