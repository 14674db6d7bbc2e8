// The tank: a hull on ray-cast springs, driven by its tracks, and a turret that aims where the
// camera looks.
#include <algorithm>
#include <cmath>

#include "host/character.h"
#include "host/registry.h"
#include "host/time.h"
#include "runtime/kits/vehicles/kit.h"

namespace host {

using namespace vehicle_kit;

void TankController::OnCreated() {
    Join(*this);
}

void TankController::OnFixedStep() {
    CarPhysics::Drive(*this, true);
}

void TankController::AimAt(const Vector3& point) {
    aimPoint = point;
    hasAim = true;
    followsCamera = false;
    // The camera as it stands now is the one the player has not turned yet.
    if (ThirdPersonCamera* cam = camera.get(); camera.alive()) {
        cameraYaw_ = std::fmod(cam->yaw, 360.0f);
        cameraPitch_ = std::clamp(cam->pitch, cam->minPitch, cam->maxPitch);
    }
}

namespace {

// What the camera's centre ray hits within `range`, past the tank's own colliders, else the
// point that far along it. From the pivot: the camera keeps itself in front of walls, so nothing
// lies between it and the pivot.
Vector3 LookPoint(const ThirdPersonCamera& cam, const GameObject& tank, float range) {
    const Vector3 from = cam.pivot(), dir = cam.forward();
    Vector3 origin = from;
    float left = range;
    // A cast that starts inside a collider does not see it: a step past a hit of the tank's own
    // goes on through it.
    for (int i = 0; i < 4 && left > 0; ++i) {
        RaycastHit hit;
        if (!Physics::Raycast(origin, dir, hit, left)) break;
        if (!hit.collider || !hit.collider->transform().IsChildOf(tank.transform()))
            return hit.point;
        const float step = hit.distance + 0.05f;
        origin = origin + dir * step;
        left -= step;
    }
    return from + dir * range;
}

}  // namespace

void TankController::FollowCamera() {
    ThirdPersonCamera* cam = camera.get();
    if (!camera.alive() || !cam->enabled() || !cam->gameObject().activeInHierarchy() ||
        cam->target.get() != &gameObject()) {
        cameraSeen_ = false;
        return;
    }
    // As the camera keeps them: a turn within its limits.
    const float yaw = std::fmod(cam->yaw, 360.0f);
    const float pitch = std::clamp(cam->pitch, cam->minPitch, cam->maxPitch);
    if (cameraSeen_ && (yaw != cameraYaw_ || pitch != cameraPitch_)) followsCamera = true;
    cameraSeen_ = true;
    cameraYaw_ = yaw;
    cameraPitch_ = pitch;
    if (!followsCamera) return;
    aimPoint = LookPoint(*cam, gameObject(), aimRange);
    hasAim = true;
}

void TankController::Drive(bool controls) {
    DriveFrame frame;
    if (!TakeDriveFrame(*this, speed, grounded, frame)) return;
    const auto& [rb, rot, fwd, right, up, at] = frame;
    const float throttle = controls ? Held(Controls::Forward) - Held(Controls::Backward) : 0.0f;
    const float turn = controls ? Held(Controls::Right) - Held(Controls::Left) : 0.0f;
    // Parked and asleep: nothing to hold, and the body may sleep on.
    if (rb->IsSleeping() && throttle == 0 && turn == 0) return;

    const float reach = suspensionLength * 2;
    int onGround = 0;
    for (float x : {-trackWidth / 2, trackWidth / 2})
        for (float z : {-length / 2, 0.0f, length / 2})
            if (Spring(*rb, at + rot * Vector3(x, mountHeight, z), up, reach, suspensionSpring / 6,
                       suspensionDamper / 6) > 0)
                ++onGround;
    grounded = onGround > 0;
    if (!grounded) return;
    const float share = onGround / 6.0f;

    if (throttle != 0 && throttle * speed > -0.5f && std::fabs(speed) < topSpeed)
        rb->AddForce(fwd * (throttle * engineForce * share));
    else if (throttle * speed < -0.5f || throttle == 0)
        Brake(*rb, fwd, brakeDeceleration, share);
    // Tracks do not slide sideways.
    Brake(*rb, right, 3 * 9.81f, share);

    // The tracks turn it about its up at their own pace, on the spot or on the move.
    const float want = turn * turnSpeed * Mathf::Deg2Rad;
    const float now = Vector3::Dot(rb->angularVelocity, up);
    rb->AddTorque(up * ((want - now) * 0.5f * share), ForceMode::VelocityChange);
}

void TankController::OnUpdate() {
    FollowCamera();
    if (!hasAim) return;
    const float dt = Time::deltaTime();
    if (GameObject* tur = turret.get()) {
        Transform& tt = tur->transform();
        const Transform* parent = tt.parent();
        const Vector3 local = parent ? parent->InverseTransformPoint(aimPoint) - tt.localPosition()
                                     : aimPoint - tt.position();
        if (local.x != 0 || local.z != 0) {
            const float want = std::atan2(local.x, local.z) * Mathf::Rad2Deg;
            Vector3 e = tt.localEulerAngles();
            e.y = Mathf::MoveTowardsAngle(e.y, want, turretSpeed * dt);
            tt.setLocalEulerAngles({0, e.y, 0});
        }
    }
    if (GameObject* bar = barrel.get()) {
        Transform& bt = bar->transform();
        const Vector3 d = aimPoint - bt.position();
        const float flat = std::sqrt(d.x * d.x + d.z * d.z);
        const float want = Mathf::Clamp(std::atan2(d.y, std::max(flat, 1e-4f)) * Mathf::Rad2Deg,
                                        minElevation, maxElevation);
        Vector3 e = bt.localEulerAngles();
        // Unity-style euler: a positive x turns the barrel down.
        const float now = e.x > 180 ? e.x - 360 : e.x;
        const float next = Mathf::MoveTowards(now, -want, barrelSpeed * dt);
        bt.setLocalEulerAngles({next, 0, 0});
    }
}

}  // namespace host

VYK_REGISTER_AS(TankController, host::TankController, "TankController") {
    using C = host::TankController;
    type.field("topSpeed", &C::topSpeed)
        .field("engineForce", &C::engineForce)
        .field("brakeDeceleration", &C::brakeDeceleration)
        .field("turnSpeed", &C::turnSpeed)
        .field("trackWidth", &C::trackWidth)
        .field("length", &C::length)
        .field("mountHeight", &C::mountHeight)
        .field("suspensionLength", &C::suspensionLength)
        .field("suspensionSpring", &C::suspensionSpring)
        .field("suspensionDamper", &C::suspensionDamper)
        .field("turret", &C::turret)
        .field("barrel", &C::barrel)
        .field("hasAim", &C::hasAim)
        .field("aimPoint", &C::aimPoint)
        .field("turretSpeed", &C::turretSpeed)
        .field("barrelSpeed", &C::barrelSpeed)
        .field("minElevation", &C::minElevation)
        .field("maxElevation", &C::maxElevation)
        .field("camera", &C::camera)
        .field("aimRange", &C::aimRange)
        .field("followsCamera", &C::followsCamera)
        .field("wheels", &C::wheels)
        .field("wheelRadius", &C::wheelRadius)
        .field("speed", &C::speed)
        .field("grounded", &C::grounded);
}
