// The fixed step: the bodies pushed into Bullet and pulled back, the contacts and their reports.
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

namespace {

bool Taking(const Component* c) {
    return c->isActiveAndEnabled() && A::enabledCalled(*const_cast<Component*>(c));
}

}  // namespace

void PhysicsWorld::PushBody(Body& b, float dt) {
    Rigidbody& rb = *b.rb;
    host::Transform& t = rb.transform();
    btRigidBody& body = *b.body;
    Vector3& stepVelocity = PA::stepVelocity(rb);
    stepVelocity = Vector3::zero();

    bool moved = false;
    if (PA::hasMoveTo(rb)) {
        if (b.kinematic) stepVelocity = (PA::moveTo(rb) - t.position()) / dt;
        t.setPosition(PA::moveTo(rb));
        PA::hasMoveTo(rb) = false;
        moved = true;
    }
    Vector3 turn;  // of a kinematic body this step, as an angular velocity
    if (PA::hasRotateTo(rb)) {
        if (b.kinematic) {
            Quaternion d = PA::rotateTo(rb) * Quaternion::Inverse(t.rotation());
            if (d.w < 0) d = Quaternion(-d.x, -d.y, -d.z, -d.w);
            const Vector3 v(d.x, d.y, d.z);
            const float s = v.magnitude();
            if (s > 1e-7f) turn = v * (2.0f * std::atan2(s, d.w) / s / dt);
        }
        t.setRotation(PA::rotateTo(rb));
        PA::hasRotateTo(rb) = false;
        moved = true;
    }
    // Where the body is was taken at the look at the transforms; only a change since (its stamp)
    // can have put it somewhere else.
    const bool placed =
        t.ChangedSince(seen_) && (t.position() != b.placedAt || t.rotation() != b.placedRot);
    if (placed) {
        const Quaternion rot = t.rotation();
        btTransform place(B(rot), B(t.position() + rot * b.com));
        body.setWorldTransform(place);
        if (!b.kinematic) body.setInterpolationWorldTransform(place);
        dynamics_->updateSingleAabb(&body);
        b.placedAt = t.position();
        b.placedRot = t.rotation();
    }
    if (placed) changed_ = true;
    if (b.kinematic) {
        PA::force(rb) = PA::torque(rb) = Vector3::zero();
        // A kinematic body told to move this step keeps the world awake.
        b.moved = placed || stepVelocity != Vector3::zero() || turn != Vector3::zero();
        if (b.moved || body.getLinearVelocity() != btVector3(0, 0, 0) ||
            body.getAngularVelocity() != btVector3(0, 0, 0))
            changed_ = true;
        body.setLinearVelocity(B(stepVelocity));
        body.setAngularVelocity(B(turn));
        return;
    }

    bool& sleeping = PA::sleeping(rb);
    const bool asleep = body.getActivationState() == ISLAND_SLEEPING;
    if (sleeping) {
        const bool disturbed = rb.velocity != Vector3::zero() ||
                               rb.angularVelocity != Vector3::zero() ||
                               PA::force(rb) != Vector3::zero() ||
                               PA::torque(rb) != Vector3::zero() || moved || placed;
        if (!disturbed) {
            if (!asleep) {
                changed_ = true;
                body.setActivationState(ISLAND_SLEEPING);
                body.setLinearVelocity(btVector3(0, 0, 0));
                body.setAngularVelocity(btVector3(0, 0, 0));
            }
            return;
        }
        sleeping = false;
        body.activate(true);
    } else if (asleep || placed) {
        body.activate(true);
    }

    Vector3 v = rb.velocity;
    if (rb.useGravity) v += gravity * dt;
    v += PA::force(rb) * dt;
    PA::force(rb) = Vector3::zero();
    v *= std::max(0.0f, 1.0f - std::max(0.0f, rb.drag) * dt);
    if (!Finite(v)) v = Vector3::zero();
    Vector3 w = rb.angularVelocity;
    if (PA::torque(rb) != Vector3::zero()) {
        w += V(body.getInvInertiaTensorWorld() * B(PA::torque(rb))) * dt;
        PA::torque(rb) = Vector3::zero();
    }
    w *= std::max(0.0f, 1.0f - std::max(0.0f, rb.angularDrag) * dt);
    if (!Finite(w) || rb.freezeRotation) w = Vector3::zero();
    body.setAngularFactor(rb.freezeRotation ? 0.0f : 1.0f);
    body.setLinearVelocity(B(v));
    body.setAngularVelocity(B(w));
    stepVelocity = v;
}

