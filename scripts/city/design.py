"""The city's design as data: the files of scripts/city/data, read and checked.

Each reader returns plain values (dicts, lists, tuples) for the generator. A mistake in a file
stops the generator with a DataError that names the file, the record and the field, so a designer
sees where to look: a missing or unknown field, a value of the wrong kind, a broken JSON line.
The files are JSON with comments (// and /* */), as the scene files are.
"""
import json
import math
import os

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


class DataError(Exception):
    """A design file that cannot be used, with where and why."""


class Bad(Exception):
    """A value that fails its check; `where` is its place below the field (".x", "[2]")."""

    def __init__(self, message, where=""):
        super().__init__(message)
        self.message, self.where = message, where


def shown(value):
    text = json.dumps(value)
    return text if len(text) <= 60 else text[:57] + "..."


def strip_comments(text):
    """JSON text with its comments (// to the line's end, /* to */) blanked out; the lines and
    columns stay where they were."""
    out, i, quoted = [], 0, False
    while i < len(text):
        c = text[i]
        if quoted:
            out.append(c)
            if c == "\\" and i + 1 < len(text):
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
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            if end < 0:
                line = text.count("\n", 0, i) + 1
                raise ValueError("line %d: the comment /* is not closed" % line)
            end += 2
            out.append("".join(c if c == "\n" else " " for c in text[i:end]))
            i = end
            continue
        else:
            out.append(c)
        i += 1
    return "".join(out)


def no_twins(pairs):
    """An object from its pairs, refusing a key given twice (the first would be lost unseen)."""
    d = {}
    for k, v in pairs:
        if k in d:
            raise ValueError('field "%s" is given twice' % k)
        d[k] = v
    return d


def read(path):
    """A data file's JSON value; a file that cannot be read or parsed is a DataError."""
    name = os.path.relpath(path, REPO) if os.path.abspath(path).startswith(REPO + os.sep) else path
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        raise DataError("%s: cannot be read: %s" % (name, e.strerror))
    try:
        return name, json.loads(strip_comments(text), object_pairs_hook=no_twins)
    except json.JSONDecodeError as e:
        raise DataError("%s: line %d, column %d: not JSON: %s" % (name, e.lineno, e.colno, e.msg))
    except ValueError as e:  # a twin key: json gives no line for it
        raise DataError("%s: %s" % (name, e))


# ---- checks of one value: each returns the value as the generator uses it, or raises Bad ------

def number(v):
    # JSON's reader takes NaN and Infinity, which no scene file may hold.
    if isinstance(v, bool) or not isinstance(v, (int, float)) or not math.isfinite(v):
        raise Bad("expected a number, got %s" % shown(v))
    return v


def whole(v):
    if isinstance(v, bool) or not isinstance(v, int):
        raise Bad("expected a whole number, got %s" % shown(v))
    return v


def not_negative(check):
    def f(v):
        v = check(v)
        if v < 0:
            raise Bad("expected 0 or more, got %s" % shown(v))
        return v
    return f


def text(v):
    if not isinstance(v, str) or not v.strip():
        raise Bad("expected a text, got %s" % shown(v))
    return v


def flag(v):
    if not isinstance(v, bool):
        raise Bad("expected true or false, got %s" % shown(v))
    return v


def colour(v):
    hexdigits = "0123456789abcdefABCDEF"
    if (not isinstance(v, str) or len(v) not in (7, 9) or v[0] != "#"
            or any(c not in hexdigits for c in v[1:])):
        raise Bad('expected a colour "#rrggbb" or "#rrggbbaa", got %s' % shown(v))
    return v


def one_of(*choices):
    def f(v):
        if v not in choices:
            raise Bad("expected one of %s, got %s" % (", ".join(json.dumps(c) for c in choices),
                                                      shown(v)))
        return v
    return f


def numbers(*names):
    """A list of len(names) numbers, as a tuple: [x, z], [x, y, z], [x, z, yaw]."""
    def f(v):
        try:
            if not isinstance(v, list) or len(v) != len(names):
                raise Bad("")
            return tuple(number(c) for c in v)
        except Bad:
            raise Bad("expected [%s] (numbers), got %s" % (", ".join(names), shown(v)))
    return f


point = numbers("x", "z")


def listed(check, least=0):
    def f(v):
        if not isinstance(v, list):
            raise Bad("expected a list [...], got %s" % shown(v))
        if len(v) < least:
            raise Bad("expected at least %d item%s, got %d" % (least, "" if least == 1 else "s",
                                                               len(v)))
        out = []
        for k, item in enumerate(v):
            try:
                out.append(check(item))
            except Bad as e:
                raise Bad(e.message, "[%d]%s" % (k, e.where))
        return out
    return f


