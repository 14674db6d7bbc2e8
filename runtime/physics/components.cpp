// The physics components' own methods, the Physics functions, and their fields for scenes.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "host/registry.h"
#include "runtime/access.h"
#include "runtime/physics/internal.h"
#include "runtime/physics/physics.h"

namespace host {

using runtime::PhysicsWorld;

// Turns the call into either a stored acceleration or an immediate change of velocity. force_
// holds force already divided by mass, so a Force of 10 on a mass of 2 adds 5, the same as an
// Acceleration of 5. A kinematic body or a force that is not finite is turned away before anything
// changes, so such a call does not wake the body either.
void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (isKinematic || !runtime::physics_detail::Finite(force)) return;
    // The floor keeps a mass of zero or less from dividing by zero or turning the push around.
    const float m = std::max(mass, 1e-7f);
    switch (mode) {
        case ForceMode::Force:
            force_ += force / m;
            break;
        case ForceMode::Acceleration:
            force_ += force;
            break;
        // Impulse and VelocityChange act on velocity at once, so code that reads it right after
        // the call sees the new value, while the two modes above only add to force_.
        case ForceMode::Impulse:
            velocity += force / m;
            break;
        case ForceMode::VelocityChange:
            velocity += force;
            break;
    }
    sleeping_ = false;
}

// Mirrors AddForce for rotation, but the modes are stored differently: torque_ keeps the plain
// torque with no division by inertia, and the other modes act at once.
void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (isKinematic || !runtime::physics_detail::Finite(torque)) return;
    switch (mode) {
        case ForceMode::Force:
            torque_ += torque;
            break;
        case ForceMode::Acceleration:
            // Applied now as the gain of one fixed step, so holding an angular acceleration takes
            // one call per fixed step.
            angularVelocity += torque * float(runtime::World::kFixedStep);
            break;
        case ForceMode::Impulse:
            // The change of spin from an impulse is left to the PhysicsWorld. With no current one
            // the impulse is dropped, though the body is still woken below.
            if (PhysicsWorld* p = PhysicsWorld::Current()) p->AngularImpulse(*this, torque);
            break;
        case ForceMode::VelocityChange:
            angularVelocity += torque;
            break;
    }
    sleeping_ = false;
}

// Splits an off-centre push into a linear part and the torque of its lever arm. A force (0, 10, 0)
// applied 1 to the right of the centre of mass, at offset (1, 0, 0), gives the torque (0, 0, 10).
void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    // Both inputs are tested before either part is applied; otherwise a bad position would let the
    // linear half through and lose only the torque.
    if (isKinematic || !runtime::physics_detail::Finite(force) ||
        !runtime::physics_detail::Finite(position))
        return;
    AddForce(force, mode);
    AddTorque(Vector3::Cross(position - worldCenterOfMass(), force), mode);
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (PhysicsWorld* p = PhysicsWorld::Current()) return p->CenterOfMass(*this);
    // With no current World the centre comes from the centerOfMass field alone, turned and moved
    // by the transform.
    return transform().position() + transform().rotation() * centerOfMass;
}

// Adds the spin's share to the linear velocity: turning at (0, 2, 0), a point at offset (3, 0, 0)
// from the centre of mass gains (0, 0, -6). At the centre of mass itself the result is just
// velocity.
Vector3 Rigidbody::GetPointVelocity(const Vector3& point) const {
    return velocity + Vector3::Cross(angularVelocity, point - worldCenterOfMass());
}

// Only records a target and raises its flag; the transform is not touched here, so position()
// still returns the old place right after the call. A second call before the target is used
// replaces the first.
void Rigidbody::MovePosition(const Vector3& p) {
    moveTo_ = p;
    hasMoveTo_ = true;
    sleeping_ = false;
}

// Works as MovePosition does, with its own target and flag, so one can be requested without the
// other.
void Rigidbody::MoveRotation(const Quaternion& r) {
    rotateTo_ = r;
    hasRotateTo_ = true;
    sleeping_ = false;
}

Vector3 Rigidbody::position() const {
    return transform().position();
}
Quaternion Rigidbody::rotation() const {
    return transform().rotation();
}

// Clears the stored force and torque along with both velocities, so that a push gathered before
// sleeping does not act when the body wakes.
void Rigidbody::Sleep() {
    sleeping_ = true;
    velocity = Vector3::zero();
    angularVelocity = Vector3::zero();
    force_ = Vector3::zero();
    torque_ = Vector3::zero();
}

void Rigidbody::WakeUp() {
    sleeping_ = false;
}

void Rigidbody::OnEnabled() {
    if (PhysicsWorld* p = PhysicsWorld::Current()) p->BodyEnabled(*this);
}
void Rigidbody::OnDisabled() {
    if (PhysicsWorld* p = PhysicsWorld::Current()) p->BodyDisabled(*this);
}

// Builds the shape anew for each call, so the box does not depend on the collider having a slot in
// the physics.
Bounds Collider::bounds() const {
    const runtime::phys::Aabb box = runtime::physics_detail::ShapeNow(*this).Bounds();
    return Bounds::MinMax(box.lo, box.hi);
}

