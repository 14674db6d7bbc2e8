// The car: driven on four ray-cast springs, steered by keys, tilt or the steering wheel.
#include <algorithm>
#include <cmath>

#include "host/input.h"
#include "host/registry.h"
#include "host/time.h"
#include "runtime/kits/vehicles/kit.h"

namespace host {

using namespace vehicle_kit;

// Moves the car one fixed step at a time. Drive reads the body's frame, turns keys into throttle,
// brake and steering, updates nitro, then pushes the body up at four spring mounts. The load each
// spring returns then decides the rest: how many wheels touch scales engine and brakes, and each
// wheel's load limits its sideways grip, so the springs must run first. Speed, steer, nitro and
// grounded stay on the controller between steps.
void CarController::OnCreated() {
    Join(*this);
}

void CarController::OnFixedStep() {
    // The true means the keys count; the kit passes false for a car that is switched off.
    CarPhysics::Drive(*this, true);
}

// Steering as -1 to 1, right positive. Tilt and wheel are clamped to that range; keys held on both
// sides cancel to 0.
float CarController::SteerInput() const {
    switch (mobileController.get()) {
        case 1:
            return Mathf::Clamp(Input::Axis(Controls::Tilt), -1.0f, 1.0f);
        case 2:
            return Mathf::Clamp(Input::Axis(Controls::Wheel), -1.0f, 1.0f);
        default:
            return Held(Controls::Right) - Held(Controls::Left);
    }
}

// With controls false no input is read: the brake is fully on and the steering returns to
// straight.
void CarController::Drive(bool controls) {
    DriveFrame frame;
    if (!TakeDriveFrame(*this, speed, grounded, frame)) return;
    const auto& [rb, rot, fwd, right, up, at] = frame;
    const float m = std::max(rb->mass, 1e-3f);

    float throttle = 0, brake = controls ? 0.0f : 1.0f;
    bool handbrake = false, boost = false, boosting = false;
    float wanted = 0;
    if (controls) {
        const float forward = Held(Controls::Forward), backward = Held(Controls::Backward);
        // Above 0.5 against the key's direction, the key brakes first; below that it drives. At
        // speed -3 Forward brakes, at -0.2 it pulls away. With both keys held near standstill,
        // Backward is read last and wins.
        if (forward > 0) (speed < -0.5f ? brake : throttle) = 1;
        if (backward > 0) {
            if (speed > 0.5f)
                brake = 1;
            else
                throttle = -1;
        }
        handbrake = Input::ButtonHeld(Controls::Brake);
        boosting = Input::ButtonHeld(Controls::Nitro);
        boost = boosting && throttle > 0 && nitro > 0;
        wanted = SteerInput();
    }
    steer = Mathf::MoveTowards(steer, wanted, steerSpeed * kStep);
    // Parked and asleep: nothing to hold, and the body may sleep on.
    if (rb->IsSleeping() && throttle == 0 && !handbrake && steer == 0) return;
    // Nitro burns while held, and fills again only once let go.
    if (boost)
        nitro = std::max(0.0f, nitro - kStep / std::max(nitroSeconds, 0.01f));
    else if (!boosting)
        nitro = std::min(1.0f, nitro + kStep / std::max(4 * nitroSeconds, 0.01f));

    // The springs, front left, front right, rear left, rear right.
    const float reach = suspensionLength + wheelRadius;
    // In the body's own space, so rot turns them and at moves them into the world. The tyre loop
    // relies on the first two being the front.
    const Vector3 mounts[4] = {
        {-track / 2, mountHeight, wheelBase / 2},
        {track / 2, mountHeight, wheelBase / 2},
        {-track / 2, mountHeight, -wheelBase / 2},
        {track / 2, mountHeight, -wheelBase / 2},
    };
    float loads[4];
    int onGround = 0;
    for (int i = 0; i < 4; ++i) {
        loads[i] = Spring(*rb, at + rot * mounts[i], up, reach, suspensionSpring, suspensionDamper);
        if (loads[i] > 0) ++onGround;
    }
    grounded = onGround > 0;
    // In the air no engine, brake, drag or tyre force acts.
    if (!grounded) return;
    // Two wheels down give 0.5, half the engine and brake force.
    const float share = onGround / 4.0f;

    // The engine along its curve, the brakes, the air.
    const float top = topSpeed * (boost ? nitroTopSpeed : 1.0f);
    if (throttle > 0 && speed < top) {
        // Part of top speed reached, with rolling backwards counted as 0. The curve runs x to y
        // over the first half and y to z over the second: 0.25 lies midway between x and y. At
        // 0.95 the fade is 0.5.
        const float x = std::max(0.0f, speed) / std::max(top, 0.1f);
        const float curve = x < 0.5f ? Mathf::Lerp(torqueCurve.x, torqueCurve.y, x * 2)
                                     : Mathf::Lerp(torqueCurve.y, torqueCurve.z, (x - 0.5f) * 2);
        // The last tenth before the top speed fades out.
        const float fade = std::min(1.0f, (1.0f - x) * 10.0f);
        rb->AddForce(fwd * (engineForce * curve * fade * (boost ? nitroBoost : 1.0f) * share));
    } else if (throttle < 0 && -speed < reverseSpeed) {
        rb->AddForce(fwd * (-0.6f * engineForce * share));
    }
    if (brake > 0) Brake(*rb, fwd, brakeDeceleration * brake, share);
    // Half the deceleration at half the share: a quarter of the foot brake's force until the
    // stopping cap applies.
    if (handbrake) Brake(*rb, fwd, brakeDeceleration * 0.5f, share * 0.5f);
    // Scaled by mass, so the slowing does not depend on it: drag 5 at speed 20 takes off 1 per
    // second.
    rb->AddForce(rb->velocity * (-drag * m / 100));

    // The tyres sideways: each takes away the slip at its wheel up to its grip.
    const float ease = Mathf::Clamp01(std::fabs(speed) / std::max(topSpeed, 0.1f));
    const float angle = steer * Mathf::Lerp(maxSteerAngle, highSpeedSteerAngle, ease);
    const Vector3 frontRight = Quaternion::AngleAxis(angle, up) * right;
    for (int i = 0; i < 4; ++i) {
        if (loads[i] <= 0) continue;
        const bool front = i < 2;
        const Vector3 side = front ? frontRight : right;
        const Vector3 p = at + rot * mounts[i];
        const float slip = Vector3::Dot(rb->GetPointVelocity(p), side);
        // The handbrake swaps grip on the rear wheels alone, so the tail slides while the front
        // still steers. More load means more grip.
        const float limit = (front || !handbrake ? grip : driftGrip) * loads[i];
        // A quarter of the mass per wheel, and half its slip per step: at mass 1000 and slip 2,
        // each wheel's impulse is 250, and four together take off half the slide.
        const float f = Mathf::Clamp(-slip * m * 0.25f / kStep * 0.5f, -limit, limit);
        rb->AddForceAtPosition(side * f, p);
    }
}

}  // namespace host

