#include "app/window/hud.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/window/objective.h"
#include "app/window/status.h"
#include "host/input.h"
#include "host/minimap.h"
#include "host/object.h"
#include "host/physics.h"
#include "host/render.h"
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

constexpr Color kRoad{0.42f, 0.45f, 0.5f, 0.95f};
constexpr Color kPlayerArrow{1, 1, 1, 1};
constexpr Color kArrowShade{0, 0, 0, 0.7f};
constexpr Color kFullMapCover{0.02f, 0.03f, 0.05f, 0.9f};

// A convex polygon cut to the rectangle (Sutherland-Hodgman), then drawn as a fan.
void FillClipped(Draw2D& d2, std::vector<Vector2> poly, const Rect& r, const Color& c) {
    auto clip = [&poly](auto inside, auto cross) {
        std::vector<Vector2> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const Vector2 a = poly[i], b = poly[(i + 1) % poly.size()];
            const bool ia = inside(a), ib = inside(b);
            if (ia) out.push_back(a);
            if (ia != ib) out.push_back(cross(a, b));
        }
        poly = std::move(out);
    };
    auto at = [](Vector2 a, Vector2 b, float t) {
        return Vector2{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    };
    const float x0 = r.x, x1 = r.x + r.width, y0 = r.y, y1 = r.y + r.height;
    clip([&](Vector2 p) { return p.x >= x0; },
         [&](Vector2 a, Vector2 b) { return at(a, b, (x0 - a.x) / (b.x - a.x)); });
    clip([&](Vector2 p) { return p.x <= x1; },
         [&](Vector2 a, Vector2 b) { return at(a, b, (x1 - a.x) / (b.x - a.x)); });
    clip([&](Vector2 p) { return p.y >= y0; },
         [&](Vector2 a, Vector2 b) { return at(a, b, (y0 - a.y) / (b.y - a.y)); });
    clip([&](Vector2 p) { return p.y <= y1; },
         [&](Vector2 a, Vector2 b) { return at(a, b, (y1 - a.y) / (b.y - a.y)); });
    for (size_t i = 2; i < poly.size(); ++i) d2.Triangle(poly[0], poly[i - 1], poly[i], c);
}

// Where the map draws: centred where, how far to the edge, turned by how much.
struct MapView {
    Vector3 center;
    float range = 60;
    float turn = 0;
    Vector2 ToMap(Vector2 ground) const {
        return host::Minimap::ToMap(ground, center, range, turn);
    }
};

// A point on the map (-1..1) in the square, not clamped.
Vector2 OnRect(Vector2 map, const Rect& r) {
    return {r.x + (map.x + 1) * 0.5f * r.width, r.y + (1 - map.y) * 0.5f * r.height};
}

void DrawRoads(Draw2D& d2, const Rect& r, const host::Minimap& map, const MapView& v) {
    for (const host::MapRoad& road : map.roads) {
        const Vector2 d{road.to.x - road.from.x, road.to.y - road.from.y};
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        if (len < 1e-4f) continue;
        // Half the width across, and the crossings' half width along, so the strips meet.
        const float h = road.width / 2;
        const Vector2 n{-d.y / len * h, d.x / len * h}, e{d.x / len * h, d.y / len * h};
        std::vector<Vector2> poly;
        for (Vector2 g : {Vector2{road.from.x - e.x + n.x, road.from.y - e.y + n.y},
                          Vector2{road.to.x + e.x + n.x, road.to.y + e.y + n.y},
                          Vector2{road.to.x + e.x - n.x, road.to.y + e.y - n.y},
                          Vector2{road.from.x - e.x - n.x, road.from.y - e.y - n.y}})
            poly.push_back(OnRect(v.ToMap(g), r));
        FillClipped(d2, std::move(poly), r, kRoad);
    }
}

void ArrowWithShade(Draw2D& d2, Vector2 at, float heading, float size, const Color& c) {
    const auto shade = Arrow(at, heading, size * 1.35f);
    d2.Triangle(shade[0], shade[1], shade[2], kArrowShade);
    const auto p = Arrow(at, heading, size);
    d2.Triangle(p[0], p[1], p[2], c);
}