// Walks from the collider's own object up through its parents and returns the first live, enabled
// body. A disabled body is passed over, so the collider then belongs to the next one further up,
// or to none.
Ref<Rigidbody> Collider::attachedRigidbody() const {
    for (GameObject* g = &gameObject(); g; g = g->parent()) {
        for (const auto& comp : g->components()) {
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (rb && !rb->destroyed() && rb->enabled()) return Ref<Rigidbody>(rb);
        }
    }
    return nullptr;
}

// Reports why the shape cannot take part, as pairs of a field name and a message; an empty list
// means it is in range. The names must match those registered at the end of the file.
std::vector<std::pair<std::string, std::string>> Collider::Needs() const {
    using runtime::phys::kMostCoordinate;
    std::vector<std::pair<std::string, std::string>> out;
    const runtime::phys::Shape s = runtime::physics_detail::ShapeNow(*this);
    if (runtime::phys::InRange(s)) return out;
    const std::string range = std::to_string(int(kMostCoordinate)) + " m";
    // Size is judged first: the centre is blamed only once the size is known to fit.
    if (!runtime::phys::SizeInRange(s)) {
        // Kind 0 is reported by its size and kind 1 by its radius. The remaining kind has two
        // lengths, so height is named only when the radius alone is within the range.
        const int kind = shapeKind();
        const char* field = kind == 0                                 ? "size"
                            : kind == 1 || s.radius > kMostCoordinate ? "radius"
                                                                      : "height";
        out.emplace_back(field, "larger than the physical range (" + range +
                                    ") with the object's scale: it has no collider");
    } else {
        out.emplace_back("center", "outside the physical range (" + range +
                                       " from the origin on every axis) where the object's "
                                       "position and scale put it: it has no collider");
    }
    return out;
}

Vector3 Collider::ClosestPoint(const Vector3& p) const {
    return runtime::phys::ClosestPoint(runtime::physics_detail::ShapeNow(*this), p);
}

// Passes a changed setting on to the physics while the collider holds a slot there.
void Collider::Changed() {
    if (slot_ < 0) return;  // not taking part: all of it is read when it comes
    if (PhysicsWorld* p = PhysicsWorld::Current()) p->ColliderChanged(*this);
}

void Collider::OnEnabled() {
    if (PhysicsWorld* p = PhysicsWorld::Current()) p->ColliderEnabled(*this);
}
void Collider::OnDisabled() {
    if (PhysicsWorld* p = PhysicsWorld::Current()) p->ColliderDisabled(*this);
}

// Joints join and leave the PhysicsWorld with their enabled state, as bodies and colliders do.
void Joint::OnEnabled() {
    if (PhysicsWorld* p = PhysicsWorld::Current()) p->JointEnabled(*this);
}
void Joint::OnDisabled() {
    if (PhysicsWorld* p = PhysicsWorld::Current()) p->JointDisabled(*this);
}

namespace Physics {

namespace {
// Looked up on every call, since the current World can change or be absent. Without one, the
// queries below find nothing and the setters do nothing.
PhysicsWorld* P() {
    return PhysicsWorld::Current();
}
}  // namespace

// A ray is a cast with an inflation of 0. With no World, hit is left as the caller passed it.
bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
             LayerMask mask, bool hitTriggers) {
    PhysicsWorld* p = P();
    return p && p->Cast(origin, direction, maxDistance, 0, {mask, hitTriggers}, hit);
}

bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
             bool hitTriggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, mask, hitTriggers);
}

// The hits come in the order CastAll leaves them; nothing is sorted here.
std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                   float maxDistance, LayerMask mask, bool hitTriggers) {
    std::vector<RaycastHit> out;
    if (PhysicsWorld* p = P()) p->CastAll(origin, direction, maxDistance, {mask, hitTriggers}, out);
    return out;
}

bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                float maxDistance, LayerMask mask, bool hitTriggers) {
    PhysicsWorld* p = P();
    // A negative radius becomes 0, which makes the cast a plain ray. With 0 as the first argument,
    // std::max also turns a NaN radius into 0.
    return p && p->Cast(origin, direction, maxDistance, std::max(0.0f, radius), {mask, hitTriggers},
                        hit);
}

std::vector<Ref<Collider>> OverlapSphere(const Vector3& center, float radius, LayerMask mask,
                                         bool hitTriggers) {
    std::vector<Ref<Collider>> out;
    if (PhysicsWorld* p = P()) p->OverlapSphere(center, radius, {mask, hitTriggers}, &out, nullptr);
    return out;
}

// Shares the search of OverlapSphere but passes no list, so only the yes or no is brought back.
bool CheckSphere(const Vector3& center, float radius, LayerMask mask, bool hitTriggers) {
    bool any = false;
    if (PhysicsWorld* p = P()) p->OverlapSphere(center, radius, {mask, hitTriggers}, nullptr, &any);
    return any;
}

Vector3 gravity() {
    PhysicsWorld* p = P();
    // The fallback equals the starting gravity of a PhysicsWorld, so a caller reads the same value
    // before a World exists. The two must be kept equal.
    return p ? p->gravity : Vector3(0.0f, -9.81f, 0.0f);
}

