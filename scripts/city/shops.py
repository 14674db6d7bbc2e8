"""The gun shop, the car showroom, the stunt cars and the street cars."""
import json

from . import design
from .objects import Obj, SEATS, box_collider, comp, ref, shape
from .layout import BLOCK, GUN_SHOP, centre
from .ui import button, label, rect


# The shops' stock, from the design's data file.
STOCK = design.shops()
# The gun shop's guns in carousel order: item identifier (11 is the free rifle), name, price,
# damage rating, the weapon that the item selects on the fighters' weapon controllers, and the
# display model's parts (body length, barrel length, stock, scope, magazine, colour).
GUNS = [(g["item"], g["name"], g["price"], g["rating"], g["weapon"],
         tuple(g["model"][k] for k in ("body", "barrel", "stock", "scope", "magazine", "colour")))
        for g in STOCK["guns"]]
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
    # In the right hand: the barrel (the models' +x) along the arm, the top up when it aims.
    held = f.add(Obj("Guns", position=(0.42, 0.95, 0.3), rotation=(0, -90, 0), scale=0.45,
                     components=[comp("HeldItem", hand=ref("../Body/Arm R/Grip"),
                                      position=[0, -0.05, 0.08], rotation=[0, -90, -90])]))
    for mode, n in [("Story", 1), ("Hunt", 0), ("Free Roam", 1)]:
        held.add(gunshop_model(mode, GUNS[n][5], active=False))
    f.components.append(comp("ChooseGun", Modes=[ref("./Guns/" + m)
                                                 for m in ("Story", "Hunt", "Free Roam")]))


