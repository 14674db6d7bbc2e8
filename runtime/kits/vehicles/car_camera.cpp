// The car camera rig: behind the player's car, in to this side of any wall between them.
#include <algorithm>
#include <cmath>

#include "host/registry.h"
#include "host/time.h"
#include "runtime/kits/vehicles/kit.h"

namespace host {

using namespace vehicle_kit;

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

}  // namespace host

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
