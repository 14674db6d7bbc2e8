#pragma once
// What the window adds to the game's own HUD: the minimap (a top-down map round its follow
// target, in the bottom left corner, with the map items' icons), a crosshair while the player
// aims, a hit marker when the player's shot hits something that takes damage, and the drawn
// icons of the on-screen controls. The layout is display-free and tested; drawing goes through
// the 2D batch.
#include <array>
#include <optional>

#include "app/window/draw2d.h"
#include "app/window/icons.h"
#include "host/math.h"
#include "host/ui.h"
#include "host/vehicles.h"
#include "runtime/scene_index.h"

namespace app {

namespace hud {

// The map's square in window pixels (y down) for a map without a rectangle of its own: the
// bottom left corner, a quarter of the height. A map on a UI rectangle draws in it.
host::Rect MinimapRect(host::Vector2 screen);
// The full map a tap on the minimap opens, in the middle of the window, and its close button
// on its right. While it is open the rest of the HUD is not drawn.
host::Rect FullMapRect(host::Vector2 screen);
host::Rect FullMapCloseRect(host::Vector2 screen);
bool FullMapOpen();
void CloseFullMap();
// A tap at `point` (window pixels, y down): on the minimap it opens the full map (not under a
// full panel), anywhere while the full map is open it closes it. True when the tap was taken.
bool TapMap(host::Vector2 point, host::Vector2 screen, runtime::SceneIndex& scene);
// A point on the map (-1..1, x right, y up) in the map's square; points beyond the edge are
// drawn on it, so an icon far away still shows its direction.
host::Vector2 MapToRect(host::Vector2 map, const host::Rect& r);
// An arrow of `size` pixels pointing at `heading` degrees (clockwise from the map's up).
std::array<host::Vector2, 3> Arrow(host::Vector2 at, float heading, float size);

// A panel fills the screen: an active UI image over the whole of it, whole and seen (alpha from
// kPanelSeen, with its groups'). Nothing of the window's HUD is drawn over one (the minimap, the
// status, the crosshair, the hit marker), and a tap there does not open the full map.
constexpr float kPanelSeen = 0.25f;
bool FullPanelShown(host::Vector2 screen, runtime::SceneIndex& scene);

// Draws the minimap when the scene has one, the player's status, the crosshair while aiming and
// the hit marker, none of them over a full panel. The map and the shooters come from the caller's
// index of the scenes.
void Draw(Draw2D& d2, host::Vector2 screen, runtime::SceneIndex& scene);

// Where a tank's barrel points: the first thing its line from the muzzle hits within the aim
// range (the tank's own parts aside), else the point at that range. The reticle is drawn there.
std::optional<host::Vector3> ReticlePoint(const host::TankController& tank);

// Draws an image whose sprite names an icon in its rectangle (window pixels), in its colour;
// false for any other image. An icon on a pad whose control is held is drawn brighter and
// larger, and the wheel and the tilt turn with the steering.
bool DrawIcon(Draw2D& d2, const host::Image& image, const host::Rect& r, host::Color color);

// How long the hit marker stays, in seconds of real time, and whether it shows `since` seconds
// after the hit.
constexpr float kHitMarkerSeconds = 0.3f;
inline bool HitMarkerShows(float since) {
    return since >= 0 && since < kHitMarkerSeconds;
}

}  // namespace hud

}  // namespace app