def gunshop_aiming(aim):
    """The zoom buttons, the one zoom control of the on-foot pads (above the fire pad, clear of
    the crouch and reload pads): aiming swaps them."""
    aim.components.append(comp("Aiming", zoomin=ref("#zoomInBtn"), zoomout=ref("#zoomOutBtn")))
    target = ref("#aimCanvas", "Aiming")
    aim.add(button("Zoom In", "ZOOM", (-170, 500), "Aim", (200, 100), colour="#ffffff90", target=target,
                   amin=(1, 0), id="zoomInBtn"))
    aim.add(button("Zoom Out", "UNZOOM", (-170, 500), "NotAim", (200, 100), colour="#f2b01ec0",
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
    # The shop shows its cash in the HUD's readout, which stays on over the shop (one readout).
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
    nocash = p.add(rect("No Cash", (0, 0), (1, 1), components=[comp("Image", color="#000000e8")],
                        active=False, id="gunNoCash"))
    nocash.add(rect("Text", (0.5, 0.5), (0.5, 0.5), (0, 80), (1200, 120), [
        comp("Text", text="NOT ENOUGH CASH", fontSize=80, color="#d8342c", alignment="MiddleCenter")]))
    nocash.add(gunshop_button("Ok", "OK", (0, -100),
                              [{"target": switch, "handler": "Hide", "arg": ref("#gunNoCash")}]))
    stage = "/Gun Shop Interior/Rack/"
    # The panel names a gun in capitals, as it names the free rifle.
    guns = [dict(GunModel=ref(stage + name), GunPrice=price, Gunname=ref("#gunName", "Text"),
                 name=name.upper(), price=ref("#gunPrice", "Text"), GunDamageRate=rate,
                 damagerate=ref("#gunDamage", "Text"), id=gid)
            for gid, name, price, rate, _, _ in GUNS]
    p.components += [
        comp("GamePlayGunSelection", GunModels=guns, ENOUGHCASHPANEL=ref("#gunNoCash"),
             toogleleft=ref("#gunLeft", "Button"), toogleright=ref("#gunRight", "Button"),
             next_btn=ref("#gunSelectBtn", "Button"), purchase=ref("#gunBuyBtn", "Button"),
             Next=ref("#gunContinueBtn", "Button"), Totalscore=ref("#cashText", "Text"),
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
    rack.add(Obj("Board", position=(0, 3.3, 0.1), scale=(12.5, 2.8, 0.1), components=[shape("Box", "#c9b38a")]))
    # Every gun hangs on the rack, three above and two below, apart and inside the shop camera's
    # view at 4:3 as well; the marker under one tells which the panel is about.
    places = [(-3.3, 4.0), (0, 4.0), (3.3, 4.0), (-1.65, 2.8), (1.65, 2.8)]
    for (_, name, _, _, _, parts), (x, y) in zip(GUNS, places):
        rack.add(gunshop_model(name, parts, position=(x, y, 0), scale=0.95))
    marker = rack.add(Obj("Marker", position=(places[0][0], places[0][1] - 0.45, -0.05), components=[
        comp("ShownItemMarker", shop=ref("#gunPanel", "GamePlayGunSelection"), offset=[0, -0.45, -0.05])]))
    marker.add(Obj("Bar", scale=(1.7, 0.1, 0.06), components=[shape("Box", "#f2b01e")]))
    marker.add(Obj("Point", position=(0, 0.1, 0), rotation=(0, 0, 45), scale=(0.13, 0.13, 0.06),
                   components=[shape("Box", "#f2b01e")]))
    inside.add(Obj("Shop Camera", active=False, position=(0, 2.6, -0.8), rotation=(2, 0, 0), components=[
        comp("Camera", backgroundColor="#1b1c1e", fieldOfView=55, farClipPlane=60, depth=2)]))
    top.append(Obj("Equipment", components=[comp("PlayerEquippedItemChecker")]))


CAR_COLOURS = STOCK["street_car_colours"]


# The free-roam showroom's cars, in carousel order: name, price, speed, colour. Each car's id for
# its ownership flag is its place here, so the flag the purchase writes is the one the shop reads;
# the first is owned from the first run (its flag is set then), so it costs nothing.
SHOWROOM_CARS = [(c["name"], c["price"], c["speed"], c["colour"]) for c in STOCK["showroom_cars"]]
# The stunt shop's cars, in the main menu's order, with the colours the menu shows them in.
STUNT_CARS = [(c["name"], c["colour"]) for c in STOCK["stunt_cars"]]
# The cars parked for sale: x, z, yaw, price; a car's place here is its ownership flag.
CARS_FOR_SALE = [(c["at"][0], c["at"][1], c["yaw"], c["price"]) for c in STOCK["cars_for_sale"]]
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
    # Over the street in front of the car on show, looking at it, so that the car stands in the
    # middle of the screen between the arrows; drawn over the city's cameras while shopping.
    hall.add(Obj("Shop Camera", active=False, position=(xs[0], 3.4, -22), rotation=(10, 0, 0),
                 components=[comp("Camera", backgroundColor="#8fb8de", farClipPlane=600, depth=3),
                             comp("ShownItemMarker", shop=SHOP, offset=[0, 2.3, -8.5], facesItem=True,
                                  facePoint=[0, 0.5, 0])]))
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
    short = shop.add(rect("No Cash", (0, 0), (1, 1), components=[comp("Image", color="#000000e8")],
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
    sign.add(Obj("Board", scale=(2.3, 0.75, 0.1), components=[shape("Box", "#f2b01e")]))
    sale_price_digits(sign, price)
    return car


# The strokes of a lit-segment digit: a top, b top right, c bottom right, d bottom, e bottom
# left, f top left, g middle.
DIGIT_SEGMENTS = ["abcdef", "bc", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "abc", "abcdefg",
                  "abcdfg"]


def sale_price_digits(sign, price, height=0.46, width=0.26, stroke=0.065, gap=0.11):
    """The price written on both faces of a sale sign in dark strokes, read the right way round
    from either side."""
    text = str(price)
    pitch = width + gap
    first = -(len(text) - 1) * pitch / 2
    h, w, t = height, width, stroke
    places = {"a": (0, h / 2 - t / 2, w, t), "d": (0, -h / 2 + t / 2, w, t), "g": (0, 0, w, t),
              "b": (w / 2 - t / 2, h / 4, t, h / 2), "c": (w / 2 - t / 2, -h / 4, t, h / 2),
              "e": (-w / 2 + t / 2, -h / 4, t, h / 2), "f": (-w / 2 + t / 2, h / 4, t, h / 2)}
    for face, z, mirror in [("Front", -0.06, 1), ("Back", 0.06, -1)]:
        side = sign.add(Obj("Price " + face))
        for k, ch in enumerate(text):
            cx = first + k * pitch
            for seg in DIGIT_SEGMENTS[int(ch)]:
                x, y, sx, sy = places[seg]
                side.add(Obj("%d%s" % (k, seg), position=(round(mirror * (cx + x), 4), round(y, 4), z),
                             scale=(round(sx, 4), round(sy, 4), 0.02), components=[shape("Box", "#141414")]))
