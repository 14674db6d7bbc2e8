/*
 * Paints the overlay that goes with the game's HUD, handing its shapes to a Draw2D. Draw takes the
 * map, the map items and the shooters from the scene index and paints the minimap, the crosshair
 * and the hit marker in that order. The marker rests on hitWatch, state kept between calls, which
 * WatchHits must update before DrawHitMarker reads it. DrawIcon is a separate way in: IconNamed
 * turns a sprite name into an Icon, and DrawIconShape paints it through a Pen, which maps a -1 to
 * 1 square onto the icon's rectangle. Window pixels have y down while the map and the Pen have y
 * up, so MapToRect and Pen::At each flip it.
 */
#include "app/window/hud.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "host/input.h"
#include "host/minimap.h"
#include "host/object.h"
#include "host/shooter.h"
#include "host/time.h"
#include "host/vehicles.h"
#include "host/weapons.h"

namespace app::hud {

using host::Color;
using host::Rect;
using host::Vector2;
using host::Vector3;

namespace {

constexpr Color kMapGround{0.1f, 0.12f, 0.15f, 0.72f};
constexpr Color kMapEdge{0.92f, 0.94f, 0.97f, 0.9f};
constexpr Color kCrosshair{1, 1, 1, 0.9f};
constexpr Color kCrosshairShade{0, 0, 0, 0.45f};
constexpr Color kHitMarker{1, 0.25f, 0.2f, 0.95f};

// A filled disc as a fan of triangles.
void Disc(Draw2D& d2, Vector2 c, float radius, const Color& color) {
    // Twelve slices of 30 degrees cut at most 3.4% off the radius between corners. The largest
    // minimap disc has a radius of about 15 pixels in a 720-pixel-high window, so the loss there
    // is about half a pixel.
    constexpr int kSides = 12;
    for (int i = 0; i < kSides; ++i) {
        const float a0 = 2 * host::Mathf::PI * float(i) / kSides;
        const float a1 = 2 * host::Mathf::PI * float(i + 1) / kSides;
        d2.Triangle(c, {c.x + radius * std::cos(a0), c.y + radius * std::sin(a0)},
                    {c.x + radius * std::cos(a1), c.y + radius * std::sin(a1)}, color);
    }
}

// Paints back to front: ground, the other icons, the target, then the edge. ToMap places an icon
// on the -1 to 1 map and MapToRect turns that into pixels, so an icon beyond the map's range is
// pinned to the edge rather than dropped.
void DrawMinimap(Draw2D& d2, Vector2 screen, const host::Minimap& map,
                 const std::vector<host::MapItem*>& items) {
    const Rect r = MinimapRect(screen);
    d2.Fill(r, kMapGround);
    // One unit is a 200th of the map's side, so icons and edge grow with the map. In a
    // 720-pixel-high window the side is 180 and u is 0.9.
    const float u = r.width / 200.0f;
    // On a map that rotates, the map's heading is taken off each arrow's heading below, so that
    // arrows stay true to the turned ground. A fixed map takes off nothing.
    const float turn = map.rotatesWithTarget ? map.heading() : 0.0f;
    // The target's icon last, over the others.
    const auto icons = map.Icons(items);
    for (int pass = 0; pass < 2; ++pass) {
        for (const host::MapIcon& icon : icons) {
            // Pass 0 takes the icons that are not the target, pass 1 the target, so each icon is
            // drawn exactly once.
            if (icon.isTarget != (pass == 1)) continue;
            const Vector2 at = MapToRect(map.ToMap(icon.position), r);
            // The clamp keeps an icon visible and stops it from swamping the map whatever size it
            // asks for. With u at 0.9, size 1 gives 6.3 pixels, and the limits give about 1.6 and
            // 25.
            const float size = std::clamp(icon.size, 0.25f, 4.0f) * 7 * u;
            Color c = icon.color;
            // Even an icon set fully transparent shows on the map, at 0.6 or more.
            c.a = std::max(c.a, 0.6f);
            const bool arrow = icon.isTarget || icon.kind == host::MapIconKind::Player ||
                               (icon.item && icon.item->rotates);
            // Arrows are for icons whose heading matters. They are 1.4 times as long as the base
            // size, since a thin triangle looks smaller than a square or a disc.
            if (arrow) {
                const auto p = Arrow(at, icon.heading - turn, size * 1.4f);
                d2.Triangle(p[0], p[1], p[2], c);
            } else if (icon.kind == host::MapIconKind::Checkpoint ||
                       icon.kind == host::MapIconKind::Objective ||
                       icon.kind == host::MapIconKind::Shop) {
                // Fixed places get squares, and what is left gets discs. The rectangle starts 0.7
                // of the size up and left of the point so that it is centred on it.
                d2.Fill({at.x - size * 0.7f, at.y - size * 0.7f, size * 1.4f, size * 1.4f}, c);
            } else {
                Disc(d2, at, size * 0.6f, c);
            }
        }
    }
    // Drawn after the icons so that the edge line stays unbroken over those pinned to it. It is
    // never thinner than one pixel.
    d2.Outline(r, std::max(1.0f, 2 * u), kMapEdge);
}

// Four bars round an open gap and a dot in the middle, painted twice: first dark, then white on
// top. Sizes are for a 720-pixel-high window and grow with taller ones, but do not shrink below
// that.
void DrawCrosshair(Draw2D& d2, Vector2 screen) {
    const float u = std::max(1.0f, screen.y / 720.0f);
    const Vector2 c{screen.x / 2, screen.y / 2};
    const float gap = 6 * u, len = 10 * u, w = 2 * u;
    for (int shade = 0; shade < 2; ++shade) {
        const float o = shade == 0 ? u : 0;  // a dark copy behind, readable on bright ground
        // The dark copy is widened by e on every side and shifted by o, and the two cancel at the
        // left and top. It therefore shows only to the right and below, by 2u: at u = 1 a white
        // bar 2 pixels thick has a dark one 4 pixels thick under it.
        const float e = shade == 0 ? u : 0;
        const Color& col = shade == 0 ? kCrosshairShade : kCrosshair;
        d2.Fill({c.x - gap - len - e + o, c.y - w / 2 - e + o, len + 2 * e, w + 2 * e}, col);
        d2.Fill({c.x + gap - e + o, c.y - w / 2 - e + o, len + 2 * e, w + 2 * e}, col);
        d2.Fill({c.x - w / 2 - e + o, c.y - gap - len - e + o, w + 2 * e, len + 2 * e}, col);
        d2.Fill({c.x - w / 2 - e + o, c.y + gap - e + o, w + 2 * e, len + 2 * e}, col);
        d2.Fill({c.x - w / 2 - e + o, c.y - w / 2 - e + o, w + 2 * e, w + 2 * e}, col);
    }
}

// The player's last hit-scan hit, to tell a new one: a hit is new when its point moved.
struct HitWatch {
    // False until the first hit, when point holds nothing to compare with.
    bool seen = false;
    Vector3 point;
    // Real time of the last hit that did damage. It starts far in the past so that HitMarkerShows
    // is false before the first such hit.
    float at = -1e9f;
};
// One record for the whole program. It outlives a single call, as the marker must fade over
// several draws.
HitWatch hitWatch;

// The shooters' guns (the player's among them: enemies carry no shooter manager).
void WatchHits(const std::vector<host::ShooterManager*>& shooters) {
    // Real time, the same clock DrawHitMarker reads. The two must agree or the marker's age would
    // be wrong.
    const float now = host::Time::realtimeSinceStartup();
    for (const host::ShooterManager* shooter : shooters) {
        if (!shooter->isActiveAndEnabled()) continue;
        if (!shooter->gameObject().CompareTag("Player")) continue;
        auto gun = shooter->gameObject().GetComponent<host::WeaponController>();
        // The gun goes on reporting its last hit for as long as lastShotHit holds, so this point
        // is reached again on later calls with the same hit.
        if (!gun || !gun->lastShotHit()) continue;
        const host::RaycastHit& hit = gun->lastHit();
        // The squared distance 1e-8 is 0.0001 units, enough to absorb rounding while still telling
        // two shots apart. Without this test the marker would restart on each call and never fade.
        if (hitWatch.seen && (hit.point - hitWatch.point).sqrMagnitude() < 1e-8f) continue;
        hitWatch.seen = true;
        // Stored before the damage test, so that a hit on a wall also counts as seen. Such a hit
        // leaves `at` alone, and a marker already showing runs out its time.
        hitWatch.point = hit.point;
        // Only what takes damage: a wall or the street is no hit.
        if (hit.collider && hit.collider->gameObject().GetComponentInParent<host::DamageReceiver>())
            hitWatch.at = now;
    }
}

// Shows for kHitMarkerSeconds after the time stored by WatchHits, at the same centre and scale as
// the crosshair but whether or not anyone is aiming.
void DrawHitMarker(Draw2D& d2, Vector2 screen) {
    const float since = host::Time::realtimeSinceStartup() - hitWatch.at;
    if (!HitMarkerShows(since)) return;
    const float u = std::max(1.0f, screen.y / 720.0f);
    const Vector2 c{screen.x / 2, screen.y / 2};
    Color col = kHitMarker;
    // Fades to 40% and then vanishes. Halfway, at 0.15 of 0.3 seconds, the factor is 1 - 0.5 * 0.6
    // = 0.7, which takes the alpha from 0.95 to about 0.67.
    col.a *= 1 - since / kHitMarkerSeconds * 0.6f;
    // Four short strokes on the diagonals, clear of the crosshair.
    for (int k = 0; k < 4; ++k) {
        // The two low bits of k pick the signs, which gives the four diagonals: 0 is up and left,
        // 3 is down and right.
        const float sx = (k & 1) ? 1.f : -1.f, sy = (k & 2) ? 1.f : -1.f;
        const Vector2 a{c.x + sx * 9 * u, c.y + sy * 9 * u},
            b{c.x + sx * 19 * u, c.y + sy * 19 * u};
        // At right angles to the stroke: (sx, sy) and (-sy, sx) have a dot product of zero. Added
        // and taken away at both ends, it gives the stroke its width.
        const Vector2 n{-sy * 1.6f * u, sx * 1.6f * u};
        d2.Triangle({a.x + n.x, a.y + n.y}, {b.x + n.x, b.y + n.y}, {b.x - n.x, b.y - n.y}, col);
        d2.Triangle({a.x + n.x, a.y + n.y}, {b.x - n.x, b.y - n.y}, {a.x - n.x, a.y - n.y}, col);
    }
}

// Draws in an icon's own square: x right and y up from -1 to 1 round the centre, turned by
// `turn` radians clockwise.
class Pen {
  public:
    // The scale of 0.42 of the shorter side makes the square from -1 to 1 fill 84% of it, so a
    // shape keeps its proportions in an oblong rectangle and has a margin. In 100 by 60 pixels one
    // unit is 25.2 pixels.
    Pen(Draw2D& d2, const Rect& r, Color c, float turn = 0)
        : d2_(d2),
          c_(r.center()),
          s_(std::min(r.width, r.height) * 0.42f),
          col_(c),
          cos_(std::cos(turn)),
          sin_(std::sin(turn)) {}
    // Turns first, then scales and flips y. With a quarter turn the point (0, 1), up, becomes (1,
    // 0), right.
    Vector2 At(float x, float y) const {
        // Clockwise on screen, where y grows downwards.
        const float rx = x * cos_ + y * sin_, ry = -x * sin_ + y * cos_;
        return {c_.x + rx * s_, c_.y - ry * s_};
    }
    // The other shapes, apart from Text, end up here, so each of them follows the pen's turn.
    void Tri(float ax, float ay, float bx, float by, float cx, float cy) {
        d2_.Triangle(At(ax, ay), At(bx, by), At(cx, cy), col_);
    }
    // Takes two opposite corners. It is built from triangles rather than Fill because a turned pen
    // makes it a slanted box.
    void Quad(float x0, float y0, float x1, float y1) {
        Tri(x0, y0, x1, y0, x1, y1);
        Tri(x0, y0, x1, y1, x0, y1);
    }
    // A stroke of width w from a to b.
    void Line(float ax, float ay, float bx, float by, float w) {
        // The floor on the length avoids a division by zero when both ends are the same point. The
        // stroke then has no width and nothing shows.
        const float dx = bx - ax, dy = by - ay, len = std::max(1e-4f, std::hypot(dx, dy));
        const float nx = -dy / len * w / 2, ny = dx / len * w / 2;
        Tri(ax + nx, ay + ny, bx + nx, by + ny, bx - nx, by - ny);
        Tri(ax + nx, ay + ny, bx - nx, by - ny, ax - nx, ay - ny);
    }
    // A ring from angle a0 to a1 (radians, counter-clockwise from +x), radius r, width w.
    void Arc(float cx, float cy, float r, float w, float a0, float a1) {
        // About six steps a radian, at least four: a full ring gets 37, a half ring 18. Since a1
        // may be below a0, the count uses the absolute angle and such an arc runs clockwise.
        const int n = std::max(4, int(std::abs(a1 - a0) * 6));
        for (int i = 0; i < n; ++i) {
            const float t0 = a0 + (a1 - a0) * float(i) / float(n);
            const float t1 = a0 + (a1 - a0) * float(i + 1) / float(n);
            // The width is centred on the radius, half inside and half outside. Ring(0, 0, 0.86,
            // 0.22) covers 0.75 to 0.97.
            const float ri = r - w / 2, ro = r + w / 2;
            Tri(cx + ri * std::cos(t0), cy + ri * std::sin(t0), cx + ro * std::cos(t0),
                cy + ro * std::sin(t0), cx + ro * std::cos(t1), cy + ro * std::sin(t1));
            Tri(cx + ri * std::cos(t0), cy + ri * std::sin(t0), cx + ro * std::cos(t1),
                cy + ro * std::sin(t1), cx + ri * std::cos(t1), cy + ri * std::sin(t1));
        }
    }
    void Ring(float cx, float cy, float r, float w) { Arc(cx, cy, r, w, 0, 2 * host::Mathf::PI); }
    void Dot(float cx, float cy, float r) {
        constexpr int n = 14;
        for (int i = 0; i < n; ++i) {
            const float t0 = 2 * host::Mathf::PI * float(i) / n;
            const float t1 = 2 * host::Mathf::PI * float(i + 1) / n;
            Tri(cx, cy, cx + r * std::cos(t0), cy + r * std::sin(t0), cx + r * std::cos(t1),
                cy + r * std::sin(t1));
        }
    }
    // An arrow head pointing up, its tip at (x, y).
    void Head(float x, float y, float size) { Tri(x, y, x - size, y - size, x + size, y - size); }
    // A caret with its tip at (0, y) and its arms falling by `size` to each side. Pointing it
    // another way is left to the pen's turn.
    void Chevron(float y, float size, float w) {
        Line(-size, y - size, 0, y, w);
        Line(0, y, size, y - size, w);
    }
    // Centred on the icon and sized by its scale, but always upright: it uses the centre and scale
    // directly and skips At, so the turn has no effect. The box is wider than the drawing square,
    // and wrapping is off so that the text stays on one line.
    void Text(const char* text) {
        TextStyle st;
        st.px = s_ * 1.5f;
        st.color = col_;
        st.h = HAlign::Center;
        st.v = VAlign::Middle;
        st.wrap = false;
        d2_.Text(text, {c_.x - s_ * 2, c_.y - s_ * 1.2f, s_ * 4, s_ * 2.4f}, st);
    }
    // Affects only what is drawn afterwards.
    void SetColor(Color c) { col_ = c; }

