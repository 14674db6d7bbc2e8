// The joints between bodies, as Bullet constraints.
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

namespace runtime {

using namespace physics_detail;

// The dynamics world holds a raw pointer to the constraint, so it is taken out there before being
// destroyed. A second call does nothing.
void PhysicsWorld::RemoveJoint(JointRec& j) {
    if (!j.constraint) return;
    dynamics_->removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.builtA = j.builtB = nullptr;
}

// Does nothing until jointsDirty_ is set. Inactive records are dropped, the rest sorted and
// renumbered, and an existing constraint is rebuilt only when one of its bodies has changed. The
// joint of an inactive record must still exist here, as its index is written.
void PhysicsWorld::UpdateJoints() {
    if (!jointsDirty_) return;
    jointsDirty_ = false;
    changed_ = true;
    for (JointRec& j : joints_) {
        if (!j.active) {
            RemoveJoint(j);
            PA::index(*j.joint) = -1;
        }
    }
    joints_.erase(
        std::remove_if(joints_.begin(), joints_.end(), [](const JointRec& j) { return !j.active; }),
        joints_.end());
    std::sort(joints_.begin(), joints_.end(),
              [](const JointRec& a, const JointRec& b) { return a.order < b.order; });
    // Indices are stored after erasing and sorting, since both move records within the vector.
    for (size_t i = 0; i < joints_.size(); ++i) PA::index(*joints_[i].joint) = int(i);

    for (JointRec& j : joints_) {
        Joint& joint = *j.joint;
        Body* a = nullptr;
        for (const auto& comp : joint.gameObject().components()) {
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (!rb) continue;
            const int idx = PA::index(*rb);
            // The index alone could be stale, so the slot must also point back at this Rigidbody.
            if (idx >= 0 && idx < int(bodies_.size()) && bodies_[idx]->rb == rb)
                a = bodies_[idx].get();
            break;
        }
        Body* b = nullptr;
        if (Rigidbody* other = joint.connectedBody.get()) {
            const int idx = PA::index(*other);
            if (idx >= 0 && idx < int(bodies_.size()) && bodies_[idx]->rb == other)
                b = bodies_[idx].get();
            // Without this, a joint whose partner is not among the bodies would be pinned to the
            // world, because a null b selects the fixed body below.
            if (!b) a = nullptr;  // waits for the other body
        }
        const btRigidBody* ba = a ? a->body.get() : nullptr;
        const btRigidBody* bb = b ? b->body.get() : nullptr;
        // Compares the Bullet bodies, not the Body records, so a Body given a different
        // btRigidBody gets a new constraint.
        if (j.constraint && j.builtA == ba && j.builtB == bb) continue;
        RemoveJoint(j);
        j.a = a;
        j.b = b;
        if (!ba) continue;

        // The joint's frame on each body: at the anchor, its x along the axis.
        host::Transform& t = joint.transform();
        const Vector3 anchorWorld = t.TransformPoint(joint.anchor);
        const Vector3 axisWorld = (t.rotation() * joint.axis).normalized();
        Vector3 side = Vector3::Cross(axisWorld, Vector3::up());
        // An axis along up has a zero cross product with it: (0, 1, 0) falls back to right and
        // gives the side (0, 0, -1).
        if (side.sqrMagnitude() < 1e-6f) side = Vector3::Cross(axisWorld, Vector3::right());
        side = side.normalized();
        const Vector3 third = Vector3::Cross(axisWorld, side);
        // A hinge turns about the frame's z, a cone twists about its x.
        const bool hinge = PA::jointKind(joint) == 0;
        const Vector3 c0 = hinge ? side : axisWorld, c1 = hinge ? third : side,
                      c2 = hinge ? axisWorld : third;
        // btMatrix3x3 takes its values row by row, so c0, c1 and c2 become the columns. Both
        // orderings are right-handed, which makes this a rotation and not a mirror.
        btMatrix3x3 basis(c0.x, c1.x, c2.x, c0.y, c1.y, c2.y, c0.z, c1.z, c2.z);
        btTransform world(basis, B(anchorWorld));
        btRigidBody& bodyA = *a->body;
        btRigidBody& bodyB = bb ? *b->body : btTypedConstraint::getFixedBody();
        // Both frames come from one world frame at the current poses, so the joint starts at zero
        // angle and its limits count from the pose held when it is built.
        const btTransform inA = bodyA.getWorldTransform().inverse() * world;
        const btTransform inB = bodyB.getWorldTransform().inverse() * world;
        switch (PA::jointKind(joint)) {
            case 0: {
                auto hinge = std::make_unique<btHingeConstraint>(bodyA, bodyB, inA, inB);
                const auto& h = static_cast<const host::HingeJoint&>(joint);
                if (h.useLimits)
                    hinge->setLimit(h.minAngle * host::Mathf::Deg2Rad,
                                    h.maxAngle * host::Mathf::Deg2Rad);
                j.constraint = std::move(hinge);
                break;
            }
            case 1: {
                auto cone = std::make_unique<btConeTwistConstraint>(bodyA, bodyB, inA, inB);
                const auto& c = static_cast<const host::ConeTwistJoint&>(joint);
                const float swing = c.swingLimit * host::Mathf::Deg2Rad;
                cone->setLimit(swing, swing, c.twistLimit * host::Mathf::Deg2Rad);
                j.constraint = std::move(cone);
                break;
            }
            default:
                j.constraint = std::make_unique<btFixedConstraint>(bodyA, bodyB, inA, inB);
                break;
        }
        j.builtA = ba;
        j.builtB = bb;
        // Bullet's flag disables collisions between the two linked bodies, hence the negation.
        dynamics_->addConstraint(j.constraint.get(), !joint.enableCollision);
    }
}

}  // namespace runtime