void DrawIconAt(Draw2D& d2, const host::MapIcon& icon, Vector2 at, float size, float turn,
                float now) {
    Color c = icon.color;
    c.a = std::max(c.a, 0.6f);
    const Color dark{0, 0, 0, 0.75f};
    using K = host::MapIconKind;
    switch (icon.kind) {
        case K::Player:
            ArrowWithShade(d2, at, icon.heading - turn, size * 1.6f, c);
            return;
        case K::Vehicle:
            if (icon.item && icon.item->rotates) {
                ArrowWithShade(d2, at, icon.heading - turn, size * 1.3f, c);
            } else {
                d2.Fill({at.x - size * 0.6f, at.y - size * 0.4f, size * 1.2f, size * 0.8f}, dark);
                d2.Fill({at.x - size * 0.5f, at.y - size * 0.3f, size * 1.0f, size * 0.6f}, c);
            }
            return;
        case K::Enemy:
            Disc(d2, at, size * 0.62f, dark);
            Disc(d2, at, size * 0.5f, c);
            return;
        case K::Police: {
            // Its lights: blue and red by turns.
            Disc(d2, at, size * 0.62f, dark);
            const bool red = std::fmod(now, 0.5f) < 0.25f;
            Disc(d2, at, size * 0.5f, red ? Color{0.9f, 0.15f, 0.15f, 1} : c);
            return;
        }
        case K::Shop: {
            // A rounded badge with a light rim: the shops read from afar.
            Disc(d2, at, size * 1.0f, Color{1, 1, 1, 0.95f});
            Disc(d2, at, size * 0.82f, c);
            d2.Fill({at.x - size * 0.36f, at.y - size * 0.12f, size * 0.72f, size * 0.46f},
                    Color{1, 1, 1, 0.95f});
            d2.Fill({at.x - size * 0.2f, at.y - size * 0.36f, size * 0.4f, size * 0.26f},
                    Color{1, 1, 1, 0.95f});
            d2.Fill({at.x - size * 0.1f, at.y - size * 0.26f, size * 0.2f, size * 0.16f}, c);
            return;
        }
        case K::Pickup:
            // A ring round a dot: where to stop.
            Disc(d2, at, size * 0.9f, c);
            Disc(d2, at, size * 0.62f, dark);
            Disc(d2, at, size * 0.34f, c);
            return;
        case K::Checkpoint:
        case K::Objective: {
            // A diamond with a dark rim.
            const float a = size * 0.95f, b = size * 0.72f;
            d2.Triangle({at.x, at.y - a}, {at.x + a, at.y}, {at.x, at.y + a}, dark);
            d2.Triangle({at.x, at.y - a}, {at.x - a, at.y}, {at.x, at.y + a}, dark);
            d2.Triangle({at.x, at.y - b}, {at.x + b, at.y}, {at.x, at.y + b}, c);
            d2.Triangle({at.x, at.y - b}, {at.x - b, at.y}, {at.x, at.y + b}, c);
            return;
        }
    }
}

// Whether an icon of that kind is a place the player is sent to (shown by an arrow at the
// edge when it lies off the map).
bool Guides(host::MapIconKind k) {
    using K = host::MapIconKind;
    return k == K::Objective || k == K::Checkpoint || k == K::Pickup || k == K::Shop;
}

