/*
 * Turns changes in the scene into glowing sprites and tinted shapes. Watch compares each gun's
 * shot count, each round's flight and each character's health with what it stored the frame
 * before, and leaves the results in shots_, live_ and tinted_. Glows and Tint only read those
 * lists, so Watch has to run first in a frame, and Glows needs a time from the same clock. The fx
 * functions keep no state: a flash or tracer is worked out afresh from its age.
 */
#include "app/window/feedback.h"

#include <algorithm>
#include <cmath>

#include "app/window/voices.h"
#include "host/object.h"

namespace app {

using host::Color;
using host::Vector3;

namespace fx {

namespace {

constexpr Color kFlashCore{1, 0.95f, 0.75f, 1};
constexpr Color kFlashFire{1, 0.62f, 0.2f, 0.9f};
constexpr Color kTracerHead{1, 0.9f, 0.55f, 1};
constexpr Color kTracerLine{1, 0.8f, 0.45f, 0.5f};
constexpr Color kRoundHead{1, 0.78f, 0.35f, 1};
constexpr Color kHitColour{1, 0.3f, 0.25f, 1};

// Scales the alpha a colour already has, so a share of 0.5 takes kTracerLine from 0.5 to 0.25. The
// clamp keeps a share outside 0 to 1 from raising the alpha or turning it negative.
Color Faded(Color c, float share) {
    c.a *= std::clamp(share, 0.0f, 1.0f);
    return c;
}

}  // namespace

void Flash(const Vector3& at, const Vector3& direction, float age, bool cannon,
           std::vector<Glow>& out) {
    const float life = cannon ? kFlashSeconds * 2.5f : kFlashSeconds;
    if (age < 0 || age >= life) return;
    // Falls from 1 to 0 over the flash's life. At 0.02 s of the ordinary 0.08 s it is 0.75, so the
    // core's size is 0.42 * 1.5 * 0.9 = 0.567.
    const float left = 1 - age / life;
    const float scale = cannon ? 3.2f : 1.5f;
    const Vector3 d = direction.sqrMagnitude() > 0 ? direction.normalized() : Vector3::forward();
    // A bright core at the barrel and a tongue of fire ahead of it, shrinking as it goes.
    out.push_back(
        {at + d * (0.05f * scale), 0.42f * scale * (0.6f + 0.4f * left), Faded(kFlashCore, left)});
    out.push_back({at + d * (0.2f * scale), 0.3f * scale * left, Faded(kFlashFire, left)});
    out.push_back({at + d * (0.36f * scale), 0.18f * scale * left, Faded(kFlashFire, left * 0.8f)});
}

void Tracer(const Vector3& from, const Vector3& to, float age, bool heavy, std::vector<Glow>& out) {
    const Vector3 line = to - from;
    const float length = line.magnitude();
    // The minimum length also keeps the division that makes d away from zero.
    if (age < 0 || length < 0.3f) return;
    // A 42 m shot has a run of 0.1 s, and its faint line is gone at 0.25 s.
    const float run = length / kTracerSpeed;  // the head's time to the end
    if (age >= run + kTracerSeconds) return;
    const Vector3 d = line / length;
    // The faint line behind the head, from the muzzle, fading after the head has arrived.
    const float fade = age <= run ? 1 : 1 - (age - run) / kTracerSeconds;
    const float head = std::min(length, age * kTracerSpeed);
    constexpr float kStep = 0.6f;
    // At 0.6 m apart, 200 sprites cover the first 120 m; beyond that a tracer shows only its
    // streak.
    const int n = std::min(200, int(head / kStep));
    const float width = heavy ? 0.3f : 0.1f;
    for (int i = 1; i <= n; ++i)
        out.push_back({from + d * (kStep * float(i)), width, Faded(kTracerLine, fade)});
    // The streak itself: its last three metres, gone at the end.
    if (age <= run) {
        for (int i = 0; i < 6; ++i) {
            // Held to head, so just after the shot the rear sprites stack at the muzzle instead of
            // lying behind it.
            const float back = std::min(head, 0.5f * float(i));
            out.push_back({from + d * (head - back), (heavy ? 0.6f : 0.2f) * (1 - 0.11f * float(i)),
                           Faded(kTracerHead, 1 - 0.13f * float(i))});
        }
    }
}

void Round(const Vector3& at, const Vector3& direction, float trail, bool blasts,
           std::vector<Glow>& out) {
    const float scale = blasts ? 1.8f : 1;
    const Vector3 d = direction.sqrMagnitude() > 0 ? direction.normalized() : Vector3::forward();
    out.push_back({at, 0.45f * scale, kRoundHead});
    constexpr float kStep = 0.4f;
    const int n = std::min(20, int(std::max(0.0f, trail) / kStep));
    for (int i = 1; i <= n; ++i) {
        // Dividing by n + 1 keeps the last sprite above zero size: with n = 4 the shares are 0.8,
        // 0.6, 0.4 and 0.2.
        const float share = 1 - float(i) / float(n + 1);
        out.push_back(
            {at - d * (kStep * float(i)), 0.3f * scale * share, Faded(kFlashFire, 0.8f * share)});
    }
}

float HitFlash(float age) {
    if (age < 0 || age >= kHitFlashSeconds) return 0;
    return 1 - age / kHitFlashSeconds;
}

Color HitTint(Color c, float strength) {
    // Even at full strength a quarter of the shape's own colour remains: white becomes (1, 0.475,
    // 0.4375). Alpha is left alone, so a see-through shape stays as see-through as it was.
    const float s = std::clamp(strength, 0.0f, 1.0f) * 0.75f;
    return {c.r + (kHitColour.r - c.r) * s, c.g + (kHitColour.g - c.g) * s,
            c.b + (kHitColour.b - c.b) * s, c.a};
}

Vector3 MuzzlePoint(const host::WeaponController& gun) {
    const host::GameObject& owner = gun.gameObject();
    if (auto held = owner.GetComponentInChildren<host::HeldItem>(); held && held->held()) {
        const host::Transform& t = held->transform();
        const Vector3 origin = t.position(), f = t.forward();
        float reach = -1;
        for (const auto& s : held->gameObject().GetComponentsInChildren<host::ShapeRenderer>()) {
            const host::Matrix4 m = s->transform().localToWorldMatrix();
            // How far the shape reaches along the gun: its centre and its half extents (a
            // cylinder's height is 2 along its y).
            const Vector3 c = m.MultiplyPoint(Vector3());
            // Each scaled axis is projected on the gun's forward and the absolute parts are added,
            // which gives the reach of the shape's box at any rotation. A cube stretched to 0.8
            // along the gun and centred 0.3 ahead of the origin reaches 0.3 + 0.4 = 0.7.
            const float ext =
                0.5f * std::fabs(Vector3::Dot(m.MultiplyVector({1, 0, 0}), f)) +
                (s->shape == host::Shape::Cylinder || s->shape == host::Shape::Capsule ? 1.0f
                                                                                       : 0.5f) *
                    std::fabs(Vector3::Dot(m.MultiplyVector({0, 1, 0}), f)) +
                0.5f * std::fabs(Vector3::Dot(m.MultiplyVector({0, 0, 1}), f));
            reach = std::max(reach, Vector3::Dot(c - origin, f) + ext);
        }
        // Still negative when the held item has no shapes or they all lie behind its origin; the
        // weapon's own muzzle is used then.
        if (reach >= 0) return origin + f * reach;
    }
    if (gun.muzzle.alive()) return gun.muzzle->transform().position();
    return gun.transform().position();
}

}  // namespace fx

// With the maps empty, the next Watch meets everything as new and takes its shot counts and health
// as a starting point, so nothing flashes for what happened before.
void Feedback::Forget() {
    shots_.clear();
    guns_.clear();
    rounds_.clear();
    live_.clear();
    health_.clear();
    tinted_.clear();
}

void Feedback::Watch(runtime::SceneIndex& scene, float now) {
    // An entry whose frame is one less than this was seen in the last Watch, which makes its
    // values fit to compare. The count starts at 1 while a new entry holds 0, so that test alone
    // would pass in the first frame; hence the separate check of fresh.
    const uint64_t frame = ++frame_;
    // Shots later than now are left from before the clock went back, and would otherwise wait
    // unseen until it caught up.
    std::erase_if(shots_, [now](const Shot& s) { return now - s.at > 1.0f || now < s.at; });

    for (host::WeaponController* gun : scene.Components<host::WeaponController>()) {
        auto [it, fresh] = guns_.try_emplace(gun);
        GunSeen& seen = it->second;
        const int fired = gun->shots();
        // Several shots within one frame make one entry: a count going from 4 to 6 shows a single
        // flash, at the last shot's end and direction.
        const bool shot = !fresh && seen.frame + 1 == frame && fired > seen.shots;
        // Stored before the early exits, so shots counted while a gun is inactive do not flash
        // when it is switched on.
        seen = {fired, frame};
        if (!shot || !gun->isActiveAndEnabled()) continue;
        const host::WeaponData* w = gun->current();
        const bool round = w && bool(w->projectile);
        // A cannon by the same rule as its sound: by its name, or rounds that blast.
        const bool cannon =
            ShotOf(w ? w->name : "", round && w->blastRadius > 0) == PlaySound::Cannon;
        // The muzzle is fixed in world space here, so the flash and tracer stay where the shot was
        // fired though the gun moves on.
        shots_.push_back({fx::MuzzlePoint(*gun), gun->lastShotEnd(), gun->lastShotDirection(), now,
                          !round, cannon});
    }

    live_.clear();
    for (host::Projectile* round : scene.Components<host::Projectile>()) {
        auto [it, fresh] = rounds_.try_emplace(round);
        RoundSeen& seen = it->second;
        const Vector3 at = round->transform().position();
        const bool flying = round->isActiveAndEnabled() && !round->exploded();
        // A round taken again from its pool starts its trail anew.
        if (fresh || seen.frame + 1 != frame || !flying) seen.start = at;
        seen.frame = frame;
        if (!flying) continue;
        // The trail is the straight distance from start: 2.5 m after 2.5 m of straight flight, and
        // never over 6 m.
        live_.push_back({at, round->transform().forward(),
                         std::min(6.0f, (at - seen.start).magnitude()), round->blastRadius > 0});
    }

    tinted_.clear();
    for (host::HealthController* h : scene.Components<host::HealthController>()) {
        auto [it, fresh] = health_.try_emplace(h);
        HealthSeen& seen = it->second;
        const float value = h->currentHealth();
        // The far past as the hit time makes HitFlash return 0, so a character coming into view
        // does not flash.
        if (fresh || seen.frame + 1 != frame) seen = {value, -1e9f, frame};
        // The player's own hurt shows on the screen's edges.
        if (value < seen.value && !h->gameObject().CompareTag("Player")) seen.hitAt = now;
        // Follows healing too, so each loss is measured from the latest health; a new hit during a
        // flash starts it again at full strength.
        seen.value = value;
        seen.frame = frame;
        const float strength = fx::HitFlash(now - seen.hitAt);
        if (strength <= 0 || !h->isActiveAndEnabled()) continue;
        for (const auto& s : h->gameObject().GetComponentsInChildren<host::ShapeRenderer>())
            tinted_.emplace_back(s.get(), strength);
    }
    // Tint finds a shape here by binary search, which needs this order by address.
    std::sort(tinted_.begin(), tinted_.end());
    // What was not seen in this frame is gone.
    std::erase_if(guns_, [frame](const auto& e) { return e.second.frame != frame; });
    std::erase_if(rounds_, [frame](const auto& e) { return e.second.frame != frame; });
    std::erase_if(health_, [frame](const auto& e) { return e.second.frame != frame; });
}

// Appends to out without clearing it. Shots whose effects have ended add nothing, as Flash and
// Tracer check the age themselves.
void Feedback::Glows(float now, std::vector<fx::Glow>& out) const {
    for (const Shot& s : shots_) {
        fx::Flash(s.from, s.direction, now - s.at, s.cannon, out);
        if (s.tracer) fx::Tracer(s.from, s.to, now - s.at, s.cannon, out);
    }
    for (const Live& r : live_) fx::Round(r.at, r.direction, r.trail, r.blasts, out);
}

// The shape is only compared by address, never read; one that is not in the list keeps its colour.
Color Feedback::Tint(const host::ShapeRenderer* shape, Color c) const {
    auto it =
        std::lower_bound(tinted_.begin(), tinted_.end(), shape,
                         [](const auto& e, const host::ShapeRenderer* s) { return e.first < s; });
    if (it == tinted_.end() || it->first != shape) return c;
    return fx::HitTint(c, it->second);
}

}  // namespace app
