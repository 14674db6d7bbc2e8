// The vehicle kit: steps the controllers that are switched off, and the helpers that the car, the
// tank and the helicopter drive with.
#include "runtime/kits/vehicles/kit.h"

#include <algorithm>
#include <cmath>

#include "host/input.h"

namespace runtime {

// Registers the kit as a subsystem and holds the physics helpers its vehicles share. Controllers
// enter through Join; on each fixed step the kit drops those that are gone and steps the
// switched-off ones without controls, so they still brake, settle or run down. TakeDriveFrame
// fills the frame that Spring and Brake are then used with.
static SubsystemRegistration vehicleKitRegistration([]() -> std::unique_ptr<Subsystem> {
    return std::make_unique<VehicleKit>();
});

}  // namespace runtime

void runtime::VehicleKit::FixedStep(World&) {
    // Compacts in place while stepping: with the middle of three gone, the third moves to slot 1
    // and the list shrinks to two.
    size_t kept = 0;
    for (size_t i = 0; i < members_.size(); ++i) {
        host::Component* c = members_[i].get();
        if (!c || c->destroyed()) continue;
        members_[kept++] = members_[i];
        // Enabled controllers step themselves, so stepping them here would apply their forces
        // twice.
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

namespace host::vehicle_kit {

float Held(std::string_view name) {
    return Input::ButtonHeld(name) ? 1.0f : 0.0f;
}

float Spring(Rigidbody& rb, const Vector3& mount, const Vector3& up, float reach, float spring,
             float damper) {
    RaycastHit hit;
    if (!Physics::Raycast(mount, -up, hit, reach)) return 0;
    const float compression = reach - hit.distance;
    const float along = Vector3::Dot(rb.GetPointVelocity(mount), up);
    // Reach 0.8, hit at 0.6, spring 30000 give 6000; sinking at 0.5 with damper 3000 adds 1500.
    // The floor at 0 keeps a fast rebound from pulling the body down.
    const float load = std::max(0.0f, spring * compression - damper * along);
    rb.AddForceAtPosition(up * load, mount);
    return load;
}

void Brake(Rigidbody& rb, const Vector3& dir, float deceleration, float share) {
    const float along = Vector3::Dot(rb.velocity, dir);
    const float m = std::max(rb.mass, 1e-3f);
    // Capped at the force that stops the motion within one step, so braking does not push the body
    // backwards.
    const float f = std::min(deceleration * m, m * std::fabs(along) / kStep) * share;
    rb.AddForce(dir * (along > 0 ? -f : f));
}

Rigidbody* BodyOf(Component& c) {
    Ref<Rigidbody> rb = c.GetComponent<Rigidbody>();
    return rb && !rb->isKinematic ? rb.get() : nullptr;
}

// Without a movable body, speed and grounded are cleared and the caller must not use the frame.
bool TakeDriveFrame(Component& c, float& speed, bool& grounded, DriveFrame& out) {
    out.rb = BodyOf(c);
    if (!out.rb) {
        speed = 0;
        grounded = false;
        return false;
    }
    Transform& t = c.transform();
    out.rot = t.rotation();
    out.fwd = out.rot * Vector3::forward();
    out.right = out.rot * Vector3::right();
    out.up = out.rot * Vector3::up();
    out.at = t.position();
    speed = Vector3::Dot(out.rb->velocity, out.fwd);
    return true;
}

void Join(Component& c) {
    if (auto* kit = runtime::VehicleKit::Current()) kit->Add(c);
}

}  // namespace host::vehicle_kit