void DrawMap(Draw2D& d2, const Rect& r, const host::Minimap& map,
             const std::vector<host::MapItem*>& items, const std::optional<host::MapIcon>& goal,
             const MapView& v, float u, bool full) {
    d2.Fill(r, kMapGround);
    DrawRoads(d2, r, map, v);
    const float now = host::Time::realtimeSinceStartup();
    auto icons = map.Icons(items);
    // The level's objective over the rest.
    if (goal) icons.push_back(*goal);
    bool targetShown = false;
    // The target's icon last, over the others.
    for (int pass = 0; pass < 2; ++pass) {
        for (const host::MapIcon& icon : icons) {
            if (icon.isTarget != (pass == 1)) continue;
            const Vector2 m = v.ToMap({icon.position.x, icon.position.z});
            const float size = std::clamp(icon.size, 0.25f, 4.0f) * 7 * u * (full ? 1.3f : 1);
            if (icon.isTarget) {
                targetShown = true;
                // The target's own item keeps its colour; without one the arrow is white.
                Color c = icon.color;
                c.a = 1;
                ArrowWithShade(d2, MapToRect(m, r), icon.heading - v.turn, size * 1.8f, c);
                continue;
            }
            const bool off = std::fabs(m.x) > 1 || std::fabs(m.y) > 1;
            if (!off) {
                DrawIconAt(d2, icon, OnRect(m, r), size, v.turn, now);
            } else if (Guides(icon.kind)) {
                // Off the map: an arrow on the edge, pointing the way.
                const float k = 1 / std::max(std::fabs(m.x), std::fabs(m.y));
                const Vector2 edge{m.x * k * 0.9f, m.y * k * 0.9f};
                const float heading = std::atan2(m.x, m.y) * host::Mathf::Rad2Deg;
                Color c = icon.color;
                c.a = 1;
                ArrowWithShade(d2, OnRect(edge, r), heading, size * 1.7f, c);
            }
        }
    }
    // The player is always there, at the centre of a following map, whether or not the target
    // carries an item of its own.
    if (!targetShown && map.target.alive()) {
        const Vector3 p = map.target->transform().position();
        const Vector3 f = map.target->transform().forward();
        const float heading = std::atan2(f.x, f.z) * host::Mathf::Rad2Deg;
        ArrowWithShade(d2, OnRect(v.ToMap({p.x, p.z}), r), heading - v.turn, 13 * u * 1.8f,
                       kPlayerArrow);
    }
    d2.Outline(r, std::max(1.0f, 2 * u), kMapEdge);
}

// The full map: open after a tap on the minimap until the next tap or Escape.
bool fullMapOpen = false;

Rect MapSquare(Vector2 screen, const host::Minimap& map) {
    if (auto ui = map.gameObject().GetComponent<host::UiRect>()) {
        const Rect s = ui->ScreenRect(screen);
        if (s.width > 8 && s.height > 8) {
            const float side = std::min(s.width, s.height);
            return {s.x + (s.width - side) / 2, screen.y - s.y - s.height + (s.height - side) / 2,
                    side, side};
        }
    }
    return MinimapRect(screen);
}

