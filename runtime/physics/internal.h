#pragma once
// What the physics' files share: Bullet's vectors from ours and back, the placement of an object
// from its chain of parents, and the world shape of a collider.
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include <cmath>
#include <cstdint>

#include "host/physics.h"
#include "host/registry.h"
#include "runtime/access.h"
#include "runtime/physics/geometry.h"
#include "runtime/physics/physics.h"

namespace runtime::physics_detail {

// The names every physics file uses, brought in once here.
using host::BoxCollider;
using host::CapsuleCollider;
using host::Collider;
using host::Component;
using host::GameObject;
using host::Joint;
using host::Quaternion;
using host::Ref;
using host::Rigidbody;
using host::SphereCollider;
using host::Vector3;
using A = host::detail::Access;
using PA = host::detail::PhysicsAccess;

inline constexpr uint64_t kChainSeed = 14695981039346656037ull;

inline btVector3 B(const Vector3& v) {
    return {v.x, v.y, v.z};
}
inline Vector3 V(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion B(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion Q(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

// The placement of an object, and a key of the chain of objects it hangs from (to notice a
// change of parents).
inline phys::Pose PoseOf(const GameObject& g, uint64_t& key) {
    key = (key ^ uint64_t(reinterpret_cast<uintptr_t>(&g))) * 1099511628211ull;
    const host::Transform& t = g.transform();
    if (const GameObject* p = g.parent()) {
        return PoseOf(*p, key).Child(t.localPosition(), t.localRotation(), t.localScale());
    }
    return phys::Pose::Root(t.localPosition(), t.localRotation(), t.localScale());
}

// The placement of an object in the frame of `top` (an object it hangs from, or itself), with
// the scale of `top` in the world: the shapes of a body in its own frame.
inline phys::Pose PoseBelow(const GameObject& g, const GameObject& top) {
    const host::Transform& t = g.transform();
    if (&g == &top)
        return phys::Pose::Root(Vector3::zero(), Quaternion::identity(), t.lossyScale());
    return PoseBelow(*g.parent(), top).Child(t.localPosition(), t.localRotation(), t.localScale());
}

inline phys::Shape MakeShape(const Collider& c, const phys::Pose& pose) {
    switch (host::detail::PhysicsAccess::shapeKind(c)) {
        case 0: {
            const auto& b = static_cast<const BoxCollider&>(c);
            return phys::Shape::Box(pose, b.center(), b.size());
        }
        case 1: {
            const auto& s = static_cast<const SphereCollider&>(c);
            return phys::Shape::Sphere(pose, s.center(), s.radius());
        }
        default: {
            const auto& k = static_cast<const CapsuleCollider&>(c);
            return phys::Shape::Capsule(pose, k.center(), k.radius(), k.height(), k.direction());
        }
    }
}

inline phys::Shape ShapeNow(const Collider& c) {
    uint64_t key = kChainSeed;
    return MakeShape(c, PoseOf(c.gameObject(), key));
}

inline bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline bool SameSize(const phys::Shape& a, const phys::Shape& b) {
    return a.kind == b.kind && a.half == b.half && a.radius == b.radius && a.dir == b.dir &&
           (a.b - a.a).sqrMagnitude() == (b.b - b.a).sqrMagnitude();
}
inline bool SamePlace(const phys::Shape& a, const phys::Shape& b) {
    return a.center == b.center && a.axis[0] == b.axis[0] && a.axis[1] == b.axis[1] &&
           a.axis[2] == b.axis[2] && a.a == b.a && a.b == b.b;
}
inline bool Same(const phys::Shape& a, const phys::Shape& b) {
    return SameSize(a, b) && SamePlace(a, b);
}

}  // namespace runtime::physics_detail

namespace runtime {

// Here to be inlined where the contacts are read.
inline int PhysicsWorld::SlotOf(const btCollisionObject& o, int childIndex) const {
    const int s = o.getUserIndex();
    if (s >= 0) return s < int(slots_.size()) ? s : -1;
    const int bi = o.getUserIndex2();
    if (bi < 0 || bi >= int(bodies_.size())) return -1;
    const Body& b = *bodies_[bi];
    if (b.single) return b.children[0];
    if (childIndex < 0 || childIndex >= int(b.children.size())) return -1;
    return b.children[childIndex];
}

}  // namespace runtime
