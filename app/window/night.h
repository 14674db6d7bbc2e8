#pragma once
// Day and night from the light: as the sun sinks the sky darkens through a dusk glow to a night
// blue, the ambient light turns dim and blue, the sun's own light fades out below the horizon,
// and the street lamps' globes glow. A scene whose light stays up is drawn as by day.
#include "host/math.h"

namespace app {

struct Daylight {
    float day = 1;    // 1 by day, 0 at night
    float dusk = 0;   // how much of the dusk glow: most at the horizon
    host::Color sky;  // the background and the fog
    host::Color ambient;
    float sun = 1;    // the share of the light's intensity
    float lamps = 0;  // how strongly the street lamps glow, 0..1
};

// From the light's direction of travel (a sun overhead shines straight down), the camera's
// daytime background and the daytime ambient.
Daylight DaylightFor(const host::Vector3& lightDirection, const host::Color& daySky,
                     const host::Color& dayAmbient);

}  // namespace app
