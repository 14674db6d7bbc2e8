"""The fighters and the power characters: their attacks, effects and animators."""
import json
import os

from .design import strip_comments
from .objects import OUT, Obj, comp, ref, shape
from .ui import label, rect


FIGHTERS = [("Marco", "#b03a2e"), ("Vega", "#2e6fb0"), ("Kane", "#3d8a3a"), ("Nova", "#8a3d8a"),
            ("Titan", "#c98b1e")]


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
    """A template file of scenes/templates as a dict (its comments left out)."""
    path = os.path.join(os.path.dirname(OUT), "templates", name + ".json")
    with open(path, encoding="utf-8") as f:
        return json.loads(strip_comments(f.read()))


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
        group = foot.add(rect("Powers %d" % k, (0, 1), (0, 1), (110, -430), (190, 360),
                              [comp("Button", enabled=False)],
                              active=False, id="powers%d" % k))
        if k not in POWER_FIGHTERS:
            continue
        for n, (name, _, text, colour) in enumerate(POWERS):
            clicks = [{"target": ref(".", "VirtualButton"), "handler": "Tap"},
                      {"target": ref("/Characters", "Characters"),
                       "handler": "EffectsPunches" if name == "U" else "EffectsActivate", "arg": n}]
            b = group.add(rect(text.title(), (0.5, 1), (0.5, 1), (0, -36 - 72 * n), (180, 64), [
                comp("Image", color=colour[:7] + "d0"), comp("Button", onClick=clicks),
                comp("VirtualButton", buttonName=name)], id="power%d%s" % (k, name)))
            b.add(label("Label", text, 40, "#141414"))
    for k, (text, colour) in enumerate([("POW!", "#f2b01e"), ("BOOM!", "#ff5a2a"),
                                        ("WHAM!", "#2ec4f2")]):
        pic = hud.add(rect("Picture %d" % (k + 1), (0.5, 0.5), (0.5, 0.5), (0, 260), (560, 200),
                           [comp("Image", color=colour + "e0", raycastTarget=False)],
                           active=False, id="powerPicture%d" % (k + 1)))
        pic.add(label("Text", text, 120, "#141414"))
