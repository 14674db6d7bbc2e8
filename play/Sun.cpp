#include "play/Sun.h"

#include "host/registry.h"
#include "host/time.h"

namespace vyk {

namespace {
constexpr float kDegreesPerSecond = 10.0f;
}

void Sun::OnFixedStep() {
    auto& t = transform();
    // A turn about the world x axis through the origin: position and orientation both turn.
    const host::Quaternion turn = host::Quaternion::AngleAxis(
        kDegreesPerSecond * host::Time::deltaTime(), host::Vector3::right());
    t.setPosition(turn * t.position());
    t.setRotation(turn * t.rotation());
    t.LookAt(host::Vector3::zero());
}

}  // namespace vyk

VYK_REGISTER_AS(Sun, vyk::Sun, "Sun") {}
