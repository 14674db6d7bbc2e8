// The vehicle kits on the physics: cars and tanks on ray-cast springs, the helicopter on its
// lift, the car camera rig.
#include "host/vehicles.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/character.h"
#include "host/input.h"
#include "host/physics.h"
#include "host/registry.h"
#include "host/time.h"
#include "runtime/world.h"

namespace runtime {

// Steps the controllers that are switched off (a car's brakes stay on, a helicopter's engine
// runs down); the ones switched on step themselves in their fixed-step handlers.
class VehicleKit final : public Subsystem {
  public:
    static VehicleKit* Current() {
        World* w = World::CurrentOrNull();
        return w ? w->Get<VehicleKit>() : nullptr;
    }
    void Add(host::Component& c) { members_.emplace_back(&c); }
    void FixedStep(World&) override;

  private:
    std::vector<host::Ref<host::Component>> members_;
};

static SubsystemRegistration vehicleKitRegistration([]() -> std::unique_ptr<Subsystem> {
    return std::make_unique<VehicleKit>();
});

}  // namespace runtime

namespace host {

struct CarPhysics {
    static void Drive(CarController& c, bool controls) {
        c.Drive(controls);
        c.PoseWheels();
    }
    static void Drive(TankController& t, bool controls) {
        t.Drive(controls);
        t.RollWheels();
    }
    static void Fly(HelicopterController& h, bool controls) {
        h.Fly(controls);
        h.SpinRotors();
    }
};

}  // namespace host

void runtime::VehicleKit::FixedStep(World&) {
    size_t kept = 0;
    for (size_t i = 0; i < members_.size(); ++i) {
        host::Component* c = members_[i].get();
        if (!c || c->destroyed()) continue;
        members_[kept++] = members_[i];
        if (c->enabled() || !c->gameObject().activeInHierarchy()) continue;
        if (auto* car = dynamic_cast<host::CarController*>(c))
            host::CarPhysics::Drive(*car, false);
        else if (auto* tank = dynamic_cast<host::TankController*>(c))
            host::CarPhysics::Drive(*tank, false);
        else if (auto* heli = dynamic_cast<host::HelicopterController*>(c))
            host::CarPhysics::Fly(*heli, false);
    }
    members_.resize(kept);
}

