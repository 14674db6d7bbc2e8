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
    constexpr int kSides = 12;
    for (int i = 0; i < kSides; ++i) {
        const float a0 = 2 * host::Mathf::PI * float(i) / kSides;
        const float a1 = 2 * host::Mathf::PI * float(i + 1) / kSides;
        d2.Triangle(c, {c.x + radius * std::cos(a0), c.y + radius * std::sin(a0)},
                    {c.x + radius * std::cos(a1), c.y + radius * std::sin(a1)}, color);
    }
}

void DrawMinimap(Draw2D& d2, Vector2 screen, const host::Minimap& map,
                 const std::vector<host::MapItem*>& items) {
    const Rect r = MinimapRect(screen);
    d2.Fill(r, kMapGround);
    const float u = r.width / 200.0f;
    const float turn = map.rotatesWithTarget ? map.heading() : 0.0f;
    // The target's icon last, over the others.
    const auto icons = map.Icons(items);
    for (int pass = 0; pass < 2; ++pass) {
        for (const host::MapIcon& icon : icons) {
            if (icon.isTarget != (pass == 1)) continue;
            const Vector2 at = MapToRect(map.ToMap(icon.position), r);
            const float size = std::clamp(icon.size, 0.25f, 4.0f) * 7 * u;
            Color c = icon.color;
            c.a = std::max(c.a, 0.6f);
            const bool arrow = icon.isTarget || icon.kind == host::MapIconKind::Player ||
                               (icon.item && icon.item->rotates);
            if (arrow) {
                const auto p = Arrow(at, icon.heading - turn, size * 1.4f);
                d2.Triangle(p[0], p[1], p[2], c);
            } else if (icon.kind == host::MapIconKind::Checkpoint ||
                       icon.kind == host::MapIconKind::Objective ||
                       icon.kind == host::MapIconKind::Shop) {
                d2.Fill({at.x - size * 0.7f, at.y - size * 0.7f, size * 1.4f, size * 1.4f}, c);
            } else {
                Disc(d2, at, size * 0.6f, c);
            }
        }
    }
    d2.Outline(r, std::max(1.0f, 2 * u), kMapEdge);
}

void DrawCrosshair(Draw2D& d2, Vector2 screen) {
    const float u = std::max(1.0f, screen.y / 720.0f);
    const Vector2 c{screen.x / 2, screen.y / 2};
    const float gap = 6 * u, len = 10 * u, w = 2 * u;
    for (int shade = 0; shade < 2; ++shade) {
        const float o = shade == 0 ? u : 0;  // a dark copy behind, readable on bright ground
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
    bool seen = false;
    Vector3 point;
    float at = -1e9f;
};
HitWatch hitWatch;

// The shooters' guns (the player's among them: enemies carry no shooter manager).
void WatchHits(const std::vector<host::ShooterManager*>& shooters) {
    const float now = host::Time::realtimeSinceStartup();
    for (const host::ShooterManager* shooter : shooters) {
        if (!shooter->isActiveAndEnabled()) continue;
        if (!shooter->gameObject().CompareTag("Player")) continue;
        auto gun = shooter->gameObject().GetComponent<host::WeaponController>();
        if (!gun || !gun->lastShotHit()) continue;
        const host::RaycastHit& hit = gun->lastHit();
        if (hitWatch.seen && (hit.point - hitWatch.point).sqrMagnitude() < 1e-8f) continue;
        hitWatch.seen = true;
        hitWatch.point = hit.point;
        // Only what takes damage: a wall or the street is no hit.
        if (hit.collider && hit.collider->gameObject().GetComponentInParent<host::DamageReceiver>())
            hitWatch.at = now;
    }
}

void DrawHitMarker(Draw2D& d2, Vector2 screen) {
    const float since = host::Time::realtimeSinceStartup() - hitWatch.at;
    if (!HitMarkerShows(since)) return;
    const float u = std::max(1.0f, screen.y / 720.0f);
    const Vector2 c{screen.x / 2, screen.y / 2};
    Color col = kHitMarker;
    col.a *= 1 - since / kHitMarkerSeconds * 0.6f;
    // Four short strokes on the diagonals, clear of the crosshair.
    for (int k = 0; k < 4; ++k) {
        const float sx = (k & 1) ? 1.f : -1.f, sy = (k & 2) ? 1.f : -1.f;
        const Vector2 a{c.x + sx * 9 * u, c.y + sy * 9 * u},
            b{c.x + sx * 19 * u, c.y + sy * 19 * u};
        const Vector2 n{-sy * 1.6f * u, sx * 1.6f * u};
        d2.Triangle({a.x + n.x, a.y + n.y}, {b.x + n.x, b.y + n.y}, {b.x - n.x, b.y - n.y}, col);
        d2.Triangle({a.x + n.x, a.y + n.y}, {b.x - n.x, b.y - n.y}, {a.x - n.x, a.y - n.y}, col);
    }
}

}  // namespace

Rect MinimapRect(Vector2 screen) {
    const float side = std::round(std::max(64.0f, screen.y * 0.25f));
    const float margin = std::round(std::max(8.0f, screen.y * 0.025f));
    // The bottom left: the top corners hold the HUD's clock and buttons.
    return {margin, screen.y - margin - side, side, side};
}

Vector2 MapToRect(Vector2 map, const Rect& r) {
    const float x = std::clamp(map.x, -1.0f, 1.0f), y = std::clamp(map.y, -1.0f, 1.0f);
    return {r.x + (x + 1) * 0.5f * r.width, r.y + (1 - y) * 0.5f * r.height};
}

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
    if (map && map->isActiveAndEnabled())
        DrawMinimap(d2, screen, *map, scene.Components<host::MapItem>());
    const auto& shooters = scene.Components<host::ShooterManager>();
    if (std::any_of(shooters.begin(), shooters.end(),
                    [](const auto* s) { return s->isActiveAndEnabled() && s->isAiming(); }))
        DrawCrosshair(d2, screen);
    WatchHits(shooters);
    DrawHitMarker(d2, screen);
}

bool DrawIcon(Draw2D& d2, const host::Image& image, const Rect& r, Color color) {
    const auto icon = IconNamed(image.sprite);
    if (!icon) return false;
    if (color.a <= 0) return true;
    // Held: the pad's control is down, by a key, a finger or a script.
    const host::GameObject* pad = image.gameObject().parent();
    const bool held = pad && host::Input::ButtonHeld(pad->name());
    Rect box = r;
    if (held) {
        const float grow = std::min(r.width, r.height) * 0.08f;
        box = {r.x - grow, r.y - grow, r.width + 2 * grow, r.height + 2 * grow};
        color = {std::min(1.0f, color.r * 0.6f + 0.4f), std::min(1.0f, color.g * 0.6f + 0.4f),
                 std::min(1.0f, color.b * 0.6f + 0.4f), std::min(1.0f, color.a + 0.2f)};
    }
    DrawIconShape(d2, *icon, box, color);
    return true;
}

}  // namespace app::hud
