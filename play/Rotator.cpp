/*
 * Advances its own clock each update and adds a curve-driven step to the current yaw.
 */
#include "play/Rotator.h"

#include "host/registry.h"
#include "host/time.h"

namespace vyk {

void Rotator::OnUpdate() {
    time += host::Time::deltaTime();
    // Curve value 0.5 and speed 4 add 2 degrees.
    const float yaw = transform().eulerAngles().y + curve.Evaluate(time) * speed;
    transform().setRotation(host::Quaternion::Euler(0, yaw, 0));
}

}  // namespace vyk

VYK_REGISTER_AS(Rotator, vyk::Rotator, "Rotator") {
    VYK_FIELDS(type, curve, speed, time);
}
