"""The scene's objects and how they are written: one object a line, its children below it."""
import json
import os


OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scenes",
                   "GamePlayLowPolyNew.json")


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