void PhysicsWorld::PullBody(Body& b) {
    Rigidbody& rb = *b.rb;
    host::Transform& t = rb.transform();
    btRigidBody& body = *b.body;
    const bool asleep = !b.kinematic && body.getActivationState() == ISLAND_SLEEPING;
    // A kinematic body left where it was, like a sleeping one, moved none of its colliders.
    b.still = b.kinematic ? !b.moved : asleep && PA::sleeping(rb);
    if (b.still) return;
    if (!b.kinematic) {
        const btTransform& place = body.getWorldTransform();
        const Quaternion rot = Q(place.getRotation());
        t.setPosition(V(place.getOrigin()) - rot * b.com);
        t.setRotation(rot);
        PA::sleeping(rb) = asleep;
        rb.velocity = asleep ? Vector3::zero() : V(body.getLinearVelocity());
        rb.angularVelocity = asleep ? Vector3::zero() : V(body.getAngularVelocity());
    }
    b.placedAt = t.position();
    b.placedRot = t.rotation();
}

void PhysicsWorld::FixedStep(World& world) {
    const float dt = float(World::kFixedStep);
    if (bodiesDirty_) CompactBodies();
    ResetIfEmpty();
    if (!dynamics_) return;  // nothing has ever taken part

    // Who left since the last step, and where everyone else is now (a transform set by a script
    // is seen here).
    leaving_.clear();
    stepping_ = true;
    SyncTransforms();
    stepping_ = false;
#ifndef NDEBUG
    // The change stamps against the full walk: every collider the look passed over is where its
    // objects are (now and then, to keep debug runs quick).
    if (steps_ % 128 == 0) {
        const auto wrong = Misplaced();
        if (!wrong.empty()) {
            std::fprintf(stderr, "physics: %zu colliders missed their move, %s first\n",
                         wrong.size(), wrong.front()->gameObject().path().c_str());
            std::abort();
        }
    }
#endif
    UpdateJoints();

    for (auto& b : bodies_)
        if (b->active && b->body) PushBody(*b, dt);
    // A world at rest: every body asleep (or kinematic and told nothing) and nothing added,
    // removed or moved in Bullet since the last step. Bullet's step would change nothing and find
    // the same contacts, so it is not taken, and the contacts of the last step stand.
    bool rest = !changed_ && balanceIn_ == 0 && leaving_.empty();
    for (size_t k = 0; rest && k < bodies_.size(); ++k) {
        const Body& b = *bodies_[k];
        if (b.active && b.body && !b.kinematic && b.body->getActivationState() != ISLAND_SLEEPING)
            rest = false;
    }
    changed_ = false;
    ++steps_;
    if (rest) {
        for (auto& b : bodies_)
            if (b->active && b->body) PullBody(*b);
        return;
    }
    dynamics_->stepSimulation(dt, 0, dt);
    if (balanceIn_ > 0 && --balanceIn_ == 0)
        static_cast<btDbvtBroadphase*>(broadphase_.get())->optimize();
    for (auto& b : bodies_)
        if (b->active && b->body) PullBody(*b);
    // The queries see the bodies' colliders where the step left them.
    for (int i : carried_) {
        Slot& s = slots_[i];
        if (!s.collider || !s.active || !s.owner || s.owner->still) continue;
        s.shape = ShapeNow(*s.collider);
        if (s.object) PlaceStandalone(i);
    }

    FindContacts();

    // What changed since the last step: the ends first, then the starts, each in pair order.
    events_.clear();
    enters_.clear();
    auto key = [](const Contact& c) { return std::tuple(c.orderA, c.orderB, c.trigger); };
    size_t i = 0, j = 0;
    while (i < previous_.size() || j < contacts_.size()) {
        if (j == contacts_.size() ||
            (i < previous_.size() && key(previous_[i]) < key(contacts_[j]))) {
            const Contact& c = previous_[i++];
            events_.push_back({c.trigger ? EventKind::TriggerExit : EventKind::CollisionExit, &c});
        } else if (i == previous_.size() || key(contacts_[j]) < key(previous_[i])) {
            enters_.push_back(int(j++));
        } else {
            ++i;
            ++j;
        }
    }
    for (int e : enters_) {
        const Contact& c = contacts_[e];
        events_.push_back({c.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, &c});
    }
    Dispatch(world);
    std::swap(previous_, contacts_);

    for (int l : leaving_) {
        Slot& s = slots_[l];
        if (s.active) {
            // Switched back on by a handler just now: it comes back at the next step.
            if (!s.pending) {
                s.pending = true;
                pending_.push_back(l);
            }
            continue;
        }
        RemoveStandalone(l);
        PA::slot(*s.collider) = -1;
        s = Slot{};
        watch_[size_t(l)] = Watch{};
        free_.push_back(l);
    }
}