def fields(schema):
    """An object whose fields are checked by schema: {name: check} for a field that must be given,
    {name: (check, default)} for one that may be left out. Other fields are refused (a misspelt
    field would otherwise be dropped unseen). Returns a dict in the schema's order."""
    def f(v):
        if not isinstance(v, dict):
            raise Bad("expected an object {...}, got %s" % shown(v))
        for k in v:
            if k not in schema:
                raise Bad("unknown field (known: %s)" % ", ".join(schema), "." + k)
        out = {}
        for k, c in schema.items():
            check, default = c if isinstance(c, tuple) else (c, Bad)
            if k not in v:
                if default is Bad:
                    raise Bad("missing", "." + k)
                out[k] = default
                continue
            try:
                out[k] = check(v[k])
            except Bad as e:
                raise Bad(e.message, "." + k + e.where)
        return out
    return f


def records(name, items, label, schema, numbered=None, unique=()):
    """A list of records, each checked by schema (a dict of checks, or a function of the record
    that gives one). `numbered`: the field that counts the records 1, 2, 3...; `unique`: fields
    no two records may share; `label(n, record)` names a record in the messages."""
    out = []
    seen = {k: {} for k in unique}
    for n, r in enumerate(items):
        where = label(n + 1, r if isinstance(r, dict) else {})
        if not isinstance(r, dict):
            raise DataError("%s: %s: expected an object {...}, got %s" % (name, where, shown(r)))
        if numbered and r.get(numbered) != n + 1:
            raise DataError('%s: %s: field "%s": expected %d (the records count 1, 2, 3... in '
                            "order), got %s" % (name, where, numbered, n + 1,
                                                shown(r.get(numbered))))
        try:
            out.append(fields(schema(r) if callable(schema) else schema)(r))
        except Bad as e:
            raise DataError('%s: %s: field "%s": %s' % (name, where, e.where.lstrip("."),
                                                        e.message))
        for k in unique:
            if out[-1][k] in seen[k]:
                raise DataError('%s: %s: field "%s": %s is %s\'s already' % (
                    name, where, k, shown(out[-1][k]), seen[k][out[-1][k]]))
            seen[k][out[-1][k]] = where
    return out


def top(name, value, schema, lists=()):
    """A file's top object: its fields checked by schema, its lists of records (`lists`) only
    found to be lists, for records() to check."""
    if not isinstance(value, dict):
        raise DataError("%s: expected an object {...}, got %s" % (name, shown(value)))
    for k in lists:
        if not isinstance(value.get(k), list):
            raise DataError('%s: field "%s": %s' % (name, k, "missing" if k not in value else
                                                    "expected a list [...] of records, got %s"
                                                    % shown(value[k])))
    try:
        return fields(dict(schema, **{k: (lambda v: v) for k in lists}))(value)
    except Bad as e:
        raise DataError('%s: field "%s": %s' % (name, e.where.lstrip("."), e.message))


# ---- the story levels -------------------------------------------------------------------------

ENEMIES = fields({"name": (text, "Enemy"), "at": listed(point, 1), "counted": (flag, True)})
PLACE = fields({"name": text, "at": point})
ZONE = fields({"name": text, "at": point, "size": (numbers("x", "y", "z"), (14, 4, 6))})
CAMERA = fields({"at": numbers("x", "y", "z"), "rotation": numbers("x", "y", "z")})
CAR = fields({"name": text, "at": point, "yaw": number, "colour": colour})
COURSE = fields({"checkpoints": listed(numbers("x", "z", "yaw"), 1), "finish": point,
                 "car": fields({"at": point, "yaw": number})})
# What each kind of mission adds to the fields every level has: True for a field it needs, a
# check for a field of its own (needed), a (check, default) pair for one it may leave out.
KINDS = {
    "kill": {"enemies": True},  # won when the counted enemies are dead
    "reach": {"finish": True},  # won at the finish
    "course": {"course": True, "intro_camera": (CAMERA, None)},
    "docks": {"enemies": True, "harbour_floor": fields({"z": number, "length": number})},
    "tank": {"enemies": True, "intro_camera": CAMERA, "garage": point},
    "delivery": {"car": CAR, "gate": point, "hideout": point},
    "construction": {"enemies": True, "site": fields({
        "at": point, "frames": listed(numbers("x", "z", "height"), 1)})},
    "old_town": {"enemies": True, "den_wall": fields({"at": point, "enemy_health": number})},
    "mansion": {"enemies": True, "mansion": point, "kingpin_car": point},
    "getaway": {"finish": True, "car": CAR},
}
LEVEL_SHARED = {
    "enemies": ENEMIES, "finish": PLACE, "failure_zones": listed(ZONE), "course": COURSE,
}


