"""The canvas's building blocks: rectangles, labels, buttons and panels."""
from .objects import GM, Obj, comp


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


def panel(name, title, colour="#000000e8", **kw):
    """A panel over the whole screen. It takes the touches there, so it hides what it covers:
    what shows through it would look pressable and is not."""
    p = rect(name, (0, 0), (1, 1), components=[comp("Image", color=colour)], **kw)
    if title:
        p.add(rect("Title", (0.5, 0.5), (0.5, 0.5), (0, 300), (1400, 140),
                   [comp("Text", text=title, fontSize=96, color="#ffffff", alignment="MiddleCenter")]))
    return p