void DrawMinimap(Draw2D& d2, Vector2 screen, const host::Minimap& map,
                 const std::vector<host::MapItem*>& items,
                 const std::optional<host::MapIcon>& goal) {
    const Rect r = MapSquare(screen, map);
    const float u = r.width / 200.0f;
    MapView v{map.center(), map.range, map.rotatesWithTarget ? map.heading() : 0.0f};
    DrawMap(d2, r, map, items, goal, v, u, false);
    if (!fullMapOpen) return;
    d2.Fill({0, 0, screen.x, screen.y}, kFullMapCover);
    const Rect f = FullMapRect(screen);
    // The whole city, north up, round the middle of its streets.
    MapView whole{Vector3(), 60, 0};
    if (!map.roads.empty()) {
        float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
        for (const host::MapRoad& road : map.roads)
            for (Vector2 p : {road.from, road.to}) {
                x0 = std::min(x0, p.x - road.width);
                x1 = std::max(x1, p.x + road.width);
                z0 = std::min(z0, p.y - road.width);
                z1 = std::max(z1, p.y + road.width);
            }
        whole.center = {(x0 + x1) / 2, 0, (z0 + z1) / 2};
        whole.range = std::max(x1 - x0, z1 - z0) / 2;
    } else {
        whole.center = map.center();
        whole.range = map.range * 3;
    }
    DrawMap(d2, f, map, items, goal, whole, f.width / 400.0f, true);
    TextStyle st;
    st.px = std::max(12.0f, screen.y / 30);
    st.h = HAlign::Center;
    st.v = VAlign::Middle;
    d2.Text("MAP", {f.x, f.y - st.px * 2, f.width, st.px * 2}, st);
    const Rect close = FullMapCloseRect(screen);
    d2.Fill(close, Color{0.95f, 0.69f, 0.12f, 1});
    TextStyle cs = st;
    cs.color = Color{0.08f, 0.08f, 0.08f, 1};
    d2.Text("CLOSE", close, cs);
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

StatusHud status;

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

constexpr Color kReticle{1, 0.86f, 0.4f, 0.95f};

// A ring of `sides` strokes round c, `gapEvery` leaving gaps (0: closed).
void Ring(Draw2D& d2, Vector2 c, float radius, float width, const Color& col, int gapEvery) {
    constexpr int kSides = 32;
    for (int i = 0; i < kSides; ++i) {
        if (gapEvery > 0 && i % gapEvery == 0) continue;
        const float a0 = 2 * host::Mathf::PI * float(i) / kSides;
        const float a1 = 2 * host::Mathf::PI * float(i + 1) / kSides;
        const Vector2 o0{c.x + radius * std::cos(a0), c.y + radius * std::sin(a0)};
        const Vector2 o1{c.x + radius * std::cos(a1), c.y + radius * std::sin(a1)};
        const float r2 = radius - width;
        const Vector2 i0{c.x + r2 * std::cos(a0), c.y + r2 * std::sin(a0)};
        const Vector2 i1{c.x + r2 * std::cos(a1), c.y + r2 * std::sin(a1)};
        d2.Triangle(o0, o1, i1, col);
        d2.Triangle(o0, i1, i0, col);
    }
}

// The camera the world is drawn through: the enabled one of the highest depth.
const host::Camera* DrawingCamera(runtime::SceneIndex& scene) {
    const host::Camera* cam = nullptr;
    for (const host::Camera* c : scene.Components<host::Camera>())
        if (c->isActiveAndEnabled() && (!cam || c->depth >= cam->depth)) cam = c;
    return cam;
}

// The tank's reticle: a ring where the barrel points (what it would hit within its aim range,
// the tank's own hull aside), so the gun's slower turn shows against the view.
void DrawTankReticle(Draw2D& d2, Vector2 screen, runtime::SceneIndex& scene) {
    for (const host::TankController* tank : scene.Components<host::TankController>()) {
        if (!tank->isActiveAndEnabled() || !tank->barrel.alive()) continue;
        const host::Camera* cam = DrawingCamera(scene);
        if (!cam || screen.y <= 0) return;
        std::optional<Vector3> aim;
        if (auto p = ReticlePoint(*tank)) aim = *p;
        if (!aim) continue;
        const Vector3 eye = cam->transform().position();
        if (Vector3::Dot(*aim - eye, cam->transform().forward()) < 0.5f) continue;
        const host::Matrix4 vp =
            cam->projectionMatrix(screen.x / screen.y) * cam->worldToCameraMatrix();
        const Vector3 ndc = vp.MultiplyPoint(*aim);
        const Vector2 at{(ndc.x + 1) / 2 * screen.x, (1 - ndc.y) / 2 * screen.y};
        const float u = std::max(1.0f, screen.y / 720.0f);
        Ring(d2, at, 23 * u, 5 * u, kCrosshairShade, 4);
        Ring(d2, at, 22 * u, 3 * u, kReticle, 4);
        Disc(d2, at, 3.5f * u, kCrosshairShade);
        Disc(d2, at, 2.5f * u, kReticle);
        // Range ticks below, as on a gun sight.
        for (int k = 1; k <= 3; ++k) {
            const float w = (12 - 3 * k) * u;
            d2.Fill({at.x - w / 2, at.y + (22 + 8 * k) * u, w, 2 * u}, kReticle);
        }
        return;
    }
}

}  // namespace