def level_schema(r):
    """A level's checks: the fields every level has, and its kind's."""
    if "kind" not in r:
        raise Bad("missing", ".kind")
    try:
        kind = KINDS[one_of(*KINDS)(r["kind"])]
    except Bad as e:
        raise Bad(e.message, ".kind")
    schema = {"level": whole, "objective": text, "seconds": not_negative(number),
            "kind": text, "start": point}
    for k, check in LEVEL_SHARED.items():
        schema[k] = (check, [] if k == "failure_zones" else None)
    for k, c in kind.items():
        schema[k] = LEVEL_SHARED[k] if c is True else c
    return schema


def story(path=os.path.join(DATA, "story.json")):
    """The story levels, in order: one dict a level, every field of its kind filled in."""
    name, value = read(path)
    levels = top(name, value, {}, ["levels"])["levels"]
    return records(name, levels, lambda n, r: "level %d" % n, level_schema, numbered="level")


# ---- the stunt courses ------------------------------------------------------------------------

STUNT = {"course": whole, "objective": text, "jumps": listed(number, 1),
         "beside": one_of("pool", "drop"), "towers": (listed(point), [])}


def stunts(path=os.path.join(DATA, "stunts.json")):
    """The stunt courses' seconds, and the courses in order."""
    name, value = read(path)
    head = top(name, value, {"seconds": not_negative(number)}, ["courses"])
    return head["seconds"], records(name, head["courses"], lambda n, r: "course %d" % n, STUNT,
                                    numbered="course")


# ---- the shops --------------------------------------------------------------------------------

WEAPON = fields({"name": text, "damage": number, "rateOfFire": number, "range": number,
                 "spread": number, "ammo": fields({"clipSize": whole, "inClip": whole,
                                                   "reserve": whole})})
GUN = {"item": whole, "name": text, "price": not_negative(whole), "rating": number,
       "weapon": WEAPON,
       "model": fields({"body": number, "barrel": number, "stock": flag, "scope": flag,
                        "magazine": flag, "colour": colour})}
SHOWROOM_CAR = {"name": text, "price": not_negative(whole), "speed": number, "colour": colour}
STUNT_CAR = {"name": text, "colour": colour}
SALE_CAR = {"at": point, "yaw": number, "price": not_negative(whole)}
SHOP_LISTS = ("guns", "showroom_cars", "stunt_cars", "cars_for_sale")


def shops(path=os.path.join(DATA, "shops.json")):
    """The shops' stock: a dict of the lists guns, showroom_cars, stunt_cars, cars_for_sale,
    and street_car_colours."""
    name, value = read(path)
    out = top(name, value, {"street_car_colours": listed(colour, 1)}, SHOP_LISTS)

    def label(what):
        return lambda n, r: "%s %d%s" % (what, n, ' ("%s")' % r["name"]
                                         if isinstance(r.get("name"), str) else "")
    out["guns"] = records(name, out["guns"], label("gun"), GUN, unique=("item", "name"))
    out["showroom_cars"] = records(name, out["showroom_cars"], label("showroom car"),
                                   SHOWROOM_CAR, unique=("name",))
    out["stunt_cars"] = records(name, out["stunt_cars"], label("stunt car"), STUNT_CAR,
                                unique=("name",))
    out["cars_for_sale"] = records(name, out["cars_for_sale"], label("car for sale"), SALE_CAR)
    return out


# ---- the hunt ---------------------------------------------------------------------------------

def wholes(*names):
    """A list of len(names) whole numbers, as a tuple: a place on the grid."""
    def f(v):
        if (not isinstance(v, list) or len(v) != len(names)
                or any(isinstance(c, bool) or not isinstance(c, int) for c in v)):
            raise Bad("expected [%s] (whole numbers), got %s" % (", ".join(names), shown(v)))
        return tuple(v)
    return f


def hunt(path=os.path.join(DATA, "hunt.json")):
    """The hunt's seconds and its spawns: enemy_spawns, police_spawns, free_roam_gangsters."""
    name, value = read(path)
    return top(name, value, {"seconds": not_negative(number),
                             "enemy_spawns": listed(wholes("k", "j")),
                             "police_spawns": listed(wholes("i", "k")),
                             "free_roam_gangsters": listed(point)})