VYK_REGISTER_AS(CarController, host::CarController, "CarController") {
    using C = host::CarController;
    type.field("topSpeed", &C::topSpeed)
        .field("reverseSpeed", &C::reverseSpeed)
        .field("engineForce", &C::engineForce)
        .field("torqueCurve", &C::torqueCurve)
        .field("brakeDeceleration", &C::brakeDeceleration)
        .field("maxSteerAngle", &C::maxSteerAngle)
        .field("highSpeedSteerAngle", &C::highSpeedSteerAngle)
        .field("steerSpeed", &C::steerSpeed)
        .field("grip", &C::grip)
        .field("driftGrip", &C::driftGrip)
        .field("nitroBoost", &C::nitroBoost)
        .field("nitroTopSpeed", &C::nitroTopSpeed)
        .field("nitroSeconds", &C::nitroSeconds)
        .field("drag", &C::drag)
        .field("wheelBase", &C::wheelBase)
        .field("track", &C::track)
        .field("mountHeight", &C::mountHeight)
        .field("wheelRadius", &C::wheelRadius)
        .field("suspensionLength", &C::suspensionLength)
        .field("suspensionSpring", &C::suspensionSpring)
        .field("suspensionDamper", &C::suspensionDamper)
        .field("wheels", &C::wheels)
        .field("speed", &C::speed)
        .field("steer", &C::steer)
        .field("nitro", &C::nitro)
        .field("grounded", &C::grounded)
        .field("wheelSpin", &C::wheelSpin)
        .field("steerAngle", &C::steerAngle);
}