void setGravity(const Vector3& g) {
    if (PhysicsWorld* p = P()) p->gravity = g;
}

void IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (PhysicsWorld* p = P()) p->IgnoreLayers(layerA, layerB, ignore);
}

// Layers outside 0 to 31 count as not ignored, so asking about layer 40 gives false.
bool GetIgnoreLayerCollision(int layerA, int layerB) {
    PhysicsWorld* p = P();
    return p && p->Ignored(layerA, layerB);
}

void SyncTransforms() {
    if (PhysicsWorld* p = P()) p->SyncTransforms();
}

}  // namespace Physics

}  // namespace host

// ---- registration ---------------------------------------------------------------------------

VYK_REGISTER_AS(Rigidbody, host::Rigidbody, "Rigidbody") {
    using R = host::Rigidbody;
    // The quoted names are the ones scenes use, so renaming a member is harmless as long as its
    // string stays.
    type.field("mass", &R::mass)
        .field("centerOfMass", &R::centerOfMass)
        .field("automaticCenterOfMass", &R::automaticCenterOfMass)
        .field("inertiaTensor", &R::inertiaTensor)
        .field("drag", &R::drag)
        .field("angularDrag", &R::angularDrag)
        .field("useGravity", &R::useGravity)
        .field("freezeRotation", &R::freezeRotation)
        .field("isKinematic", &R::isKinematic)
        .field("velocity", &R::velocity)
        .field("angularVelocity", &R::angularVelocity)
        .handler("Sleep", &R::Sleep)
        .handler("WakeUp", &R::WakeUp);
}

// The settings are private behind their setters; the scene files set them before the physics
// sees the collider.
using PA = host::detail::PhysicsAccess;

VYK_REGISTER_AS(Collider, host::Collider, "Collider") {
    type.field("isTrigger", PA::triggerField())
        .field("center", PA::centerField())
        .field("friction", PA::frictionField())
        .field("bounciness", PA::bouncinessField());
}

// The four settings shared by the colliders are listed again for each shape, so a new shared one
// has to be added to every collider block.
VYK_REGISTER_AS(BoxCollider, host::BoxCollider, "BoxCollider") {
    using C = host::BoxCollider;
    type.needs(&C::Needs)
        .field("isTrigger", PA::triggerField())
        .field("center", PA::centerField())
        .field("friction", PA::frictionField())
        .field("bounciness", PA::bouncinessField())
        .field("size", PA::sizeField());
}

// The sphere and the capsule both call their field radius, but each goes through its own accessor.
VYK_REGISTER_AS(SphereCollider, host::SphereCollider, "SphereCollider") {
    using C = host::SphereCollider;
    type.needs(&C::Needs)
        .field("isTrigger", PA::triggerField())
        .field("center", PA::centerField())
        .field("friction", PA::frictionField())
        .field("bounciness", PA::bouncinessField())
        .field("radius", PA::sphereRadiusField());
}

VYK_REGISTER_AS(CapsuleCollider, host::CapsuleCollider, "CapsuleCollider") {
    using C = host::CapsuleCollider;
    type.needs(&C::Needs)
        .field("isTrigger", PA::triggerField())
        .field("center", PA::centerField())
        .field("friction", PA::frictionField())
        .field("bounciness", PA::bouncinessField())
        .field("radius", PA::capsuleRadiusField())
        .field("height", PA::heightField())
        .field("direction", PA::directionField());
}

VYK_REGISTER_AS(Joint, host::Joint, "Joint") {
    using J = host::Joint;
    // Joint settings are registered as direct member pointers, without the accessors that the
    // colliders need.
    type.field("connectedBody", &J::connectedBody)
        .field("anchor", &J::anchor)
        .field("axis", &J::axis)
        .field("enableCollision", &J::enableCollision);
}

VYK_REGISTER_AS(HingeJoint, host::HingeJoint, "HingeJoint") {
    using J = host::HingeJoint;
    type.field("connectedBody", &J::connectedBody)
        .field("anchor", &J::anchor)
        .field("axis", &J::axis)
        .field("enableCollision", &J::enableCollision)
        .field("useLimits", &J::useLimits)
        .field("minAngle", &J::minAngle)
        .field("maxAngle", &J::maxAngle);
}

VYK_REGISTER_AS(ConeTwistJoint, host::ConeTwistJoint, "ConeTwistJoint") {
    using J = host::ConeTwistJoint;
    type.field("connectedBody", &J::connectedBody)
        .field("anchor", &J::anchor)
        .field("axis", &J::axis)
        .field("enableCollision", &J::enableCollision)
        .field("swingLimit", &J::swingLimit)
        .field("twistLimit", &J::twistLimit);
}

// Adds no setting of its own to the four that the joints share.
VYK_REGISTER_AS(FixedJoint, host::FixedJoint, "FixedJoint") {
    using J = host::FixedJoint;
    type.field("connectedBody", &J::connectedBody)
        .field("anchor", &J::anchor)
        .field("axis", &J::axis)
        .field("enableCollision", &J::enableCollision);
}