std::optional<Vector3> ReticlePoint(const host::TankController& tank) {
    if (!tank.barrel.alive()) return std::nullopt;
    const host::Transform& barrel = tank.barrel->transform();
    Vector3 from = barrel.position();
    if (auto gun = tank.gameObject().GetComponentInChildren<host::WeaponController>()) {
        from =
            gun->muzzle.alive() ? gun->muzzle->transform().position() : gun->transform().position();
    }
    const Vector3 dir = barrel.forward();
    const float range = tank.aimRange > 0 ? tank.aimRange : 300;
    for (const host::RaycastHit& hit : host::Physics::RaycastAll(from, dir, range))
        if (hit.collider && !hit.collider->transform().IsChildOf(tank.transform()))
            return hit.point;
    return from + dir * range;
}

Rect FullMapRect(Vector2 screen) {
    // Above the banner's place at the bottom middle.
    const float side = std::round(screen.y * 0.68f);
    return {std::round((screen.x - side) / 2), std::round(screen.y * 0.11f), side, side};
}

Rect FullMapCloseRect(Vector2 screen) {
    const Rect f = FullMapRect(screen);
    const float h = std::round(screen.y * 0.09f);
    return {f.x + f.width + std::round(screen.y * 0.03f), f.y, h * 2.6f, h};
}

bool FullMapOpen() {
    return fullMapOpen;
}

void CloseFullMap() {
    fullMapOpen = false;
}

bool TapMap(Vector2 point, Vector2 screen, runtime::SceneIndex& scene) {
    if (fullMapOpen) {
        // Any tap closes it (the close button says so); the game below takes none.
        fullMapOpen = false;
        return true;
    }
    const host::Minimap* map = scene.First<host::Minimap>();
    if (!map || !map->isActiveAndEnabled() || FullPanelShown(screen, scene)) return false;
    const Rect r = MapSquare(screen, *map);
    if (point.x < r.x || point.x > r.x + r.width || point.y < r.y || point.y > r.y + r.height)
        return false;
    fullMapOpen = true;
    return true;
}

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

bool FullPanelShown(Vector2 screen, runtime::SceneIndex& scene) {
    for (const host::Image* image : scene.Components<host::Image>()) {
        if (!image->isActiveAndEnabled() || image->fillAmount() < 1) continue;
        float alpha = image->color.a;
        for (const host::GameObject* g = &image->gameObject(); g && alpha > 0; g = g->parent())
            if (auto group = g->GetComponent<host::CanvasGroup>(); group && group->enabled())
                alpha *= host::Mathf::Clamp01(group->alpha);
        if (alpha < kPanelSeen) continue;
        const auto ui = image->gameObject().GetComponent<host::UiRect>();
        if (!ui) continue;
        const Rect r = ui->ScreenRect(screen);
        if (r.xMin() <= 1 && r.yMin() <= 1 && r.xMax() >= screen.x - 1 && r.yMax() >= screen.y - 1)
            return true;
    }
    return false;
}

void Draw(Draw2D& d2, Vector2 screen, runtime::SceneIndex& scene) {
    // The first map on an active object, as Minimap::Find finds it.
    const host::Minimap* map = scene.First<host::Minimap>();
    const bool playing = map && map->isActiveAndEnabled();
    // The window's HUD belongs to the street: none of it over a panel that fills the screen (the
    // briefing, the revive offer, pause, the end of the level), which hides the game's own HUD.
    const bool panel = FullPanelShown(screen, scene);
    if (!playing || panel) fullMapOpen = false;
    if (playing && !panel) status.Draw(d2, screen, scene, host::Time::realtimeSinceStartup());
    if (playing && !panel)
        DrawMinimap(d2, screen, *map, scene.Components<host::MapItem>(),
                    ObjectiveIcon(scene, map->center()));
    if (fullMapOpen) return;
    const auto& shooters = scene.Components<host::ShooterManager>();
    if (!panel && std::any_of(shooters.begin(), shooters.end(), [](const auto* s) {
            return s->isActiveAndEnabled() && s->isAiming();
        }))
        DrawCrosshair(d2, screen);
    if (!panel) DrawTankReticle(d2, screen, scene);
    WatchHits(shooters);
    if (!panel) DrawHitMarker(d2, screen);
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