  private:
    Draw2D& d2_;
    Vector2 c_;
    float s_;
    Color col_;
    float cos_, sin_;
};

constexpr float kPi = host::Mathf::PI;

// Each case draws its shape in the Pen's square. The switch has no default, so an Icon added to
// the enum draws nothing until it gets a case here, and no sprite reaches it until IconNamed has
// its name.
void DrawIconShape(Draw2D& d2, Icon icon, const Rect& r, Color col) {
    // Arrows share one shape, turned.
    const auto arrow = [&](float turn) {
        Pen p(d2, r, col, turn);
        p.Head(0, 0.95f, 0.62f);
        // The shaft ends at 0.34, just past the head's base at 0.95 - 0.62 = 0.33, so that no seam
        // shows between them.
        p.Quad(-0.24f, -0.85f, 0.24f, 0.34f);
    };
    switch (icon) {
        case Icon::ArrowUp:
            return arrow(0);
        case Icon::ArrowRight:
            return arrow(kPi / 2);
        case Icon::ArrowDown:
            return arrow(kPi);
        case Icon::ArrowLeft:
            return arrow(-kPi / 2);
        case Icon::Wheel: {
            // Turned with the wheel's own turn: a quarter turn at full lock.
            Pen p(d2, r, col, host::CarController::steeringWheel.get() * kPi / 2);
            // A positive steering value turns the pen clockwise, the same sense in which
            // Controls::Steer counts a turn to the right.
            p.Ring(0, 0, 0.86f, 0.22f);
            p.Dot(0, 0, 0.22f);
            p.Line(0, 0, -0.8f, 0.1f, 0.18f);
            p.Line(0, 0, 0.8f, 0.1f, 0.18f);
            p.Line(0, 0, 0, -0.8f, 0.18f);
            p.Quad(-0.06f, 0.7f, 0.06f, 0.98f);  // the top mark
            return;
        }
        case Icon::Pedal:
        case Icon::Brake: {
            // One plate with grooves, tall for the pedal and wide for the brake.
            Pen p(d2, r, col);
            const float w = icon == Icon::Pedal ? 0.45f : 0.8f,
                        h = icon == Icon::Pedal ? 0.9f : 0.6f;
            p.Quad(-w, -h, w, h);
            // The grooves are the same colour at 35% brightness with the alpha unchanged, so they
            // follow any tint the image has.
            Color groove = col;
            groove.r *= 0.35f;
            groove.g *= 0.35f;
            groove.b *= 0.35f;
            p.SetColor(groove);
            for (int k = -1; k <= 1; ++k)
                p.Quad(-w * 0.7f, k * h * 0.5f - 0.05f, w * 0.7f, k * h * 0.5f + 0.05f);
            return;
        }
        case Icon::Reverse: {
            // Drawn pointing up and turned half round: the arrow points down and the bar, below it
            // in the pen's square, ends up above it.
            Pen p(d2, r, col, kPi);
            p.Head(0, 0.9f, 0.55f);
            p.Quad(-0.2f, -0.3f, 0.2f, 0.35f);
            p.Quad(-0.6f, -0.85f, 0.6f, -0.6f);
            return;
        }
        case Icon::Nitro: {
            // A bolt.
            Pen p(d2, r, col);
            // The second triangle is the first one turned half round the centre, and the small box
            // joins them.
            p.Tri(0.15f, 1, -0.55f, -0.1f, 0.05f, -0.1f);
            p.Tri(-0.15f, -1, 0.55f, 0.1f, -0.05f, 0.1f);
            p.Quad(-0.12f, -0.1f, 0.12f, 0.1f);
            return;
        }
        case Icon::Fire: {
            // Three rounds.
            Pen p(d2, r, col);
            // Centres at -0.55, 0 and 0.55 with a half width of 0.18 leave gaps of 0.19 between
            // the rounds.
            for (int k = -1; k <= 1; ++k) {
                const float x = k * 0.55f;
                p.Quad(x - 0.18f, -0.8f, x + 0.18f, 0.3f);
                p.Tri(x - 0.18f, 0.3f, x + 0.18f, 0.3f, x, 0.85f);
            }
            return;
        }
        case Icon::Jump:
        case Icon::Climb: {
            Pen p(d2, r, col);
            p.Chevron(0.75f, 0.6f, 0.22f);
            p.Chevron(0.2f, 0.6f, 0.22f);
            // The bar is the ground underfoot, and is all that tells a jump from a climb.
            if (icon == Icon::Jump) p.Quad(-0.7f, -0.9f, 0.7f, -0.7f);
            return;
        }
        case Icon::Crouch:
        case Icon::Descend: {
            // The jump and climb shape turned half round, so the chevrons point down and the
            // crouch bar lies at the top.
            Pen p(d2, r, col, kPi);
            p.Chevron(0.75f, 0.6f, 0.22f);
            p.Chevron(0.2f, 0.6f, 0.22f);
            if (icon == Icon::Crouch) p.Quad(-0.7f, -0.9f, 0.7f, -0.7f);
            return;
        }
        case Icon::Run: {
            // A quarter turn makes the pen's up the screen's right, so the three chevrons point
            // sideways.
            Pen p(d2, r, col, kPi / 2);
            p.Chevron(0.7f, 0.55f, 0.22f);
            p.Chevron(0.1f, 0.55f, 0.22f);
            p.Chevron(-0.5f, 0.55f, 0.22f);
            return;
        }
        case Icon::Reload: {
            Pen p(d2, r, col);
            // Leaves a gap of 0.7 radians, about 40 degrees, round the right-hand side, where the
            // arrow head sits.
            p.Arc(0, 0, 0.68f, 0.2f, 0.35f, 2 * kPi - 0.35f);
            p.Tri(0.45f, 0.05f, 0.95f, 0.05f, 0.7f, 0.45f);
            return;
        }
        case Icon::Enter:
        case Icon::Exit: {
            // A door, and an arrow going through it.
            Pen p(d2, r, col);
            p.Line(0.15f, -0.9f, 0.15f, 0.9f, 0.14f);
            p.Line(0.15f, 0.9f, 0.9f, 0.9f, 0.14f);
            p.Line(0.9f, 0.9f, 0.9f, -0.9f, 0.14f);
            p.Line(0.9f, -0.9f, 0.15f, -0.9f, 0.14f);
            // In this pen up is the screen's right, so a tip at 0.55 lies at x = 0.55, between the
            // door's sides at 0.15 and 0.9.
            Pen a(d2, r, col, kPi / 2);
            if (icon == Icon::Enter) {
                a.Head(0, 0.55f, 0.4f);
                a.Quad(-0.12f, -0.9f, 0.12f, 0.2f);
            } else {
                // Here up is the screen's left: the shaft starts at x = 0.3, inside the door, and
                // the tip comes out at x = -0.95.
                Pen b(d2, r, col, -kPi / 2);
                b.Head(0, 0.95f, 0.4f);
                b.Quad(-0.12f, -0.3f, 0.12f, 0.6f);
            }
            return;
        }
        case Icon::Aim: {
            Pen p(d2, r, col);
            p.Ring(0, 0, 0.62f, 0.14f);
            p.Quad(-0.07f, 0.35f, 0.07f, 1);
            p.Quad(-0.07f, -1, 0.07f, -0.35f);
            p.Quad(0.35f, -0.07f, 1, 0.07f);
            p.Quad(-1, -0.07f, -0.35f, 0.07f);
            p.Dot(0, 0, 0.1f);
            return;
        }
        case Icon::Zoom: {
            Pen p(d2, r, col);
            // The lens is off centre to leave room for the handle. The two boxes below make a plus
            // centred on (-0.2, 0.2), the same point as the ring.
            p.Ring(-0.2f, 0.2f, 0.55f, 0.18f);
            p.Line(0.2f, -0.2f, 0.85f, -0.85f, 0.26f);
            p.Quad(-0.45f, 0.14f, 0.05f, 0.26f);
            p.Quad(-0.26f, -0.05f, -0.14f, 0.45f);
            return;
        }
        case Icon::TurnLeft:
        case Icon::TurnRight: {
            const float s = icon == Icon::TurnRight ? 1.f : -1.f;
            Pen p(d2, r, col);
            if (s > 0) {
                // From pi down to 0.15 pi the arc runs clockwise over the top, from the left to
                // the head on the right. The other branch is its mirror image.
                p.Arc(0, -0.2f, 0.6f, 0.2f, kPi, kPi * 0.15f);
                p.Tri(0.3f, 0.05f, 0.95f, 0.05f, 0.62f, -0.45f);
            } else {
                p.Arc(0, -0.2f, 0.6f, 0.2f, kPi * 0.85f, 0);
                p.Tri(-0.3f, 0.05f, -0.95f, 0.05f, -0.62f, -0.45f);
            }
            return;
        }
        case Icon::Tilt: {
            // A phone held sideways, tilted with the tilt.
            Pen p(d2, r, col, host::CarController::tilt.get() * kPi / 6);
            // At full tilt the pen turns by 30 degrees. The dot near the right end shows which way
            // round the phone is.
            p.Line(-0.95f, -0.5f, 0.95f, -0.5f, 0.14f);
            p.Line(0.95f, -0.5f, 0.95f, 0.5f, 0.14f);
            p.Line(0.95f, 0.5f, -0.95f, 0.5f, 0.14f);
            p.Line(-0.95f, 0.5f, -0.95f, -0.5f, 0.14f);
            p.Dot(0.78f, 0, 0.07f);
            // A second pen without the turn: this short arc at the top stays still, as a mark to
            // judge the tilt against.
            Pen q(d2, r, col);
            q.Arc(0, 0, 1.0f, 0.08f, kPi * 0.62f, kPi * 0.38f);
            return;
        }
        case Icon::NextGun: {
            Pen p(d2, r, col);
            p.Quad(-0.8f, 0.25f, 0.4f, 0.45f);
            p.Tri(0.4f, 0.65f, 0.4f, 0.05f, 0.9f, 0.35f);
            // The upper arrow turned half round the centre, so the pair points both ways.
            p.Quad(-0.4f, -0.45f, 0.8f, -0.25f);
            p.Tri(-0.4f, -0.05f, -0.4f, -0.65f, -0.9f, -0.35f);
            return;
        }
        case Icon::Power: {
            // A star of five points.
            Pen p(d2, r, col);
            for (int k = 0; k < 5; ++k) {
                // Starts at the top and steps by 72 degrees. The inner corners lie 36 degrees to
                // either side, at 0.4 of the outer radius.
                const float a = kPi / 2 + 2 * kPi * float(k) / 5;
                const float b = a + kPi / 5, c = a - kPi / 5;
                p.Tri(std::cos(a), std::sin(a), 0.4f * std::cos(b), 0.4f * std::sin(b),
                      0.4f * std::cos(c), 0.4f * std::sin(c));
                // The first triangle is the point of the star, this one the slice between its base
                // and the centre. Without it the star would have a hole.
                p.Tri(0, 0, 0.4f * std::cos(b), 0.4f * std::sin(b), 0.4f * std::cos(c),
                      0.4f * std::sin(c));
            }
            return;
        }
        case Icon::Cash: {
            Pen p(d2, r, col);
            p.Ring(0, 0, 0.82f, 0.16f);
            p.Text("$");
            return;
        }
        case Icon::Enemy: {
            // A head and shoulders.
            Pen p(d2, r, col);
            p.Dot(0, 0.38f, 0.42f);
            // A thick half ring from 0.3 to 0.8 whose top is at -0.15, just clear of the head,
            // which ends at -0.04.
            p.Arc(0, -0.95f, 0.55f, 0.5f, 0, kPi);
            return;
        }
    }
}

}  // namespace

// For 1280 by 720 the side is 180 and the margin 18, which gives the rectangle (18, 522, 180,
// 180). The floors of 64 and 8 pixels take over in windows lower than 256 and 320 pixels, and
// rounding keeps the side and margin whole.
Rect MinimapRect(Vector2 screen) {
    const float side = std::round(std::max(64.0f, screen.y * 0.25f));
    const float margin = std::round(std::max(8.0f, screen.y * 0.025f));
    // The bottom left: the top corners hold the HUD's clock and buttons.
    return {margin, screen.y - margin - side, side, side};
}

// Each axis is clamped by itself. In the rectangle (18, 522, 180, 180) the point (3, 0.5) becomes
// (1, 0.5) and lands at (198, 567), on the right edge a quarter of the way down.
Vector2 MapToRect(Vector2 map, const Rect& r) {
    const float x = std::clamp(map.x, -1.0f, 1.0f), y = std::clamp(map.y, -1.0f, 1.0f);
    return {r.x + (x + 1) * 0.5f * r.width, r.y + (1 - y) * 0.5f * r.height};
}

// The tip comes first, then the two back corners. The arrow is `size` long, centred on `at`, and
// 0.8 of that wide: size 10 at heading 90 puts the tip 5 pixels to the right and the back corners
// 5 to the left, 4 above and below.
std::array<Vector2, 3> Arrow(Vector2 at, float heading, float size) {
    const float a = heading * host::Mathf::Deg2Rad;
    // Forward on screen: up is -y, clockwise is towards +x.
    const Vector2 f{std::sin(a), -std::cos(a)};
    const Vector2 side{-f.y, f.x};
    const float h = size / 2;
    return {Vector2{at.x + f.x * h, at.y + f.y * h},
            Vector2{at.x - f.x * h + side.x * h * 0.8f, at.y - f.y * h + side.y * h * 0.8f},
            Vector2{at.x - f.x * h - side.x * h * 0.8f, at.y - f.y * h - side.y * h * 0.8f}};
}

void Draw(Draw2D& d2, Vector2 screen, runtime::SceneIndex& scene) {
    // The first map on an active object, as Minimap::Find finds it.
    const host::Minimap* map = scene.First<host::Minimap>();
    // Only that first map counts: when it is disabled, no minimap is drawn, even if the scene
    // holds another.
    if (map && map->isActiveAndEnabled())
        DrawMinimap(d2, screen, *map, scene.Components<host::MapItem>());
    const auto& shooters = scene.Components<host::ShooterManager>();
    if (std::any_of(shooters.begin(), shooters.end(),
                    [](const auto* s) { return s->isActiveAndEnabled() && s->isAiming(); }))
        DrawCrosshair(d2, screen);
    // Must come before DrawHitMarker so that a new hit shows in the same call. It runs whether or
    // not anyone is aiming, so shots from the hip are marked too.
    WatchHits(shooters);
    DrawHitMarker(d2, screen);
}

// Needs the "icon:" prefix and a whole name from the table: "ICON:Nitro" gives Nitro, while
// "nitro", "icon:" and "icon:nitro2" give nothing.
std::optional<Icon> IconNamed(std::string_view sprite) {
    static constexpr std::pair<const char*, Icon> kNames[] = {{"arrow-up", Icon::ArrowUp},
                                                              {"arrow-down", Icon::ArrowDown},
                                                              {"arrow-left", Icon::ArrowLeft},
                                                              {"arrow-right", Icon::ArrowRight},
                                                              {"wheel", Icon::Wheel},
                                                              {"pedal", Icon::Pedal},
                                                              {"brake", Icon::Brake},
                                                              {"reverse", Icon::Reverse},
                                                              {"nitro", Icon::Nitro},
                                                              {"fire", Icon::Fire},
                                                              {"jump", Icon::Jump},
                                                              {"crouch", Icon::Crouch},
                                                              {"run", Icon::Run},
                                                              {"reload", Icon::Reload},
                                                              {"enter", Icon::Enter},
                                                              {"exit", Icon::Exit},
                                                              {"aim", Icon::Aim},
                                                              {"zoom", Icon::Zoom},
                                                              {"climb", Icon::Climb},
                                                              {"descend", Icon::Descend},
                                                              {"turn-left", Icon::TurnLeft},
                                                              {"turn-right", Icon::TurnRight},
                                                              {"tilt", Icon::Tilt},
                                                              {"next-gun", Icon::NextGun},
                                                              {"power", Icon::Power},
                                                              {"cash", Icon::Cash},
                                                              {"enemy", Icon::Enemy}};
    // A lower-case copy, since the table is in lower case. `name` below is a view into it, so the
    // copy has to live until the search ends.
    std::string s(sprite);
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (s.rfind("icon:", 0) != 0) return std::nullopt;
    const std::string_view name = std::string_view(s).substr(5);
    for (const auto& [n, icon] : kNames)
        if (name == n) return icon;
    return std::nullopt;
}

// The result says whether the sprite names an icon, not whether anything was painted.
bool DrawIcon(Draw2D& d2, const host::Image& image, const Rect& r, Color color) {
    const auto icon = IconNamed(image.sprite);
    if (!icon) return false;
    // A fully transparent icon is still an icon: returning false would tell the caller that this
    // is some other image.
    if (color.a <= 0) return true;
    // Held: the pad's control is down, by a key, a finger or a script.
    const host::GameObject* pad = image.gameObject().parent();
    // The parent object's name doubles as the control's name. An icon without a parent is never
    // shown as held.
    const bool held = pad && host::Input::ButtonHeld(pad->name());
    Rect box = r;
    if (held) {
        // Grows by 8% of the shorter side in each direction, so the centre stays put: 100 by 60
        // becomes 109.6 by 69.6.
        const float grow = std::min(r.width, r.height) * 0.08f;
        box = {r.x - grow, r.y - grow, r.width + 2 * grow, r.height + 2 * grow};
        // Moves each channel 40% of the way to white: 0.5 becomes 0.7 and 1 stays 1.
        color = {std::min(1.0f, color.r * 0.6f + 0.4f), std::min(1.0f, color.g * 0.6f + 0.4f),
                 std::min(1.0f, color.b * 0.6f + 0.4f), std::min(1.0f, color.a + 0.2f)};
    }
    DrawIconShape(d2, *icon, box, color);
    return true;
}

}  // namespace app::hud
