"""The level's canvas: the HUD for each way of moving, the map and the panels."""
import json

from . import layout
from .objects import Obj, SEATS, comp, ref
from .layout import PARK, STREET, street
from .ui import button, label, panel, rect
from .shops import gunshop_aiming, gunshop_panel
from .powers import powers_canvas


def mission_tank_canvas(tank):
    """The tank mission's controls: the gun of the level's tank."""
    tank.add(button("Fire", "FIRE", (-180, 300), "FireButton", (240, 240), colour="#d8342c",
                    target=ref("/Levels/Level 3/Tank", "TankWeapon"), amin=(1, 0)))
    return tank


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


def hud_arrows(parent, centre=(550, 390), gap=150):
    """The four movement pads, right of the minimap where the left thumb rests, clear of the
    banner's place at the bottom middle and, on a 4:3 screen, of the crosshair in the middle."""
    x, y = centre
    for name, icon, dx, dy in [("Forward", "arrow-up", 0, 1), ("Backward", "arrow-down", 0, -1),
                               ("Left", "arrow-left", -1, 0), ("Right", "arrow-right", 1, 0)]:
        parent.add(hud_pad(name, icon, (x + dx * gap, y + dy * gap * 0.95), (0, 0), (140, 140)))


def hud_foot(foot):
    """On foot: walk, run, jump, crouch, fire, reload (the zoom is the aim canvas's toggle)."""
    hud_arrows(foot)
    # The right thumb's pads keep above the banner's place at the bottom middle on a 4:3 screen
    # too, and clear of the arrows there.
    foot.add(hud_pad("Fire", "fire", (-170, 300), (1, 0), (240, 240), "#ff5a1f"))
    foot.add(hud_pad("Jump", "jump", (-400, 240), (1, 0)))
    foot.add(hud_pad("Crouch", "crouch", (-400, 420), (1, 0)))
    foot.add(hud_pad("Reload", "reload", (-400, 600), (1, 0)))
    foot.add(hud_pad("Run", "run", (-600, 620), (1, 0)))
    # The aim canvas's mark: a ring round the window's crosshair.
    for aim in foot.children:
        for mark in aim.children if aim.name == "Aim" else []:
            if mark.name == "Crosshair":
                mark.components = [rect("", (0.5, 0.5), (0.5, 0.5), (0, 0), (84, 84)).components[0],
                                   comp("Image", color="#ffffff90", sprite="icon:aim", raycastTarget=False)]


