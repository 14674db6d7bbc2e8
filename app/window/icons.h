#pragma once
// The drawn icons of the on-screen controls, by the name in an image's sprite ("icon:NAME").
// Adding one: a value here, and a line and a drawing function in icons.cpp.
#include <optional>
#include <string_view>

#include "app/window/draw2d.h"
#include "host/math.h"

namespace app::hud {

// The control icons, by an image's sprite "icon:NAME" (any case).
enum class Icon {
    ArrowUp,
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    Wheel,
    Pedal,
    Brake,
    Reverse,
    Nitro,
    Fire,
    Jump,
    Crouch,
    Run,
    Reload,
    Enter,
    Exit,
    Aim,
    Zoom,
    Climb,
    Descend,
    TurnLeft,
    TurnRight,
    Tilt,
    NextGun,
    Power,
    Cash,
    Enemy
};
std::optional<Icon> IconNamed(std::string_view sprite);
// Draws the icon in `r` (window pixels) in `col`; the wheel and the tilt turn with the steering.
void DrawIconShape(Draw2D& d2, Icon icon, const host::Rect& r, host::Color col);

}  // namespace app::hud
