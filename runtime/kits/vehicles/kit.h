#pragma once
// What the vehicle controllers share: the kit that steps the ones switched off, and the springs,
// brakes and bodies they drive on.
#include <string_view>
#include <vector>

#include "host/controls.h"
#include "host/physics.h"
#include "host/vehicles.h"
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

// The helpers of the vehicle files.
namespace host::vehicle_kit {

constexpr float kStep = 0.02f;

// 1 while the control is held, else 0.
float Held(std::string_view name);

// A spring along a ray down from a mount in the body: pushes the body up at the mount while the
// ray finds ground within `reach`. Returns the load it carries (0 in the air). The mount should
// lie inside the body's own collider, which the ray then does not see.
float Spring(Rigidbody& rb, const Vector3& mount, const Vector3& up, float reach, float spring,
             float damper);

// Slows the body along `dir` by up to `deceleration`, without turning it back.
void Brake(Rigidbody& rb, const Vector3& dir, float deceleration, float share);

// The controller's rigid body when the physics moves it, else null.
Rigidbody* BodyOf(Component& c);

// A driven body and its axes at the start of a step.
struct DriveFrame {
    Rigidbody* rb = nullptr;
    Quaternion rot;
    Vector3 fwd, right, up, at;
};

// The body a ground vehicle drives and its axes now, and `speed` along its forward; false when
// the physics does not move it (then the vehicle stands: speed 0, not grounded).
bool TakeDriveFrame(Component& c, float& speed, bool& grounded, DriveFrame& out);

// Puts the controller in the kit's list, which steps it while it is switched off.
void Join(Component& c);

}  // namespace host::vehicle_kit
