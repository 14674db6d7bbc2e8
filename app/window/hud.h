#pragma once
// What the window adds to the game's own HUD: the minimap (a top-down map round its follow
// target, in the bottom left corner, with the map items' icons) and a crosshair while the player
// aims. The layout is display-free and tested; drawing goes through the 2D batch.
#include <array>

#include "app/window/draw2d.h"
#include "host/math.h"

namespace app {

namespace hud {

// The map's square in window pixels (y down): the bottom left corner, a quarter of the height.
host::Rect MinimapRect(host::Vector2 screen);
// A point on the map (-1..1, x right, y up) in the map's square; points beyond the edge are
// drawn on it, so an icon far away still shows its direction.
host::Vector2 MapToRect(host::Vector2 map, const host::Rect& r);
// An arrow of `size` pixels pointing at `heading` degrees (clockwise from the map's up).
std::array<host::Vector2, 3> Arrow(host::Vector2 at, float heading, float size);

// Draws the minimap when the scene has one, and the crosshair while aiming.
void Draw(Draw2D& d2, host::Vector2 screen);

}  // namespace hud

}  // namespace app