def hud_drive(drive):
    """The car: the pedals on the right, the steering on the left in the scheme picked on the
    controls panel (arrows, a wheel to drag round, or tilt, which keys stand for on a desktop).
    The pedals keep above the banner's place and the horn and siren above them, clear of the
    steering on a 4:3 screen."""
    drive.add(hud_pad("Forward", "pedal", (-150, 230), (1, 0), (160, 260), "#14c850", "pad"))
    drive.add(hud_pad("Brake", "brake", (-360, 240), (1, 0), (200, 150), "#b8262a", "pad"))
    drive.add(hud_pad("Backward", "reverse", (-360, 420), (1, 0)))
    drive.add(hud_pad("Nitro", "nitro", (-150, 450), (1, 0), colour="#2ec4f2"))
    for name, text, x, handler in [("Horn", "HORN", -150, "HornPlay"), ("Siren", "SIREN", -360, "SirenPlay")]:
        b = drive.add(button(name, text, (x, 640), handler, (180, 110), "#1a223ab0", amin=(1, 0),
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
    tank.add(hud_pad("Fire1", "aim", (-180, 530), (1, 0), colour="#a040ff"))
    tank.add(hud_pad("Fire2", "next-gun", (-400, 260), (1, 0)))


def hud_heli(fly):
    """The helicopter: fly on the left, climb, descend and turn on the spot on the right."""
    hud_arrows(fly)
    for name, icon, at in [("Up", "climb", (-160, 380)), ("Down", "descend", (-160, 180)),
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
    NX, NZ = layout.NX, layout.NZ  # as set_size left them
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
    # Under the top row: on a 4:3 screen the player's status (the window draws it right of the
    # readouts at the top left) reaches the middle.
    bg = hud.add(rect("Timer", (0.5, 1), (0.5, 1), (0, -200), (260, 100),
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
    # Over the banner's place on a 4:3 screen, below the power buttons.
    hud.add(rect("Minimap", (0, 0), (0, 0), (170, 310), (300, 300),
                 [comp("Image", color="#1b2430c0"), comp("Minimap", range=90, roads=map_roads())],
                 id="minimap"))
    foot = hud.add(rect("Foot Controls", (0, 0), (1, 1)))
    aim = foot.add(rect("Aim", (0, 0), (1, 1), id="aimCanvas"))
    aim.add(rect("Crosshair", (0.5, 0.5), (0.5, 0.5), (0, 0), (36, 36), [
        comp("Image", color="#ffffffc0", raycastTarget=False)]))
    gunshop_aiming(aim)
    hud_foot(foot)
    # The ways in, in a row over the pads (the top right holds the pause and controls buttons).
    foot.add(hud_button_icon(button("Get In", "GET IN", (-220, 760), "CarSitting", (320, 110), target=SEATS,
                    amin=(1, 0), active=False, id="getInBtn"), "enter"))
    foot.add(hud_button_icon(button("Tank In", "TANK", (-560, 760), "RCTankSitting", (320, 110), target=SEATS,
                    amin=(1, 0), active=False, id="tankInBtn"), "enter"))
    foot.add(hud_button_icon(button("Heli In", "FLY", (-900, 760), None, (320, 110), amin=(1, 0), active=False,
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
    force = drive.add(rect("Engine Force", (0.5, 1), (0.5, 1), (0, -300), (360, 70),
                           [comp("Image", color="#00000060")]))
    force.add(label("Label", "0", 40, id="engineForceText"))
    drive.components.append(comp("UIGameController", EngineForceView=ref("#engineForceText", "Text")))
    tank = hud.add(rect("Tank Controls", (0, 0), (1, 1), active=False))
    tank.add(hud_button_icon(button("Get Out", "GET OUT", (-220, -200), "RCTankOut", (320, 110), target=SEATS,
                    amin=(1, 1), active=False, id="tankOutBtn"), "exit"))
    hud_tank(tank, tank.add(button("Fire", "FIRE", (-180, 300), "FireButton", (240, 240), colour="#d8342c",
                    target=ref("/Spots/Tank", "TankWeapon"), amin=(1, 0))))
    mission_tank_canvas(hud.add(rect("Tank Controls New", (0, 0), (1, 1), active=False)))
    # The car-for-sale offer: its buttons show while the player stands at a car for sale.
    # High in the middle, clear of the banner and of the pads on either side.
    buy = hud.add(rect("Car Buy", (0.5, 0), (0.5, 0), (0, 760), (700, 150)))
    # The seats listen to these two buttons themselves.
    # The price is on the buy button, so it shows with the offer and goes with it.
    buy_btn = buy.add(rect("Buy", (0.5, 0.5), (0.5, 0.5), (-170, 0), (300, 100),
                           [comp("Image", color="#f2b01e"), comp("Button", onClick=[])],
                           active=False, id="carBuyBtn"))
    buy_btn.add(rect("Label", (0, 0), (0.45, 1), components=[
        comp("Text", text="BUY", fontSize=44, color="#141414", alignment="MiddleCenter")]))
    buy_btn.add(rect("Price", (0.45, 0), (1, 1), components=[
        comp("Text", text="", fontSize=44, color="#141414", alignment="MiddleCenter")], id="carBuyText"))
    buy.add(button("Cash Pack", "CASH", (170, 0), None, (300, 100), active=False, id="carCashBtn"))
    uber = hud.add(panel("Uber", "A PASSENGER NEEDS A RIDE", active=False, id="uberPanel"))
    uber.add(button("Accept", "ACCEPT", (-200, -100), "UberAccept", target=SEATS))
    uber.add(button("Reject", "NO", (200, -100), "UberReject", target=SEATS))

    ui.add(gunshop_panel())
    # The briefing on a card of its own over the street, which waits behind it.
    brief = ui.add(panel("Briefing", None, id="briefing"))
    brief.add(rect("Box", (0.5, 0.5), (0.5, 0.5), (0, 30), (1300, 720), [comp("Image", color="#232c3ff7")]))
    brief.add(rect("Title", (0.5, 0.5), (0.5, 0.5), (0, 300), (1200, 120), [
        comp("Text", text="MISSION", fontSize=84, color="#f2b01e", alignment="MiddleCenter")]))
    brief.add(rect("Text", (0.5, 0.5), (0.5, 0.5), (0, 50), (1200, 320), [
        comp("Text", text="", fontSize=56, color="#ffffff", alignment="MiddleCenter")],
        id="briefingText"))
    brief.add(button("Ok", "OK", (0, -220), "HideMsnBriefingNow", (360, 110)))

    pause = ui.add(panel("Pause", "PAUSED", active=False, id="pause"))
    pause.add(button("Resume", "RESUME", (0, 60), "BtnResume", (420, 100)))
    pause.add(button("Settings", "CONTROLS", (0, -60), "SettingBtn", (420, 100)))
    pause.add(button("Menu", "MAIN MENU", (0, -180), "BtnMainMenu", (420, 100)))

    # Opaque: from pause it replaces the pause panel rather than showing it through.
    setting = ui.add(panel("Settings", "CONTROLS", "#0b0f16", active=False, id="setting"))
    for k, (handler, text) in enumerate([("Steering", "STEERING"), ("Arrows", "ARROWS"),
                                         ("Accelrometer", "TILT")]):
        setting.add(button(handler, text, ((k - 1) * 460, 0), handler, (420, 160)))
    # Out without picking a scheme: the game goes back to the speed it had.
    setting.add(button("Close", "CLOSE", (0, -250), "SettingClose", (420, 100)))

    over = ui.add(panel("Game Over", "GAME OVER", "#400000e8", active=False, id="gameOver"))
    over.add(button("Replay", "REPLAY", (-230, -200), "BtnReplay", (420, 100)))
    over.add(button("Menu", "MAIN MENU", (230, -200), "BtnMainMenu", (420, 100)))
    done = ui.add(panel("Level Complete", "LEVEL COMPLETE", "#003018e8", active=False,
                        id="levelComplete"))
    done.add(button("Next", "NEXT", (0, -80), "NextBtn", (420, 100), id="nextBtn"))
    done.add(button("Replay", "REPLAY", (-460, -200), "BtnReplay", (420, 100)))
    done.add(button("Menu", "MAIN MENU", (460, -200), "BtnMainMenu", (420, 100)))
    # Why the level ended, over either end panel: between its title and its buttons, and above
    # the pads of a narrow screen, which still show for the half second before the panel comes.
    ui.add(rect("Condition", (0.5, 0.5), (0.5, 0.5), (0, 205), (1600, 80), [
        comp("Text", text="", fontSize=56, color="#f2b01e", alignment="MiddleCenter")],
        id="condition"))

    revive = ui.add(panel("Revive", "REVIVE?", active=False, id="revivePanel"))
    revive.add(rect("Timer", (0.5, 0.5), (0.5, 0.5), (0, 80), (300, 200), [
        comp("Text", text="10", fontSize=140, color="#f2b01e", alignment="MiddleCenter")],
        id="reviveTimer"))
    # The player's health controller listens to both: a video to come back, or the end now.
    revive.add(button("Watch", "WATCH VIDEO", (0, -160), None, (480, 110), id="reviveBtn"))
    revive.add(button("No Thanks", "NO THANKS", (0, -290), None, (480, 110), colour="#8d99a6",
                      id="reviveDeclineBtn"))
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
    dialog = popup.add(rect("Dialog", (0, 0), (1, 1), components=[comp("Image", color="#000000e8")],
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
