"""The story levels and their missions, the stunt courses, the gangster hunt and the mode set-up."""
import json

from . import design, layout
from .objects import Obj, box_collider, colour_override, comp, ref, shape
from .layout import STREET, centre, street
from .shops import CAR_COLOURS, gunshop, gunshop_fighter, street_car
from .powers import FIGHTERS, powers_characters
from .hud import canvas, hud_walker


# The story levels (one record a level, in the order of the menu's level list), the stunt
# courses and the hunt, from the design's data files.
LEVELS = design.story()
STUNT_SECONDS, STUNT_COURSES = design.stunts()
HUNT = design.hunt()
# The objective texts (the same as the menu's list's) and the seconds allowed (0: no clock).
STORY = [(lv["objective"], lv["seconds"]) for lv in LEVELS]
STUNTS = [c["objective"] for c in STUNT_COURSES]
HUNT_SECONDS = HUNT["seconds"]


def local(level, x, y, z):
    p = level.position
    return (x - p[0], y - p[1], z - p[2])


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


def mission_docks(level, mission, lv):
    """The docks: a thug thrown into the harbour by the warehouse runs the kill operation of the
    damage manager made last; the harbour's floor is his."""
    QUAY_X = layout.QUAY_X  # as set_size left them
    floor = lv["harbour_floor"]
    level.add(Obj("Harbour Floor", position=local(level, QUAY_X + 4, -6, floor["z"]),
                  scale=(8, 1, floor["length"]), components=[box_collider(), comp("Dead")]))


def mission_tank(level, mission, lv):
    """The player starts in a tank on the street, the boss's garage down the street; the intro
    camera looks on for three seconds."""
    sx, sz = lv["start"]
    cam = lv["intro_camera"]
    level.add(Obj("Intro Camera", position=local(level, *cam["at"]), rotation=cam["rotation"]))
    mission["animcam"] = ref("./Intro Camera")
    level.add(Obj("Tank", "Tank", tag="Player", position=local(level, sx, 0.2, sz),
                  rotation=(0, 90, 0), overrides=json.dumps({
                      ".": {"components": [{"type": "Rigidbody", "isKinematic": False},
                                           {"type": "TankController", "enabled": True}]},
                      "Entry": {"active": False}}, separators=(", ", ": "))))
    gx, gz = lv["garage"]
    garage = level.add(Obj("Boss Garage", position=local(level, gx, 0.2, gz)))
    garage.add(Obj("Shed", position=(0, 3, 0), scale=(12, 6, 8),
                   components=[shape("Box", "#6d5a4a"), box_collider()]))
    garage.add(Obj("Sports Car", position=(0, 0, -6), rotation=(0, 90, 0), scale=(1.9, 1, 4.3),
                   components=[shape("Box", "#e2b13c")]))


def mission_delivery(level, mission, lv):
    """The truck handed over at the depot, parked at the hideout's gate (the driver steps out at
    the level's start, beside it), and the hideout walked into."""
    car = lv["car"]
    rig = "../%s Rig" % car["name"]
    mission_car(level, car["name"], car["at"][0], car["at"][1], car["yaw"], car["colour"])
    level.add(Obj("Gate", position=local(level, lv["gate"][0], 0.2, lv["gate"][1]), components=[
        box_collider(center=(0, 2, 0), size=(8, 4, 8), trigger=True),
        comp("Destination", drivecam=ref(rig + "/Camera"),
             carrig=ref(rig), car=ref(rig + "/" + car["name"]),
             pnWait=ref("#wait"))]))
    level.add(Obj("Hideout", position=local(level, lv["hideout"][0], 0.2, lv["hideout"][1]),
                  components=[box_collider(center=(0, 2, 0), size=(10, 4, 10), trigger=True),
                              comp("CarDelievry", CharacterList=ref("/Characters"),
                                   tpscam=ref("/Rigs/TPS Camera"),
                                   carrig=ref(rig))]))


