/*
 * Steers toward one child of the path object at a time, using _targetWaypoint as the child's
 * index, and turns to face it.
 */
#include "play/WaypointRider.h"

#include "host/registry.h"
#include "host/time.h"

namespace vyk {

namespace {
constexpr float kArrived = 0.1f;
}

void WaypointRider::OnStart() {
    // Replaces any path object set in the scene data.
    _waypoints = host::GameObject::Find("Waypoints");
}

void WaypointRider::OnFixedStep() {
    // A rider without a path (or past its end) stays where it is.
    if (!_waypoints) return;
    host::Transform& path = _waypoints->transform();
    if (_targetWaypoint < 0 || _targetWaypoint >= path.childCount()) return;

    auto& t = transform();
    const host::Vector3 d = path.GetChild(_targetWaypoint).position() - t.position();
    // An arrival step only advances the index; movement resumes on the next step.
    if (d.magnitude() < kArrived) {
        if (_targetWaypoint + 1 >= path.childCount()) {
            host::GameObject::Destroy(host::Ref<host::GameObject>(&gameObject()));
            return;
        }
        _targetWaypoint += 1;
    } else {
        t.setPosition(t.position() + d.normalized() * movementSpeed * host::Time::deltaTime());
    }
    // Closes half the remaining turn per step. d predates the index change, so an arrival step
    // still faces the point just reached.
    t.setRotation(host::Quaternion::Lerp(t.rotation(), host::Quaternion::LookRotation(d), 0.5f));
}

}  // namespace vyk

VYK_REGISTER_AS(WaypointRider, vyk::WaypointRider, "WaypointRider") {
    VYK_FIELDS(type, _targetWaypoint, _waypoints, movementSpeed);
}
