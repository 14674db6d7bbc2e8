// The third-person camera: follows the player, turns with the pointer drag, comes closer while
// aiming and keeps out of walls.
#include <algorithm>
#include <cmath>

#include "host/character.h"
#include "host/input.h"
#include "host/registry.h"
#include "host/time.h"

namespace host {

namespace {

constexpr float kDeg = Mathf::Deg2Rad;

}  // namespace

void ThirdPersonCamera::OnCreated() {
    zoom_ = distance;
    current_ = distance;
}

GameObject* ThirdPersonCamera::Target() {
    // One found by its tag is given up when it goes off: the game switches characters on and off
    // (the selected one, the shop), and the camera follows whichever is the player now.
    if (target.alive() && target.get() == found_.get() && !target->activeInHierarchy())
        target = nullptr;
    if (!target.alive()) {
        if (auto p = GameObject::FindWithTag("Player")) target = found_ = p;
    }
    return target.alive() ? target.get() : nullptr;
}

Vector3 ThirdPersonCamera::forward() const {
    const float y = yaw * kDeg, p = pitch * kDeg;
    return Vector3(std::sin(y) * std::cos(p), -std::sin(p), std::cos(y) * std::cos(p));
}

Vector3 ThirdPersonCamera::flatForward() const {
    return Vector3(std::sin(yaw * kDeg), 0, std::cos(yaw * kDeg));
}

Vector3 ThirdPersonCamera::flatRight() const {
    return Vector3::Cross(Vector3::up(), flatForward());
}

Vector3 ThirdPersonCamera::pivot() const {
    if (!target.alive()) return transform().position();
    const GameObject& t = *target;
    Vector3 p = t.transform().position() + Vector3::up() * pivotHeight;
    if (auto shooter = t.GetComponent<ShooterManager>(); shooter && shooter->isAiming())
        p = p + flatRight() * aimShoulder;
    return p;
}

void ThirdPersonCamera::LookAt(const Vector3& point) {
    if (!Target()) return;
    const Vector3 d = point - pivot();
    const float len = d.magnitude();
    if (len < 1e-4f) return;
    yaw = std::atan2(d.x, d.z) / kDeg;
    pitch = std::clamp(-std::asin(std::clamp(d.y / len, -1.0f, 1.0f)) / kDeg, minPitch, maxPitch);
    Place();
}

void ThirdPersonCamera::Place() {
    GameObject* t = Target();
    if (!t) return;
    const Vector3 from = pivot();
    const Vector3 back = -forward();
    current_ = zoom_;
    RaycastHit hit;
    if (Physics::SphereCast(from, collisionRadius, back, hit, zoom_))
        current_ = std::max(0.0f, hit.distance - 0.05f);
    position_ = from + back * current_;
    transform().setPosition(position_);
    transform().setRotation(Quaternion::LookRotation(forward()));
    // The shooter aims through the middle of the screen, from the pivot (outside the camera's
    // own view of walls behind the character).
    if (auto shooter = t->GetComponent<ShooterManager>()) shooter->SetAimRay(from, forward());
}

void ThirdPersonCamera::OnLateUpdate() {
    if (!Target()) return;
    if (Input::PointerHeld()) {
        const Vector2 p = Input::PointerPosition();
        if (dragging_) {
            yaw += (p.x - lastPointer_.x) * sensitivity;
            pitch -= (p.y - lastPointer_.y) * sensitivity;
        }
        lastPointer_ = p;
        dragging_ = true;
    } else {
        dragging_ = false;
    }
    yaw = std::fmod(yaw, 360.0f);
    pitch = std::clamp(pitch, minPitch, maxPitch);
    const auto shooter = target->GetComponent<ShooterManager>();
    const float want = shooter && shooter->isAiming() ? aimingDistance : distance;
    if (zoom_ < 0) zoom_ = want;
    zoom_ = std::abs(want - zoom_) <= zoomSpeed * Time::deltaTime()
                ? want
                : zoom_ + (want > zoom_ ? 1 : -1) * zoomSpeed * Time::deltaTime();
    Place();
}

}  // namespace host

// ---- registrations ------------------------------------------------------------------------

VYK_REGISTER_AS(ThirdPersonCamera, host::ThirdPersonCamera, "ThirdPersonCamera") {
    using T = host::ThirdPersonCamera;
    type.field("target", &T::target)
        .field("distance", &T::distance)
        .field("aimingDistance", &T::aimingDistance)
        .field("pivotHeight", &T::pivotHeight)
        .field("aimShoulder", &T::aimShoulder)
        .field("sensitivity", &T::sensitivity)
        .field("minPitch", &T::minPitch)
        .field("maxPitch", &T::maxPitch)
        .field("collisionRadius", &T::collisionRadius)
        .field("zoomSpeed", &T::zoomSpeed)
        .field("yaw", &T::yaw)
        .field("pitch", &T::pitch);
}