def mission_intro(level, mission, lv):
    """A course's intro camera, if it has one, off after four seconds."""
    cam = lv["intro_camera"]
    if cam:
        level.add(Obj("Intro Camera", position=local(level, *cam["at"]), rotation=cam["rotation"]))
        level.components.append(comp("Levefour", Maincamera=ref("./Intro Camera")))


def mission_construction(level, mission, lv):
    """A construction site: its steel frames, of the heights given."""
    site = lv["site"]
    x0, z0 = site["at"]
    obj = level.add(Obj("Construction Site", position=local(level, x0, 0, z0)))
    for k, (x, z, h) in enumerate(site["frames"]):
        obj.add(Obj("Frame %d" % (k + 1), position=(x, h / 2, z), scale=(6, h, 6),
                    components=[shape("Box", "#d9a42b"), box_collider()]))


def mission_old_town(level, mission, lv):
    """The old town: the den's wall hardens an enemy that leans on it."""
    wall = lv["den_wall"]
    level.add(Obj("Den Wall", position=local(level, wall["at"][0], 1.5, wall["at"][1]),
                  scale=(1, 3, 10),
                  components=[shape("Box", "#8e7f73"), box_collider(),
                              comp("KillEnemy", enemyhealth=wall["enemy_health"])]))


def mission_mansion(level, mission, lv):
    """The mansion, the kingpin's car in its drive: it blows up at the last kill."""
    hx, hz = lv["mansion"]
    house = level.add(Obj("Mansion", position=local(level, hx, 0.2, hz)))
    house.add(Obj("Hall", "House", scale=(30, 10, 18),
                  overrides=colour_override("Body", "#efe6d2")))
    house.add(Obj("Wing", "House", position=(22, 0, 0), scale=(14, 7, 14),
                  overrides=colour_override("Body", "#e5dac2")))
    cx, cz = lv["kingpin_car"]
    level.add(Obj("Kingpin Car", position=local(level, cx, 0.2, cz), scale=(2, 1.4, 4.4),
                  components=[shape("Box", "#151515")]))
    mission["BLAST"] = {"template": "CarBlast"}
    mission["Car"] = ref("./Kingpin Car")


def mission_getaway(level, mission, lv):
    """The getaway car, started in."""
    car = lv["car"]
    mission_car(level, car["name"], car["at"][0], car["at"][1], car["yaw"], car["colour"])


# Each kind of mission's set pieces: made before the level's enemies, finish, failure zones and
# course, and after them (the order the objects have in the scene).
MISSION_KINDS = {
    "kill": (None, None),
    "reach": (None, None),
    "course": (None, mission_intro),
    "docks": (None, mission_docks),
    "tank": (mission_tank, None),
    "delivery": (None, mission_delivery),
    "construction": (mission_construction, None),
    "old_town": (None, mission_old_town),
    "mansion": (mission_mansion, None),
    "getaway": (None, mission_getaway),
}
assert set(MISSION_KINDS) == set(design.KINDS), "a kind of mission without its checks or pieces"


def story_level(level, lv):
    """A story level from its record: its start, its mission's pieces and what ends it."""
    sx, sz = lv["start"]
    level.add(Obj("Start", position=local(level, sx, 0.2, sz)))
    mission = dict(EnemiesCounter=ref("#enemyCount", "Text"), counter=0,
                   startingpoint=ref("./Start"), Characterlist=ref("/Characters"),
                   mission="Mission%d" % lv["level"])
    before, after = MISSION_KINDS[lv["kind"]]
    if before:
        before(level, mission, lv)
    if lv["enemies"]:
        foes = lv["enemies"]
        counter = mission_enemies(level, foes["at"], foes["name"])
        if foes["counted"]:
            mission["counter"] = counter
    if lv["finish"]:
        finish(level, lv["finish"]["name"], *lv["finish"]["at"])
    for zone in lv["failure_zones"]:
        failure_zone(level, zone["name"], zone["at"][0], zone["at"][1], zone["size"])
    if lv["course"]:
        course(level, lv["course"]["checkpoints"], lv["course"]["finish"])
        course_car(level, lv["course"]["car"]["at"], lv["course"]["car"]["yaw"])
    if after:
        after(level, mission, lv)
    level.components.insert(0, comp("MissionAI", **mission))