void PhysicsWorld::FindContacts() {
    contacts_.clear();
    const int manifolds = dispatcher_->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* mf = dispatcher_->getManifoldByIndexInternal(m);
        const int n = mf->getNumContacts();
        if (n == 0) continue;
        int best = 0;
        for (int k = 1; k < n; ++k)
            if (mf->getContactPoint(k).getDistance() < mf->getContactPoint(best).getDistance())
                best = k;
        const btManifoldPoint& pt = mf->getContactPoint(best);
        int s0 = SlotOf(*mf->getBody0(), pt.m_index0);
        int s1 = SlotOf(*mf->getBody1(), pt.m_index1);
        if (s0 < 0 || s1 < 0 || s0 == s1) continue;
        const Slot& a0 = slots_[s0];
        const Slot& a1 = slots_[s1];
        if (!a0.collider || !a1.collider || !a0.active || !a1.active) continue;
        if (!a0.owner && !a1.owner) continue;
        if (a0.owner == a1.owner || Ignored(a0.layer, a1.layer)) continue;
        const bool trigger = a0.trigger || a1.trigger;
        // A trigger counts what overlaps or touches it; solid shapes count while they are
        // within the contact offset, so that resting bodies stay in contact.
        if (pt.getDistance() > (trigger ? 0.0f : kContactOffset)) continue;
        Vector3 normal = V(pt.m_normalWorldOnB);  // from body 1 towards body 0
        if (a1.order < a0.order) {
            std::swap(s0, s1);
            normal = -normal;
        }
        const Slot& sa = slots_[s0];
        const Slot& sb = slots_[s1];
        auto velocityOf = [](const Slot& s) {
            return s.owner ? PA::stepVelocity(*s.owner->rb) : Vector3::zero();
        };
        const Vector3 point = (V(pt.getPositionWorldOnA()) + V(pt.getPositionWorldOnB())) * 0.5f;
        contacts_.push_back(
            {sa.order, sb.order, trigger, s0, s1, point, normal, velocityOf(sb) - velocityOf(sa)});
    }
    auto key = [](const Contact& c) { return std::tuple(c.orderA, c.orderB, c.trigger); };
    // Bullet's manifolds keep their order from step to step, and mostly come in this one: a list
    // already in strictly rising order is what the sort would leave (with equal keys it is
    // sorted, as ever).
    const auto before = [&](const Contact& x, const Contact& y) { return key(x) < key(y); };
    const auto notBefore = [&](const Contact& x, const Contact& y) { return !before(x, y); };
    if (std::adjacent_find(contacts_.begin(), contacts_.end(), notBefore) != contacts_.end())
        std::sort(contacts_.begin(), contacts_.end(), before);
    contacts_.erase(
        std::unique(contacts_.begin(), contacts_.end(),
                    [&](const Contact& x, const Contact& y) { return key(x) == key(y); }),
        contacts_.end());
}

void PhysicsWorld::Dispatch(World& world) {
    dispatching_ = true;
    for (const Event& e : events_) {
        CallSide(world, e.kind, *e.contact, true);
        CallSide(world, e.kind, *e.contact, false);
    }
    dispatching_ = false;
}

void PhysicsWorld::CallSide(World& world, EventKind kind, const Contact& c, bool sideA) {
    const int self = sideA ? c.a : c.b;
    const int other = sideA ? c.b : c.a;
    // A side whose collider no longer takes part is not told (it left).
    if (!slots_[self].active || slots_[self].collider->destroyed()) return;
    Collider* mine = slots_[self].collider.get();
    Collider* theirs = slots_[other].collider.get();
    Rigidbody* body = slots_[self].body.get();

    receivers_.clear();
    for (const auto& comp : mine->gameObject().components()) receivers_.push_back(comp.get());
    if (body && !body->destroyed() && &body->gameObject() != &mine->gameObject())
        for (const auto& comp : body->gameObject().components()) receivers_.push_back(comp.get());

    host::Collision collision;
    if (kind == EventKind::CollisionEnter || kind == EventKind::CollisionExit) {
        collision.collider = Ref<Collider>(theirs);
        collision.gameObject = Ref<GameObject>(&theirs->gameObject());
        collision.rigidbody = slots_[other].body;
        collision.point = c.point;
        collision.normal = sideA ? c.normal : -c.normal;
        collision.relativeVelocity = sideA ? c.relative : -c.relative;
    }
    for (size_t k = 0; k < receivers_.size(); ++k) {
        Component* r = receivers_[k];
        if (!Taking(r)) continue;
        switch (kind) {
            case EventKind::TriggerEnter:
                world.Guard(r, "OnTriggerEnter", [&] { r->OnTriggerEnter(*theirs); });
                break;
            case EventKind::TriggerExit:
                world.Guard(r, "OnTriggerExit", [&] { r->OnTriggerExit(*theirs); });
                break;
            case EventKind::CollisionEnter:
                world.Guard(r, "OnCollisionEnter", [&] { r->OnCollisionEnter(collision); });
                break;
            case EventKind::CollisionExit:
                world.Guard(r, "OnCollisionExit", [&] { r->OnCollisionExit(collision); });
                break;
        }
    }
}

}  // namespace runtime
