/*
 * Derives the sky, the ambient light, the sunlight and the lamp glow from one number, the sun's
 * height, each through its own ramp.
 */
#include "app/window/night.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr host::Color kNightSky{0.04f, 0.06f, 0.14f, 1};
constexpr host::Color kDuskSky{0.93f, 0.52f, 0.33f, 1};
constexpr host::Color kNightAmbient{0.13f, 0.15f, 0.24f, 1};

// An S-curve: 0 up to a, 1 from b on. a and b must differ, as their difference is the divisor.
float Smooth(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

host::Color Mix(const host::Color& a, const host::Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

}  // namespace

Daylight DaylightFor(const host::Vector3& direction, const host::Color& daySky,
                     const host::Color& dayAmbient) {
    const float len = direction.magnitude();
    // The sun's height: 1 overhead, 0 on the horizon, below 0 under it.
    const float height = len > 0 ? -direction.y / len : 1;
    Daylight d;
    d.day = Smooth(-0.12f, 0.3f, height);
    // A tent that peaks just above the horizon and is gone 0.22 to either side, weakened as day
    // grows. At height 0 day is about 0.2, the tent 0.91 and dusk about 0.82.
    d.dusk = std::max(0.0f, 1 - std::abs(height - 0.02f) / 0.22f) * (1 - d.day * 0.5f);
    d.sky = Mix(Mix(kNightSky, daySky, d.day), kDuskSky, d.dusk * 0.55f);
    d.ambient = Mix(kNightAmbient, dayAmbient, d.day);
    d.sun = Smooth(-0.05f, 0.12f, height);
    d.lamps = 1 - Smooth(0.0f, 0.25f, height);
    return d;
}

}  // namespace app