namespace host {

namespace {

constexpr float kStep = 0.02f;

float Held(const char* name) {
    return Input::ButtonHeld(name) ? 1.0f : 0.0f;
}

// A spring along a ray down from a mount in the body: pushes the body up at the mount while the
// ray finds ground within `reach`. Returns the load it carries (0 in the air). The mount should
// lie inside the body's own collider, which the ray then does not see.
float Spring(Rigidbody& rb, const Vector3& mount, const Vector3& up, float reach, float spring,
             float damper) {
    RaycastHit hit;
    if (!Physics::Raycast(mount, -up, hit, reach)) return 0;
    const float compression = reach - hit.distance;
    const float along = Vector3::Dot(rb.GetPointVelocity(mount), up);
    const float load = std::max(0.0f, spring * compression - damper * along);
    rb.AddForceAtPosition(up * load, mount);
    return load;
}

// Slows the body along `dir` by up to `deceleration`, without turning it back.
void Brake(Rigidbody& rb, const Vector3& dir, float deceleration, float share) {
    const float along = Vector3::Dot(rb.velocity, dir);
    const float m = std::max(rb.mass, 1e-3f);
    const float f = std::min(deceleration * m, m * std::fabs(along) / kStep) * share;
    rb.AddForce(dir * (along > 0 ? -f : f));
}

Rigidbody* BodyOf(Component& c) {
    Ref<Rigidbody> rb = c.GetComponent<Rigidbody>();
    return rb && !rb->isKinematic ? rb.get() : nullptr;
}

void Join(Component& c) {
    if (auto* kit = runtime::VehicleKit::Current()) kit->Add(c);
}

}  // namespace

// ---- the car ------------------------------------------------------------------------------

void CarController::OnCreated() {
    Join(*this);
}

void CarController::OnFixedStep() {
    CarPhysics::Drive(*this, true);
}

float CarController::SteerInput() const {
    switch (mobileController.get()) {
        case 1:
            return Mathf::Clamp(tilt.get(), -1.0f, 1.0f);
        case 2:
            return Mathf::Clamp(steeringWheel.get(), -1.0f, 1.0f);
        default:
            return Held("Right") - Held("Left");
    }
}

void CarController::Drive(bool controls) {
    Rigidbody* rb = BodyOf(*this);
    if (!rb) {
        speed = 0;
        grounded = false;
        return;
    }
    Transform& t = transform();
    const Quaternion rot = t.rotation();
    const Vector3 fwd = rot * Vector3::forward(), right = rot * Vector3::right(),
                  up = rot * Vector3::up();
    const Vector3 at = t.position();
    const float m = std::max(rb->mass, 1e-3f);
    speed = Vector3::Dot(rb->velocity, fwd);

    float throttle = 0, brake = controls ? 0.0f : 1.0f;
    bool handbrake = false, boost = false, boosting = false;
    float wanted = 0;
    if (controls) {
        const float forward = Held("Forward"), backward = Held("Backward");
        if (forward > 0) (speed < -0.5f ? brake : throttle) = 1;
        if (backward > 0) {
            if (speed > 0.5f)
                brake = 1;
            else
                throttle = -1;
        }
        handbrake = Input::ButtonHeld("Brake");
        boosting = Input::ButtonHeld("Nitro");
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
    if (!grounded) return;
    const float share = onGround / 4.0f;

    // The engine along its curve, the brakes, the air.
    const float top = topSpeed * (boost ? nitroTopSpeed : 1.0f);
    if (throttle > 0 && speed < top) {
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
    if (handbrake) Brake(*rb, fwd, brakeDeceleration * 0.5f, share * 0.5f);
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
        const float limit = (front || !handbrake ? grip : driftGrip) * loads[i];
        const float f = Mathf::Clamp(-slip * m * 0.25f / kStep * 0.5f, -limit, limit);
        rb->AddForceAtPosition(side * f, p);
    }
}

// ---- the camera rig -----------------------------------------------------------------------

void CarCamera::OnCreated() {
    Instance = Ref<CarCamera>(this);
}

void CarCamera::OnLateUpdate() {
    CarController* car = playerCar.get();
    if (!car || car->destroyed()) return;
    const Transform& ct = car->transform();
    const Vector3 look = ct.position() + Vector3::up() * lookHeight;
    Vector3 back = ct.rotation() * Vector3::forward();
    back.y = 0;
    back = back.sqrMagnitude() > 1e-6f ? back.normalized() : Vector3::forward();
    const Vector3 desired = look - back * distance + Vector3::up() * (height - lookHeight);
    Transform& t = transform();
    Vector3 at = desired;
    if (placed_) {
        at = Vector3::SmoothDamp(t.position(), desired, velocity_, std::max(smoothTime, 1e-3f),
                                 Time::deltaTime());
    }
    placed_ = true;
    // A wall between the car and the camera: the camera comes in to this side of it.
    const Vector3 ray = at - look;
    const float length = ray.magnitude();
    RaycastHit hit;
    if (length > 1e-4f &&
        Physics::SphereCast(look, clearance, ray / length, hit, length, obstacles)) {
        at = look + ray / length * hit.distance;
        velocity_ = Vector3::zero();
    }
    t.setPosition(at);
    if ((look - at).sqrMagnitude() > 1e-8f) t.setRotation(Quaternion::LookRotation(look - at));
}

// ---- the tank -----------------------------------------------------------------------------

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
    Rigidbody* rb = BodyOf(*this);
    if (!rb) {
        speed = 0;
        grounded = false;
        return;
    }
    Transform& t = transform();
    const Quaternion rot = t.rotation();
    const Vector3 fwd = rot * Vector3::forward(), right = rot * Vector3::right(),
                  up = rot * Vector3::up();
    const Vector3 at = t.position();
    speed = Vector3::Dot(rb->velocity, fwd);
    const float throttle = controls ? Held("Forward") - Held("Backward") : 0.0f;
    const float turn = controls ? Held("Right") - Held("Left") : 0.0f;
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

// ---- the helicopter -----------------------------------------------------------------------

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

    const float climb = controls ? Held("Up") - Held("Down") : 0.0f;
    // Low and not climbing, it lands: no pitch, roll or turn, a slow sink, and once down a
    // rotor that leaves half the weight on the skids, so a touch does not lift it again.
    const bool landing = climb <= 0 && height < landingHeight;
    const bool steer = controls && !landing;
    const float pitch = steer ? Held("Forward") - Held("Backward") : 0.0f;
    const float roll = steer ? Held("Right") - Held("Left") : 0.0f;
    const float yaw = steer ? Held("YawRight") - Held("YawLeft") + roll * bankYaw : 0.0f;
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

// ---- registration ---------------------------------------------------------------------------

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

VYK_REGISTER_AS(CarCamera, host::CarCamera, "CarCamera") {
    using C = host::CarCamera;
    type.field("playerCar", &C::playerCar)
        .field("distance", &C::distance)
        .field("height", &C::height)
        .field("lookHeight", &C::lookHeight)
        .field("smoothTime", &C::smoothTime)
        .field("clearance", &C::clearance)
        .field("obstacles", &C::obstacles)
        .instance("Instance", C::Instance);
}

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
