// Rigid bodies, colliders, the fixed step of the physics and its queries.
#include "runtime/physics.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "host/registry.h"
#include "runtime/access.h"

namespace runtime {

using host::BoxCollider;
using host::CapsuleCollider;
using host::Collider;
using host::Component;
using host::GameObject;
using host::Quaternion;
using host::Ref;
using host::Rigidbody;
using host::SphereCollider;
using host::Vector3;
using A = host::detail::Access;
using PA = host::detail::PhysicsAccess;

namespace {

// Every key of a parent chain starts from this value, so that the keys of two refreshes can be
// compared.
constexpr uint64_t kChainSeed = 14695981039346656037ull;

// The placement of an object, and a key of the chain of objects it hangs from (to notice a
// change of parents).
phys::Pose PoseOf(const GameObject& g, uint64_t& key) {
    // Mixes in this object's address before going up to the parents. The multiplication makes the
    // order count, so the same objects linked differently give another key; unsigned overflow
    // simply wraps. Addresses make the key meaningful only within one run.
    key = (key ^ uint64_t(reinterpret_cast<uintptr_t>(&g))) * 1099511628211ull;
    const host::Transform& t = g.transform();
    if (const GameObject* p = g.parent()) {
        return PoseOf(*p, key).Child(t.localPosition(), t.localRotation(), t.localScale());
    }
    return phys::Pose::Root(t.localPosition(), t.localRotation(), t.localScale());
}

// The kind decides the cast, so shapeKind has to match the real class of the collider; any kind
// but 0 and 1 is taken as a capsule.
phys::Shape MakeShape(const Collider& c, const phys::Pose& pose) {
    switch (PA::shapeKind(c)) {
        case 0: {
            const auto& b = static_cast<const BoxCollider&>(c);
            return phys::Shape::Box(pose, b.center, b.size);
        }
        case 1: {
            const auto& s = static_cast<const SphereCollider&>(c);
            return phys::Shape::Sphere(pose, s.center, s.radius);
        }
        default: {
            const auto& k = static_cast<const CapsuleCollider&>(c);
            return phys::Shape::Capsule(pose, k.center, k.radius, k.height, k.direction);
        }
    }
}

// The shape from the transforms as they are at this moment, not the one stored in the slot at the
// last refresh. The key is of no interest here.
phys::Shape ShapeNow(const Collider& c) {
    uint64_t key = kChainSeed;
    return MakeShape(c, PoseOf(c.gameObject(), key));
}

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Being active is not enough: the component's enabled call must have been made as well, so no
// event reaches it before that.
bool Taking(const Component* c) {
    return c->isActiveAndEnabled() && A::enabledCalled(*const_cast<Component*>(c));
}

}  // namespace

PhysicsWorld* PhysicsWorld::Current() {
    World* w = World::CurrentOrNull();
    return w ? w->Get<PhysicsWorld>() : nullptr;
}

static SubsystemRegistration physicsRegistration([]() -> std::unique_ptr<Subsystem> {
    return std::make_unique<PhysicsWorld>();
});

// ---- membership ---------------------------------------------------------------------------

void PhysicsWorld::ColliderEnabled(Collider& c) {
    // The collider carries the index of its slot, and the reference lets a new index be written
    // back. An index counts only if the slot it points to still holds this very collider.
    int& idx = PA::slot(c);
    if (idx >= 0 && idx < int(slots_.size()) && slots_[idx].collider == &c) {
        Slot& s = slots_[idx];
        s.active = true;
        // Switched on again before a step released the slot. With its proxy still in the tree
        // nothing more is needed; without one it has to wait in the pending list, and the flag
        // keeps it from being listed twice.
        if (s.proxy < 0 && !s.pending) {
            s.pending = true;
            pending_.push_back(idx);
        }
        return;
    }
    if (!free_.empty()) {
        idx = free_.back();
        free_.pop_back();
    } else {
        idx = int(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[idx];
    s = Slot{};
    s.collider = Ref<Collider>(&c);
    s.order = A::order(c);
    s.active = true;
    s.pending = true;
    // The tree learns of the collider at the next step or SyncTransforms. Until then the queries
    // go through the pending list as well, so a collider just created can already be hit.
    pending_.push_back(idx);
}

// Only marks the slot. The next step takes it out of the tree, and keeps the slot until the events
// are out, because the contacts of the last step refer to it by index.
void PhysicsWorld::ColliderDisabled(Collider& c) {
    const int idx = PA::slot(c);
    if (idx >= 0 && idx < int(slots_.size()) && slots_[idx].collider == &c)
        slots_[idx].active = false;
}

void PhysicsWorld::BodyEnabled(Rigidbody& r) {
    int& idx = PA::index(r);
    if (idx >= 0 && idx < int(bodies_.size()) && bodies_[idx].rb == &r) {
        bodies_[idx].active = true;
    } else {
        idx = int(bodies_.size());
        Body b;
        b.rb = Ref<Rigidbody>(&r);
        b.order = A::order(r);
        b.active = true;
        bodies_.push_back(std::move(b));
        bodiesDirty_ = true;
    }
    // Makes every collider look for its body again at its next refresh, since the new body may be
    // nearer in the hierarchy than the old one.
    ++bodyVersion_;
}

void PhysicsWorld::BodyDisabled(Rigidbody& r) {
    const int idx = PA::index(r);
    if (idx >= 0 && idx < int(bodies_.size()) && bodies_[idx].rb == &r) {
        // The entry stays where it is until CompactBodies, so the indices of the other bodies hold
        // until then.
        bodies_[idx].active = false;
        bodiesDirty_ = true;
    }
    ++bodyVersion_;
}

// Drops the inactive bodies and sorts the rest by creation order, so that results do not depend on
// the order in which bodies were switched on. All indices may change here; slots get the new ones
// when RefreshShape reads them again.
void PhysicsWorld::CompactBodies() {
    for (Body& b : bodies_)
        if (!b.active) PA::index(*b.rb) = -1;
    bodies_.erase(
        std::remove_if(bodies_.begin(), bodies_.end(), [](const Body& b) { return !b.active; }),
        bodies_.end());
    std::sort(bodies_.begin(), bodies_.end(),
              [](const Body& a, const Body& b) { return a.order < b.order; });
    for (size_t i = 0; i < bodies_.size(); ++i) PA::index(*bodies_[i].rb) = int(i);
    bodiesDirty_ = false;
}

// The nearest body on the collider's object or above it that is registered here and active. A body
// that is switched off is passed over in favour of one further up; null makes the collider a
// static one.
Rigidbody* PhysicsWorld::FindBody(Collider& c) const {
    for (GameObject* g = &c.gameObject(); g; g = g->parent()) {
        for (const auto& comp : g->components()) {
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (!rb || rb->destroyed()) continue;
            const int idx = PA::index(*rb);
            if (idx >= 0 && idx < int(bodies_.size()) && bodies_[idx].rb == rb &&
                bodies_[idx].active)
                return rb;
        }
    }
    return nullptr;
}

phys::Shape PhysicsWorld::LiveShape(Collider& c) const {
    return ShapeNow(c);
}

void PhysicsWorld::RefreshShape(int i) {
    Slot& s = slots_[i];
    Collider& c = *s.collider;
    uint64_t key = kChainSeed;
    const phys::Pose pose = PoseOf(c.gameObject(), key);
    // The search for the body walks all components up the hierarchy, so it is repeated only when
    // the chain of parents changed or a body came or went. Pose, layer and trigger flag are read
    // afresh each time.
    if (key != s.chainKey || s.bodyVersion != bodyVersion_) {
        s.body = Ref<Rigidbody>(FindBody(c));
        s.chainKey = key;
        s.bodyVersion = bodyVersion_;
    }
    // Read again even when the body is the same, because compaction renumbers the bodies.
    s.bodyIndex = s.body ? PA::index(*s.body) : -1;
    s.layer = c.gameObject().layer();
    s.trigger = c.isTrigger;
    s.shape = MakeShape(c, pose);
    s.box = s.shape.Bounds();
}

// The tree holds a box wider than the shape by a margin. While the exact box stays inside it the
// tree is left alone, so small movements cost nothing; the users of the tree must therefore test
// the exact shape or box themselves.
void PhysicsWorld::UpdateProxy(int i) {
    Slot& s = slots_[i];
    if (s.proxy < 0)
        s.proxy = tree_.Insert(s.box.Expanded(kLooseMargin), i);
    else if (!tree_.Box(s.proxy).Contains(s.box))
        tree_.Move(s.proxy, s.box.Expanded(kLooseMargin));
    s.pending = false;
}

// Brings transforms changed since the last step into the slots and the tree, so that queries see
// them without waiting for the next step.
void PhysicsWorld::SyncTransforms() {
    // When a handler calls this in the middle of the events, the bodies keep their indices; the
    // next step compacts them.
    if (bodiesDirty_ && !dispatching_) CompactBodies();
    for (int i = 0; i < int(slots_.size()); ++i) {
        if (!slots_[i].collider || !slots_[i].active) continue;
        RefreshShape(i);
        UpdateProxy(i);
    }
    pending_.clear();
}

void PhysicsWorld::IgnoreLayers(int a, int b, bool ignore) {
    // Layers are bits of a 32-bit mask, and a shift by 32 or more would be undefined. Both
    // directions are set to keep the relation symmetric: ignoring 3 and 5 sets bit 5 in ignore_[3]
    // and bit 3 in ignore_[5].
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    if (ignore) {
        ignore_[a] |= 1u << b;
        ignore_[b] |= 1u << a;
    } else {
        ignore_[a] &= ~(1u << b);
        ignore_[b] &= ~(1u << a);
    }
}

PhysicsWorld::Stats PhysicsWorld::stats() const {
    Stats s;
    for (const Slot& slot : slots_)
        if (slot.collider && slot.active) ++s.colliders;
    for (const Body& b : bodies_)
        if (b.active) ++s.bodies;
    s.candidatePairs = int(pairs_.size());
    // The step ends by swapping the lists, so between steps the latest contacts are in previous_.
    s.contacts = int(previous_.size());
    s.treeHeight = tree_.height();
    return s;
}

// ---- the step -----------------------------------------------------------------------------

void PhysicsWorld::FixedStep(World& world) {
    const float dt = float(World::kFixedStep);
    // Comes before anything else in the step: RefreshShape copies body indices into the slots, and
    // all that follows relies on them until the events go out.
    if (bodiesDirty_) CompactBodies();

    // Who left since the last step, and where everyone else is now (a transform set by a script
    // is seen here).
    leaving_.clear();
    bodySlots_.clear();
    for (int i = 0; i < int(slots_.size()); ++i) {
        Slot& s = slots_[i];
        if (!s.collider) continue;
        s.pending = false;
        if (!s.active) {
            // Out of the tree at once, so that it forms no more pairs, but the slot lives on until
            // the end of the step: its old contacts still need it for their exit events.
            if (s.proxy >= 0) {
                tree_.Remove(s.proxy);
                s.proxy = -1;
            }
            leaving_.push_back(i);
            continue;
        }
        RefreshShape(i);
        // Static colliders are final already. Those on a body wait until the body has moved, so
        // that their tree box is updated for the new place.
        if (s.bodyIndex < 0)
            UpdateProxy(i);
        else
            bodySlots_.push_back(i);
    }
    pending_.clear();

    // Each body's colliders, in one flat list.
    for (Body& b : bodies_) b.colliderCount = 0;
    // Sorts the colliders by body in three passes: count, turn the counts into starting places,
    // fill. Counts of 2, 0 and 1 give the starts 0, 2 and 2 in a list of three.
    for (int i : bodySlots_) ++bodies_[slots_[i].bodyIndex].colliderCount;
    bodyColliders_.resize(bodySlots_.size());
    int at = 0;
    for (Body& b : bodies_) {
        b.firstCollider = at;
        at += b.colliderCount;
        // Set back to 0 to serve as the fill position in the next loop, after which it is the
        // count again.
        b.colliderCount = 0;
    }
    for (int i : bodySlots_) {
        Body& b = bodies_[slots_[i].bodyIndex];
        bodyColliders_[b.firstCollider + b.colliderCount++] = i;
    }

    for (Body& b : bodies_) {
        if (b.active)
            Integrate(b, dt);
        else
            b.dynamic = b.moved = false;
    }
    for (int i : bodySlots_) {
        // Only bodies that moved need new shapes, but all their colliders go through UpdateProxy,
        // as a new one has no proxy yet.
        if (bodies_[slots_[i].bodyIndex].moved) RefreshShape(i);
        UpdateProxy(i);
    }

    // The pairs are found once, after the movement. Resolve and FindContacts both work on this
    // list, the latter with the shapes as ApplyPushes leaves them.
    FindPairs();
    Resolve();
    ApplyPushes();
    FindContacts();

    // What changed since the last step: the ends first, then the starts, each in pair order.
    events_.clear();
    enters_.clear();
    // Both lists are in the order of this key, because contacts are made in the order of the
    // sorted pairs. That lets one parallel walk find the differences: from {1-2, 1-3} to {1-3,
    // 2-4}, 1-2 ends, 2-4 starts and 1-3 is silent. A pair whose trigger flag changed ends as one
    // kind and starts as the other.
    auto key = [](const Contact& c) { return std::tuple(c.orderA, c.orderB, c.trigger); };
    size_t i = 0, j = 0;
    while (i < previous_.size() || j < contacts_.size()) {
        if (j == contacts_.size() ||
            (i < previous_.size() && key(previous_[i]) < key(contacts_[j]))) {
            const Contact& c = previous_[i++];
            // Events point into previous_ and contacts_, so neither list may change until Dispatch
            // is done. That is why the swap comes after it.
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
        // Told first, while the slot still holds the collider; the reset below drops that
        // reference. Only now may the slot be reused, since no event refers to it any more.
        PA::slot(*s.collider) = -1;
        s = Slot{};
        free_.push_back(l);
    }
}

void PhysicsWorld::Integrate(Body& b, float dt) {
    Rigidbody& rb = *b.rb;
    host::Transform& t = rb.transform();
    b.moved = false;
    b.dynamic = false;
    b.delta = Vector3::zero();
    Vector3& stepVelocity = PA::stepVelocity(rb);
    // What the contacts report as the body's speed in this step, and what Resolve takes as the
    // speed of a kinematic body. It stays zero for bodies that rest.
    stepVelocity = Vector3::zero();

    // A rotation asked for with MoveRotation is taken at the step, kinematic or not.
    auto TakeRotation = [&] {
        if (!PA::hasRotateTo(rb)) return;
        t.setRotation(PA::rotateTo(rb));
        PA::hasRotateTo(rb) = false;
        b.moved = true;
    };
    if (rb.isKinematic) {
        PA::force(rb) = Vector3::zero();
        if (PA::hasMoveTo(rb)) {
            // A kinematic body has the speed that its move amounts to: 0.1 units in a step of 0.02
            // s count as 5 per second, which Resolve passes on to what it runs into.
            stepVelocity = (PA::moveTo(rb) - t.position()) / dt;
            t.setPosition(PA::moveTo(rb));
            PA::hasMoveTo(rb) = false;
            b.moved = true;
        }
        TakeRotation();
        return;
    }
    bool& sleeping = PA::sleeping(rb);
    if (sleeping) {
        // A sleeping body takes neither gravity nor movement until something was written to it.
        // While it sleeps dynamic stays false, and Resolve treats it as immovable.
        const bool disturbed =
            rb.velocity != Vector3::zero() || rb.angularVelocity != Vector3::zero() ||
            PA::force(rb) != Vector3::zero() || PA::hasMoveTo(rb) || PA::hasRotateTo(rb);
        if (!disturbed) return;
        sleeping = false;
    }
    b.dynamic = true;
    // The lower limit keeps a mass of 0 or less from dividing by zero or turning pushes round.
    b.invMass = 1.0f / std::max(rb.mass, 1e-7f);
    if (PA::hasMoveTo(rb)) {
        // For a dynamic body this is a jump without a sweep, and the velocity then moves it
        // further from the new place within the same step.
        t.setPosition(PA::moveTo(rb));
        PA::hasMoveTo(rb) = false;
        b.moved = true;
    }
    TakeRotation();

    Vector3 v = rb.velocity;
    if (rb.useGravity) v += gravity * dt;
    // AddForce has already divided by the mass where needed, so the sum is an acceleration. It is
    // used up by this step.
    v += PA::force(rb) * dt;
    PA::force(rb) = Vector3::zero();
    // A drag of 2 over 0.02 s leaves 0.96 of the speed. The outer limit makes a very large drag
    // stop the body instead of reversing it, and a negative drag counts as none.
    v *= std::max(0.0f, 1.0f - std::max(0.0f, rb.drag) * dt);
    if (!Finite(v)) v = Vector3::zero();
    // Taken before the sweep and Resolve remove the part that goes into a surface, so the events
    // report the speed of the impact.
    stepVelocity = v;

    Vector3 move = v * dt;
    if (move != Vector3::zero()) {
        // Fast bodies sweep their path first, so they land on thin floors rather than go
        // through them.
        Vector3 normal;
        const float length = move.magnitude();
        const float allowed = Sweep(b, move, normal);
        if (allowed < length) {
            // Shortens the move to the free distance. Only the velocity into the surface is then
            // removed, so the body slides on along it from the next step.
            move = move * (allowed / length);
            const float into = Vector3::Dot(v, normal);
            if (into < 0) v -= normal * into;
        }
        t.setPosition(t.position() + move);
        b.moved = true;
    }

    Vector3 w = rb.angularVelocity;
    if (w != Vector3::zero() && Finite(w)) {
        // The angular velocity is in radians per second and the rotation wants degrees. It is
        // applied on the left, that is, about a world axis, and with the speed from before the
        // drag.
        const float angle = w.magnitude() * dt * host::Mathf::Rad2Deg;
        t.setRotation(Quaternion::AngleAxis(angle, w) * t.rotation());
        w *= std::max(0.0f, 1.0f - std::max(0.0f, rb.angularDrag) * dt);
        rb.angularVelocity = w;
        b.moved = true;
    }
    rb.velocity = v;
}

// Returns how far the body can go along move, at most its full length. The normal is written only
// when something is hit, so the caller reads it only for a shorter result.
float PhysicsWorld::Sweep(Body& b, const Vector3& move, Vector3& normal) {
    const float length = move.magnitude();
    // Stays infinite for a body without solid colliders, which then passes the test below and
    // moves freely. With a smallest inner radius of 0.5, moves of up to 0.25 need no sweep.
    float inner = host::Mathf::Infinity;
    for (int k = 0; k < b.colliderCount; ++k) {
        const Slot& s = slots_[bodyColliders_[b.firstCollider + k]];
        if (!s.trigger) inner = std::min(inner, s.shape.InnerRadius());
    }
    // Slow enough that a step cannot carry it through anything: the contacts will do.
    if (!(length > 0.5f * inner)) return length;

    const Vector3 dir = move / length;
    const int self = PA::index(*b.rb);
    float best = length;
    for (int k = 0; k < b.colliderCount; ++k) {
        const Slot& s = slots_[bodyColliders_[b.firstCollider + k]];
        if (s.trigger) continue;
        // A sphere a little inside the shape: it does not catch what the shape already rests on.
        const float r = 0.9f * s.shape.InnerRadius();
        const Vector3 start = s.shape.center;
        const int layer = s.layer;
        // Each hit shortens best, and returning it shortens the ray for the rest of the tree. As
        // best is shared by all colliders of the body, the result is the first obstacle for any of
        // them.
        tree_.Ray(start, dir, best, r, [&](int j, float limit) {
            const Slot& o = slots_[j];
            if (!o.active || o.trigger || o.bodyIndex == self || Ignored(layer, o.layer))
                return limit;
            phys::CastHit h;
            if (phys::Cast(o.shape, start, dir, limit, r, h) && h.distance < best) {
                best = h.distance;
                normal = h.normal;
            }
            return best;
        });
    }
    return best;
}

// Only colliders on bodies ask the tree, so two static ones never form a pair. Triggers are
// included here and are told apart later.
void PhysicsWorld::FindPairs() {
    pairs_.clear();
    for (int i : bodySlots_) {
        const Slot& s = slots_[i];
        const phys::Aabb q = s.box.Expanded(kContactOffset);
        tree_.Query(q, [&](int j) {
            if (j == i) return;
            const Slot& o = slots_[j];
            // Colliders of the same body never meet.
            if (!o.active || o.bodyIndex == s.bodyIndex) return;
            // Between two bodies, the one created first takes the pair.
            if (o.bodyIndex >= 0 && o.order < s.order) return;
            // The tree answers with its wider boxes, so the exact box is tested again.
            if (!q.Overlaps(o.box) || Ignored(s.layer, o.layer)) return;
            // The collider created first is always side a. The same pair then has the same key at
            // every step, which the comparison with the previous contacts needs.
            if (s.order < o.order)
                pairs_.push_back({i, j});
            else
                pairs_.push_back({j, i});
        });
    }
    // The order in which the tree visits is no guide, so the pairs are sorted by creation. Resolve
    // gives the same result for the same state this way, and the contacts come out sorted as the
    // event walk expects.
    std::sort(pairs_.begin(), pairs_.end(), [this](const Pair& x, const Pair& y) {
        const uint64_t xa = slots_[x.a].order, ya = slots_[y.a].order;
        if (xa != ya) return xa < ya;
        return slots_[x.b].order < slots_[y.b].order;
    });
}

// Goes over the pairs up to four times, as pushing one pair apart may press another together. The
// pushes gather in the delta of each body and are tried on copies of the shapes; transforms and
// slots change only in ApplyPushes.
void PhysicsWorld::Resolve() {
    const Vector3 up = (-gravity).normalized();
    for (int iteration = 0; iteration < 4; ++iteration) {
        bool pushed = false;
        for (const Pair& p : pairs_) {
            const Slot& sa = slots_[p.a];
            const Slot& sb = slots_[p.b];
            if (sa.trigger || sb.trigger) continue;
            Body* ba = sa.bodyIndex >= 0 ? &bodies_[sa.bodyIndex] : nullptr;
            Body* bb = sb.bodyIndex >= 0 ? &bodies_[sb.bodyIndex] : nullptr;
            const bool da = ba && ba->dynamic, db = bb && bb->dynamic;
            // With both sides static, kinematic or asleep there is nothing that may be pushed.
            if (!da && !db) continue;
            phys::Shape a = sa.shape, b = sb.shape;
            if (ba) a.Translate(ba->delta);
            if (bb) b.Translate(bb->delta);
            const phys::ContactInfo ci = phys::Contact(a, b, up);
            if (ci.separation >= 0) continue;

            const float wa = da ? ba->invMass : 0.0f, wb = db ? bb->invMass : 0.0f;
            const float weight = wa + wb;
            const Vector3 n = ci.normal;
            const float depth = -ci.separation;
            // The overlap is shared by inverse mass: with masses 1 and 3 and a depth of 0.4, the
            // first moves 0.3 and the second 0.1. A side that is not dynamic weighs 0, so the
            // other takes it all. The normal points from b to a.
            if (da) ba->delta += n * (depth * wa / weight);
            if (db) bb->delta -= n * (depth * wb / weight);

            // Take away the velocity that goes into the surface (a kinematic side carries its
            // own along).
            auto velocityOf = [](Body* body, bool dynamic) {
                if (!body) return Vector3::zero();
                return dynamic ? body->rb->velocity : PA::stepVelocity(*body->rb);
            };
            const float vn = Vector3::Dot(velocityOf(ba, da) - velocityOf(bb, db), n);
            if (vn < 0) {
                // Just enough to bring the approach to a halt, without a bounce. With masses 1 and
                // 3 and vn of -4 the weight is 4/3 and the impulse 3: a changes by 3 and b by 1,
                // which together cancel the 4.
                const float impulse = -vn / weight;
                if (da) ba->rb->velocity += n * (impulse * wa);
                if (db) bb->rb->velocity -= n * (impulse * wb);
            }
            // A moving body that runs into a sleeping one wakes it.
            if (da && bb && !db && !bb->rb->isKinematic) PA::sleeping(*bb->rb) = false;
            // Takes effect at the next Integrate; for the rest of this step the sleeper stays
            // immovable, since its dynamic flag is already set.
            if (db && ba && !da && !ba->rb->isKinematic) PA::sleeping(*ba->rb) = false;
            pushed = true;
        }
        if (!pushed) break;
    }
}

void PhysicsWorld::ApplyPushes() {
    for (Body& b : bodies_) {
        if (!b.active || !b.dynamic || b.delta == Vector3::zero()) continue;
        host::Transform& t = b.rb->transform();
        t.setPosition(t.position() + b.delta);
        for (int k = 0; k < b.colliderCount; ++k) {
            const int i = bodyColliders_[b.firstCollider + k];
            Slot& s = slots_[i];
            // A push is a plain shift, so shape and box are moved along instead of being rebuilt
            // from the transform. FindContacts needs them in their final place.
            s.shape.Translate(b.delta);
            s.box = s.box.Translated(b.delta);
            UpdateProxy(i);
        }
    }
}

void PhysicsWorld::FindContacts() {
    contacts_.clear();
    const Vector3 up = (-gravity).normalized();
    for (const Pair& p : pairs_) {
        const Slot& sa = slots_[p.a];
        const Slot& sb = slots_[p.b];
        const phys::ContactInfo ci = phys::Contact(sa.shape, sb.shape, up);
        const bool trigger = sa.trigger || sb.trigger;
        // A trigger counts what overlaps or touches it; solid shapes count while they are
        // within the contact offset, so that resting bodies stay in contact.
        if (ci.separation > (trigger ? 0.0f : kContactOffset)) continue;
        auto velocityOf = [this](const Slot& s) {
            return s.bodyIndex >= 0 ? PA::stepVelocity(*bodies_[s.bodyIndex].rb) : Vector3::zero();
        };
        // The relative velocity is that of b seen from a, the view of side a; CallSide turns it
        // and the normal round for side b.
        contacts_.push_back({sa.order, sb.order, trigger, p.a, p.b, ci.point, ci.normal,
                             velocityOf(sb) - velocityOf(sa)});
    }
}

void PhysicsWorld::Dispatch(World& world) {
    // Handlers may switch colliders and bodies on and off or call SyncTransforms; the flag keeps
    // that call from renumbering the bodies meanwhile.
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
    // Valid even if the other collider was switched off, as its slot keeps the reference until all
    // events are out. So the side that stays still learns who left.
    Collider* theirs = slots_[other].collider.get();
    Rigidbody* body = slots_[self].body.get();

    receivers_.clear();
    for (const auto& comp : mine->gameObject().components()) receivers_.push_back(comp.get());
    // The components of the body's object are told too, unless the collider sits on that same
    // object, where they would be called twice.
    if (body && !body->destroyed() && &body->gameObject() != &mine->gameObject())
        for (const auto& comp : body->gameObject().components()) receivers_.push_back(comp.get());

    host::Collision collision;
    // Trigger events pass just the other collider. For an exit, the point, normal and velocity are
    // those of the last step in which the two were in contact.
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
        // Asked right before each call, because a handler called earlier may have switched this
        // one off.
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

// ---- queries ------------------------------------------------------------------------------

bool PhysicsWorld::Eligible(const Slot& s, const QueryFilter& f) const {
    // Layer and trigger flag come from the collider itself rather than from the slot, so a change
    // made since the last refresh already counts.
    if (!s.collider || !s.active || s.collider->destroyed()) return false;
    if (!f.mask.Contains(s.collider->gameObject().layer())) return false;
    return f.triggers || !s.collider->isTrigger;
}

bool PhysicsWorld::Cast(const Vector3& origin, const Vector3& dir, float maxDistance, float inflate,
                        QueryFilter filter, host::RaycastHit& hit) {
    // Written as negations so that NaN is turned away as well; an infinite distance is allowed.
    if (!(maxDistance >= 0) || !Finite(origin) || !(inflate >= 0)) return false;
    // With a unit direction the distances are in world units, whatever length the caller's vector
    // has.
    const Vector3 d = dir.normalized();
    if (d == Vector3::zero() || !Finite(d)) return false;
    float best = maxDistance;
    int found = -1;
    phys::CastHit bestHit;
    auto consider = [&](int i, const phys::Shape& shape) {
        phys::CastHit h;
        if (!phys::Cast(shape, origin, d, best, inflate, h)) return;
        // At equal distance the collider created first wins, so the answer does not depend on the
        // order in which the tree is walked.
        if (found >= 0 &&
            (h.distance > best || (h.distance == best && slots_[i].order > slots_[found].order)))
            return;
        best = h.distance;
        found = i;
        bestHit = h;
    };
    tree_.Ray(origin, d, best, inflate, [&](int i, float) {
        if (Eligible(slots_[i], filter)) consider(i, slots_[i].shape);
        return best;
    });
    // Colliders the tree does not hold yet, with shapes made from their transforms now. The flag
    // is tested because the list may still name slots that are no longer waiting.
    for (int i : pending_) {
        const Slot& s = slots_[i];
        if (s.pending && Eligible(s, filter)) consider(i, ShapeNow(*s.collider));
    }
    if (found < 0) return false;
    hit.distance = best;
    hit.normal = bestHit.normal;
    // The sphere's centre at the hit, moved back by its radius onto the surface. A radius of 0.5
    // cast down from height 3 to a floor at 0 stops after 2.5, and 3 - 2.5 - 0.5 gives 0.
    hit.point = origin + d * best - bestHit.normal * inflate;
    hit.collider = slots_[found].collider;
    hit.rigidbody = hit.collider->attachedRigidbody();
    return true;
}

void PhysicsWorld::CastAll(const Vector3& origin, const Vector3& dir, float maxDistance,
                           QueryFilter filter, std::vector<host::RaycastHit>& out) {
    // Cleared before the arguments are checked, so refused input leaves an empty list and not the
    // results of an earlier call.
    out.clear();
    if (!(maxDistance >= 0) || !Finite(origin)) return;
    const Vector3 d = dir.normalized();
    if (d == Vector3::zero() || !Finite(d)) return;
    struct Found {
        float distance;
        uint64_t order;
        int slot;
        Vector3 normal;
    };
    std::vector<Found> found;
    auto consider = [&](int i, const phys::Shape& shape) {
        phys::CastHit h;
        if (phys::Cast(shape, origin, d, maxDistance, 0, h))
            found.push_back({h.distance, slots_[i].order, i, h.normal});
    };
    tree_.Ray(origin, d, maxDistance, 0, [&](int i, float limit) {
        if (Eligible(slots_[i], filter)) consider(i, slots_[i].shape);
        // The limit is passed back unchanged: every hit is wanted, so a near one must not cut the
        // ray short.
        return limit;
    });
    for (int i : pending_) {
        const Slot& s = slots_[i];
        if (s.pending && Eligible(s, filter)) consider(i, ShapeNow(*s.collider));
    }
    // Nearest first, and at equal distance in creation order.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.order < b.order;
    });
    out.reserve(found.size());
    for (const Found& f : found) {
        host::RaycastHit h;
        h.distance = f.distance;
        h.normal = f.normal;
        h.point = origin + d * f.distance;
        h.collider = slots_[f.slot].collider;
        h.rigidbody = h.collider->attachedRigidbody();
        out.push_back(std::move(h));
    }
}

// Either result may be null: CheckSphere asks only for any, which also saves the sorting and the
// list.
void PhysicsWorld::OverlapSphere(const Vector3& center, float radius, QueryFilter filter,
                                 std::vector<Ref<Collider>>* out, bool* any) {
    if (out) out->clear();
    if (any) *any = false;
    if (!(radius >= 0) || !Finite(center)) return;
    std::vector<std::pair<uint64_t, int>> found;
    const Vector3 r(radius, radius, radius);
    // The tree is asked with the cube around the sphere; the exact test then drops what only
    // touches its corners.
    tree_.Query({center - r, center + r}, [&](int i) {
        const Slot& s = slots_[i];
        if (Eligible(s, filter) && phys::OverlapsSphere(s.shape, center, radius))
            found.emplace_back(s.order, i);
    });
    for (int i : pending_) {
        const Slot& s = slots_[i];
        if (s.pending && Eligible(s, filter) &&
            phys::OverlapsSphere(ShapeNow(*s.collider), center, radius))
            found.emplace_back(s.order, i);
    }
    if (any) *any = !found.empty();
    if (!out) return;
    // The pairs begin with the creation order, so the colliders come out in that order.
    std::sort(found.begin(), found.end());
    out->reserve(found.size());
    for (const auto& f : found) out->push_back(slots_[f.second].collider);
}

}  // namespace runtime

// ---- the components -----------------------------------------------------------------------

namespace host {

using runtime::PhysicsWorld;

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    // A kinematic body takes no forces, and a value that is not finite would spoil the velocity
    // for good.
    if (isKinematic || !runtime::Finite(force)) return;
    const float m = std::max(mass, 1e-7f);
    switch (mode) {
        case ForceMode::Force:
            // Stored per mass: a force of 10 on a mass of 2 adds 5, and a step of 0.02 s makes 0.1
            // of velocity from it. The two impulse modes change the velocity at once, without
            // waiting for the step.
            force_ += force / m;
            break;
        case ForceMode::Acceleration:
            force_ += force;
            break;
        case ForceMode::Impulse:
            velocity += force / m;
            break;
        case ForceMode::VelocityChange:
            velocity += force;
            break;
    }
    sleeping_ = false;
}

// Only noted here and carried out by the next step, so the last of several calls counts. The
// transform does not change until then.
void Rigidbody::MovePosition(const Vector3& p) {
    moveTo_ = p;
    hasMoveTo_ = true;
    sleeping_ = false;
}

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

// The velocities and the force have to be cleared, as Integrate takes anything left in them for a
// disturbance and would wake the body at once.
void Rigidbody::Sleep() {
    sleeping_ = true;
    velocity = Vector3::zero();
    angularVelocity = Vector3::zero();
    force_ = Vector3::zero();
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

Bounds Collider::bounds() const {
    // Computed from the transform as it is now, so it is right even between a move and the next
    // step.
    const runtime::phys::Aabb box = runtime::ShapeNow(*this).Bounds();
    return Bounds::MinMax(box.lo, box.hi);
}

// Goes by the enabled flag alone and does not require the body to be registered with the physics,
// which FindBody does. The nearest one upwards wins.
Ref<Rigidbody> Collider::attachedRigidbody() const {
    for (GameObject* g = &gameObject(); g; g = g->parent()) {
        for (const auto& comp : g->components()) {
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (rb && !rb->destroyed() && rb->enabled()) return Ref<Rigidbody>(rb);
        }
    }
    return nullptr;
}

Vector3 Collider::ClosestPoint(const Vector3& p) const {
    return runtime::phys::ClosestPoint(runtime::ShapeNow(*this), p);
}

void Collider::OnEnabled() {
    if (PhysicsWorld* p = PhysicsWorld::Current()) p->ColliderEnabled(*this);
}
void Collider::OnDisabled() {
    if (PhysicsWorld* p = PhysicsWorld::Current()) p->ColliderDisabled(*this);
}

namespace Physics {

namespace {
PhysicsWorld* P() {
    return PhysicsWorld::Current();
}
}  // namespace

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

std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                   float maxDistance, LayerMask mask, bool hitTriggers) {
    std::vector<RaycastHit> out;
    if (PhysicsWorld* p = P()) p->CastAll(origin, direction, maxDistance, {mask, hitTriggers}, out);
    return out;
}

bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                float maxDistance, LayerMask mask, bool hitTriggers) {
    PhysicsWorld* p = P();
    // A negative radius is raised to 0 and makes this a plain ray.
    return p && p->Cast(origin, direction, maxDistance, std::max(0.0f, radius), {mask, hitTriggers},
                        hit);
}

std::vector<Ref<Collider>> OverlapSphere(const Vector3& center, float radius, LayerMask mask,
                                         bool hitTriggers) {
    std::vector<Ref<Collider>> out;
    if (PhysicsWorld* p = P()) p->OverlapSphere(center, radius, {mask, hitTriggers}, &out, nullptr);
    return out;
}

bool CheckSphere(const Vector3& center, float radius, LayerMask mask, bool hitTriggers) {
    bool any = false;
    if (PhysicsWorld* p = P()) p->OverlapSphere(center, radius, {mask, hitTriggers}, nullptr, &any);
    return any;
}

Vector3 gravity() {
    PhysicsWorld* p = P();
    // Without a world there is still a usable value to read, while setGravity then does nothing.
    return p ? p->gravity : Vector3(0.0f, -9.81f, 0.0f);
}

void setGravity(const Vector3& g) {
    if (PhysicsWorld* p = P()) p->gravity = g;
}

void IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (PhysicsWorld* p = P()) p->IgnoreLayers(layerA, layerB, ignore);
}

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
    // Makes these members reachable by name. Sleep and WakeUp are registered as handlers, while
    // the gathered force and a move still waiting for the step are not listed.
    type.field("mass", &R::mass)
        .field("drag", &R::drag)
        .field("angularDrag", &R::angularDrag)
        .field("useGravity", &R::useGravity)
        .field("isKinematic", &R::isKinematic)
        .field("velocity", &R::velocity)
        .field("angularVelocity", &R::angularVelocity)
        .handler("Sleep", &R::Sleep)
        .handler("WakeUp", &R::WakeUp);
}

VYK_REGISTER_AS(Collider, host::Collider, "Collider") {
    type.field("isTrigger", &host::Collider::isTrigger).field("center", &host::Collider::center);
}

VYK_REGISTER_AS(BoxCollider, host::BoxCollider, "BoxCollider") {
    using C = host::BoxCollider;
    // Each shape lists isTrigger and center again next to its own fields, through its own class.
    type.field("isTrigger", &C::isTrigger).field("center", &C::center).field("size", &C::size);
}

VYK_REGISTER_AS(SphereCollider, host::SphereCollider, "SphereCollider") {
    using C = host::SphereCollider;
    type.field("isTrigger", &C::isTrigger).field("center", &C::center).field("radius", &C::radius);
}

VYK_REGISTER_AS(CapsuleCollider, host::CapsuleCollider, "CapsuleCollider") {
    using C = host::CapsuleCollider;
    type.field("isTrigger", &C::isTrigger)
        .field("center", &C::center)
        .field("radius", &C::radius)
        .field("height", &C::height)
        .field("direction", &C::direction);
}
