// The helicopter: flown on its lift by its controls; its engine spins up, and runs down when off.
#include <algorithm>
#include <cmath>

#include "host/registry.h"
#include "host/time.h"
#include "runtime/kits/vehicles/kit.h"

namespace host {

using namespace vehicle_kit;

void HelicopterController::OnCreated() {
    Join(*this);
}

void HelicopterController::OnFixedStep() {
    CarPhysics::Fly(*this, true);
}

void HelicopterController::Fly(bool controls) {
    const float spin = kStep / std::max(spinUpSeconds, 0.01f);
    engine = controls ? std::min(1.0f, engine + spin) : std::max(0.0f, engine - spin);
    Rigidbody* rb = BodyOf(*this);
    // Stopped and asleep where it stands: nothing to look for under it.
    if (engine <= 0 && (!rb || rb->IsSleeping())) return;
    Transform& t = transform();
    const Quaternion rot = t.rotation();
    const Vector3 up = rot * Vector3::up();
    // The ground under the skids, looked for from a metre above them: inside the body's own
    // collider, which the ray then does not see.
    constexpr float kAbove = 1;
    RaycastHit below;
    const Vector3 skid = t.position() + up * skids;
    height = Physics::Raycast(skid + Vector3::up() * kAbove, Vector3::down(), below, 1000 + kAbove)
                 ? std::max(0.0f, below.distance - kAbove)
                 : 1000.0f;
    // Resting bodies sink into what holds them by a few millimetres.
    grounded = height <= 0.05f;
    if (!rb || engine <= 0) return;
    const float m = std::max(rb->mass, 1e-3f);
    const float g = Physics::gravity().magnitude();

    const float climb = controls ? Held(Controls::Up) - Held(Controls::Down) : 0.0f;
    // Low and not climbing, it lands: no pitch, roll or turn, a slow sink, and once down a
    // rotor that leaves half the weight on the skids, so a touch does not lift it again.
    const bool landing = climb <= 0 && height < landingHeight;
    const bool steer = controls && !landing;
    const float pitch = steer ? Held(Controls::Forward) - Held(Controls::Backward) : 0.0f;
    const float roll = steer ? Held(Controls::Right) - Held(Controls::Left) : 0.0f;
    const float yaw =
        steer ? Held(Controls::YawRight) - Held(Controls::YawLeft) + roll * bankYaw : 0.0f;
    const Vector3 v = rb->velocity;

    // Lift: holds the height, or climbs and sinks at the speeds asked for.
    float wantUp = climb > 0 ? climbSpeed * climb : descentSpeed * climb;
    // Coming down, the ground slows it: it meets the landing height at about the landing speed.
    if (climb < 0)
        wantUp = std::max(
            wantUp, -(landingSpeed + responsiveness * std::max(0.0f, height - landingHeight)));
    if (landing) wantUp = -landingSpeed;
    const float lift =
        landing && grounded ? g * 0.5f : std::max(0.0f, g + (wantUp - v.y) * responsiveness);
    rb->AddForce(up * (m * lift / std::max(up.y, 0.3f) * engine));

    // Attitude: level under the heading, tilted by the controls.
    Vector3 heading = rot * Vector3::forward();
    heading.y = 0;
    heading = heading.sqrMagnitude() > 1e-6f ? heading.normalized() : Vector3::forward();
    const Quaternion level = Quaternion::LookRotation(heading);
    const Quaternion wanted = level * Quaternion::Euler(pitch * maxTilt, 0, -roll * maxTilt);
    const Vector3 wantedUp = wanted * Vector3::up();
    const Vector3 tilt = Vector3::Cross(up, wantedUp) * (2 * responsiveness);
    const Vector3 spinWanted = tilt + Vector3::up() * (yaw * yawSpeed * Mathf::Deg2Rad);
    rb->AddTorque((spinWanted - rb->angularVelocity) * (0.25f * engine), ForceMode::VelocityChange);

    // Nothing held: the drift dies away, a steady hover.
    Vector3 drift(v.x, 0, v.z);
    const float damping = (pitch == 0 && roll == 0) ? horizontalDamping : 0.1f;
    rb->AddForce(drift * (-damping * m * engine));
}

}  // namespace host

VYK_REGISTER_AS(HelicopterController, host::HelicopterController, "HelicopterController") {
    using C = host::HelicopterController;
    type.field("climbSpeed", &C::climbSpeed)
        .field("descentSpeed", &C::descentSpeed)
        .field("maxTilt", &C::maxTilt)
        .field("yawSpeed", &C::yawSpeed)
        .field("bankYaw", &C::bankYaw)
        .field("spinUpSeconds", &C::spinUpSeconds)
        .field("responsiveness", &C::responsiveness)
        .field("horizontalDamping", &C::horizontalDamping)
        .field("rotor", &C::rotor)
        .field("tailRotor", &C::tailRotor)
        .field("rotorSpeed", &C::rotorSpeed)
        .field("landingHeight", &C::landingHeight)
        .field("landingSpeed", &C::landingSpeed)
        .field("skids", &C::skids)
        .field("engine", &C::engine)
        .field("rotorAngle", &C::rotorAngle)
        .field("height", &C::height)
        .field("grounded", &C::grounded);
}