def stunt_level(level, c):
    """A stunt course from its record: a lane of ramps to the finish, water or a failure zone
    beside it."""
    # A jump's landing runs to 39 m past its ramp: the next ramp starts 50 m on, or the car
    # meets it on the landing's slope and stops there.
    level.add(Obj("Start", position=(0, 0, 0)))
    for k, z in enumerate(c["jumps"]):
        level.add(Obj("Ramp %d" % (k + 1), "Ramp", position=(0, -0.4, z), rotation=(-15, 0, 0),
                      scale=(8, 1, 14)))
        # The landing, a jump's length on.
        level.add(Obj("Landing %d" % (k + 1), "Ramp", position=(0, -0.4, z + 34),
                      rotation=(-15, 180, 0), scale=(8, 1, 10)))
    for k, (x, z) in enumerate(c["towers"]):  # towers a jump clears
        level.add(Obj("Tower %d" % (k + 1), "Tower", position=(x, 0, z), scale=(10, 60, 10),
                      overrides=colour_override("Body", "#8d99a6")))
    level.add(Obj("Finish", "FinishFlag", position=(0, 0, 190), components=[comp("StuntsFinishing")]))
    volume = box_collider(center=(0, 1, 0), size=(16, 3, 160), trigger=True)
    if c["beside"] == "pool":  # a pool beside the lane
        pool = level.add(Obj("Pool", layer="Water", position=(18, 0, 100),
                             components=[volume, comp("GameOver", tags=["Player"])]))
        pool.add(Obj("Surface", position=(0, 0.05, 0), scale=(1.6, 1, 16),
                     components=[shape("Plane", "#2f7fb8")]))
    else:  # a drop off the apron
        drop = level.add(Obj("Drop", position=(18, 0, 100),
                             components=[volume, comp("MissionFailed")]))
        drop.add(Obj("Pit", position=(0, 0.05, 0), scale=(16, 0.02, 160),
                     components=[shape("Box", "#1d1d1f")]))


# ---- the gangster hunt and the police ---------------------------------------------------------

# The hunt's extra spawn points (the gangsters' and the police's, on the grid) and free roam's
# gangsters.
HUNT_ENEMY_SPAWNS = HUNT["enemy_spawns"]
HUNT_POLICE_SPAWNS = HUNT["police_spawns"]
HUNT_FREE_ROAM_GANGS = HUNT["free_roam_gangsters"]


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
    HALF = layout.HALF  # as set_size left them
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
                 revive_btn=ref("#reviveBtn", "Button"), decline_btn=ref("#reviveDeclineBtn", "Button"),
                 Timer=ref("#reviveTimer", "Text")),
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
        ref("/Levels/Level %d" % (n + 1)) for n in range(len(LEVELS))])]))
    modes.add(Obj("Hunt", active=False, components=[comp("EnemiesSpawner", Enemies=[
        {"template": "Enemy"}], Spawnpoints=[
        ref("/Spots/Enemy Spawns/Enemy Spawn %d" % (n + 1))
        for n in range(12 + len(HUNT_ENEMY_SPAWNS))])]))
    modes.add(Obj("Free Roam", active=False, components=[comp("PoliceSpawn", Police=[
        {"template": "Police"}], spawnpoints=[
        ref("/Spots/Police Spawns/Police Spawn %d" % (n + 1)) for n in range(8 + len(HUNT_POLICE_SPAWNS))],
        spawnrate=1)]))
    stunt_root = modes.add(Obj("Stunts", active=False, components=[comp("StuntLevelManager", Levels=[
        ref("/Stunt Levels/Stunt %d" % (n + 1)) for n in range(len(STUNT_COURSES))])]))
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
