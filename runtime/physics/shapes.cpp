// The look at the colliders before a step: the moved and the changed placed again in Bullet.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <tuple>

#include "host/registry.h"
#include "runtime/access.h"
#include "runtime/lifecycle.h"
#include "runtime/physics/internal.h"
#include "runtime/physics/physics.h"

namespace runtime {

using namespace physics_detail;

void PhysicsWorld::RefreshShape(int i) {
    Slot& s = slots_[i];
    Collider& c = *s.collider;
    uint64_t key = kChainSeed;
    const phys::Pose pose = PoseOf(c.gameObject(), key);
    if (key != s.chainKey || s.bodyVersion != bodyVersion_) {
        Body* owner = FindBody(c);
        s.body = owner ? owner->rb : nullptr;
        s.owner = owner;
        s.chainKey = key;
        s.bodyVersion = bodyVersion_;
    }
    s.layer = c.gameObject().layer();
    s.trigger = c.isTrigger();
    s.shape = MakeShape(c, pose);
    if (s.owner && !s.trigger)
        s.local = MakeShape(c, PoseBelow(c.gameObject(), s.owner->rb->gameObject()));
}

void PhysicsWorld::Refuse(int i, Body* wasChildOf) {
    Slot& s = slots_[i];
    RemoveStandalone(i);
    if (wasChildOf) wasChildOf->dirty = true;
    s.child = -1;
    if (s.refused) return;
    s.refused = true;
    if (World* w = World::CurrentOrNull())
        w->WriteLog("physics: " + s.collider->gameObject().path() + ": " + s.collider->typeName() +
                    " outside the physical range (" + std::to_string(int(phys::kMostCoordinate)) +
                    " m from the origin on every axis): it has no collider");
}

namespace {

PhysicsWorld::Placed PlacedOf(const Collider& c, int kind) {
    PhysicsWorld::Placed out;
    out.center = c.center();
    switch (kind) {
        case 0:
            out.size = static_cast<const BoxCollider&>(c).size();
            break;
        case 1:
            out.radius = static_cast<const SphereCollider&>(c).radius();
            break;
        default: {
            const auto& k = static_cast<const CapsuleCollider&>(c);
            out.radius = k.radius();
            out.height = k.height();
            out.dir = k.direction();
        }
    }
    out.friction = c.friction();
    out.bounciness = c.bounciness();
    out.trigger = c.isTrigger();
    return out;
}

// The colliders of an object, without a cast per component: a collider is one of three types.
template <class Fn>
void ForColliders(GameObject& g, Fn&& fn) {
    static const host::TypeInfo* const kinds[] = {host::detail::TypeOf(typeid(BoxCollider)),
                                                  host::detail::TypeOf(typeid(SphereCollider)),
                                                  host::detail::TypeOf(typeid(CapsuleCollider))};
    for (const auto& comp : g.components()) {
        const host::TypeInfo* t = comp->typeInfo();
        if (t && (t == kinds[0] || t == kinds[1] || t == kinds[2]))
            fn(static_cast<Collider&>(*comp));
    }
}

}  // namespace

// What a collider was just placed from, to pass over it at the looks that follow while nothing
// of it changes: a standalone static, or a collider of a body (while the body sleeps).
void PhysicsWorld::Watching(int i) {
    const Slot& s = slots_[size_t(i)];
    Watch& w = watch_[size_t(i)];
    w.collider = s.collider.get();
    w.kind = uint8_t(PA::shapeKind(*s.collider));
    w.placed = PlacedOf(*s.collider, w.kind);
    if (s.owner)
        w.mode = s.object ? Watched::Carried : s.child >= 0 ? Watched::OnBody : Watched::No;
    else
        w.mode = s.object ? Watched::Standalone : Watched::No;
}

void PhysicsWorld::Unwatch(int i) {
    Watch& w = watch_[size_t(i)];
    w.mode = Watched::No;
    if (w.listed) return;
    w.listed = true;
    listed_.push_back(i);
}

void PhysicsWorld::UnwatchTree(GameObject& top) {
    ForEachInTree(top, [this](GameObject& g) {
        ForColliders(g, [this](Collider& c) { ColliderChanged(c); });
        return true;
    });
}

void PhysicsWorld::UnwatchAll() {
    for (int i = 0; i < int(slots_.size()); ++i)
        if (slots_[size_t(i)].collider) Unwatch(i);
}

// Whether the next look passes over a collider: it is not listed (nothing of it changed since it
// was placed) and, on a body, the body did not move at the last step.
bool PhysicsWorld::Passed(int i) const {
    const Watch& w = watch_[size_t(i)];
    if (w.listed || w.mode == Watched::No || refilter_) return false;
    if (w.mode == Watched::Standalone) return true;
    const Body* owner = slots_[size_t(i)].owner;
    return owner && owner->still;
}

// The colliders of the objects that moved since the last look need work at this step.
void PhysicsWorld::TakeMoved() {
    World* world = World::CurrentOrNull();
    if (!world) return;
    auto& moved = detail::WorldAccess::moved(*world);
    for (const Ref<GameObject>& g : moved) {
        A::listed(g->transform()) = false;
        ForColliders(*g, [this](Collider& c) { ColliderChanged(c); });
    }
    moved.clear();
}

std::vector<const Collider*> PhysicsWorld::Misplaced() const {
    std::vector<const Collider*> out;
    // What the list of moved objects still holds is looked at by the next step.
    std::vector<bool> listed(slots_.size());
    if (World* world = World::CurrentOrNull())
        for (const Ref<GameObject>& g : detail::WorldAccess::moved(*world))
            ForColliders(*g, [&](Collider& c) {
                const int idx = PA::slot(c);
                if (idx >= 0 && idx < int(slots_.size())) listed[size_t(idx)] = true;
            });
    for (size_t i = 0; i < slots_.size(); ++i) {
        // Those the next step would pass over.
        const Slot& s = slots_[i];
        if (!s.collider || !s.active || listed[i] || !Passed(int(i))) continue;
        const Collider& c = *s.collider;
        uint64_t key = kChainSeed;
        const phys::Shape now = MakeShape(c, PoseOf(c.gameObject(), key));
        bool wrong = key != s.chainKey || s.layer != c.gameObject().layer() ||
                     s.trigger != c.isTrigger() || !Same(now, s.shape);
        if (s.object && !Same(now, s.built)) wrong = true;
        if (s.owner && !s.trigger &&
            !Same(s.local, MakeShape(c, PoseBelow(c.gameObject(), s.owner->rb->gameObject()))))
            wrong = true;
        // Settings written past the setters.
        const Watch& w = watch_[i];
        if (PlacedOf(c, w.kind) != w.placed) wrong = true;
        // A body come or gone above it since it was placed.
        if (FindBody(const_cast<Collider&>(c)) != s.owner) wrong = true;
        if (wrong) out.push_back(&c);
    }
    return out;
}

void PhysicsWorld::SyncTransforms() {
    if (dispatching_) {
        // From a contact handler: the queries see the colliders where they are now.
        for (int i = 0; i < int(slots_.size()); ++i)
            if (slots_[i].collider && slots_[i].active)
                slots_[i].shape = ShapeNow(*slots_[i].collider);
        return;
    }
    // What moved since the last look carries a later stamp; what moves from now on, a later one
    // still.
    const uint64_t since = seen_;
    seen_ = host::Transform::TakeStamp();
    TakeMoved();
    if (bodiesDirty_) CompactBodies();
    // Who may touch whom changed: every collider finds its pairs again.
    if (refilter_) UnwatchAll();
    // The colliders to visit: those listed, and those on bodies that moved at the last step. In
    // slot order, as a walk of every slot meets them: what reaches Bullet, and in what order, is
    // the same as if every collider were looked at (the others would need nothing).
    visit_.clear();
    visit_.swap(listed_);
    for (int i : carried_) {
        Watch& w = watch_[size_t(i)];
        if (w.listed || (w.mode != Watched::OnBody && w.mode != Watched::Carried)) continue;
        const Body* owner = slots_[size_t(i)].owner;
        if (owner && owner->still) continue;
        w.listed = true;
        visit_.push_back(i);
    }
    std::sort(visit_.begin(), visit_.end());
    visit_.erase(std::unique(visit_.begin(), visit_.end()), visit_.end());
    // What the others keep: their places on their bodies (a body none of whose colliders is
    // visited keeps its list as it is) and among the carried colliders.
    auto touch = [this](Body* b) {
        if (!b || b->touched) return;
        b->touched = true;
        std::swap(b->children, b->previous);
        b->children.clear();
        for (int i : b->previous) {
            const Watch& w = watch_[size_t(i)];
            if (!w.listed && w.mode == Watched::OnBody) b->children.push_back(i);
        }
    };
    kept_.clear();
    for (int i : carried_) {
        const Watch& w = watch_[size_t(i)];
        if (!w.listed && (w.mode == Watched::OnBody || w.mode == Watched::Carried))
            kept_.push_back(i);
    }
    fresh_.clear();
    for (int i : visit_) {
        Slot& s = slots_[i];
        if (!s.collider) continue;
        touch(s.owner);
        s.pending = false;
        if (!s.active) {
            if (stepping_) leaving_.push_back(i);
            RemoveStandalone(i);
            if (s.owner && s.child >= 0) s.owner->dirty = true;
            s.child = -1;
            continue;
        }
        const bool wasOwned = s.owner != nullptr;
        Body* before = s.owner;
        const bool wasChild = s.child >= 0;
        const phys::Shape local = s.local;
        const int layer = s.layer;
        const bool trigger = s.trigger;
        RefreshShape(i);
        if (!phys::InRange(s.shape)) {
            Refuse(i, wasChild ? before : nullptr);
            watch_[size_t(i)].mode = Watched::No;  // looked at again at every step
            continue;
        }
        s.refused = false;
        touch(s.owner);
        const bool child = s.owner && !s.trigger;
        if (s.owner || wasOwned) fresh_.push_back(i);
        if (wasChild && (before != s.owner || !child) && before) before->dirty = true;
        if (child) {
            s.owner->children.push_back(i);
            if (!wasChild || before != s.owner || !Same(local, s.local) || layer != s.layer)
                s.owner->dirty = true;
            if (s.object) RemoveStandalone(i);
            Watching(i);
        } else {
            s.child = -1;
            // Who it may touch changed: Bullet finds its pairs again.
            if (!s.object || before != s.owner || layer != s.layer || trigger != s.trigger ||
                refilter_)
                AddStandalone(i);
            else
                PlaceStandalone(i);
            Watching(i);
        }
    }
    carried_.clear();
    std::merge(kept_.begin(), kept_.end(), fresh_.begin(), fresh_.end(),
               std::back_inserter(carried_));
    // Those still unplaced (switched off and not gone yet, outside the range, not built into
    // their body yet) are visited again by the next look.
    for (int i : visit_) {
        Watch& w = watch_[size_t(i)];
        if (slots_[size_t(i)].collider && w.mode == Watched::No)
            listed_.push_back(i);
        else
            w.listed = false;
    }
    pending_.clear();
    for (auto& bp : bodies_) {
        Body& b = *bp;
        const bool touched = b.touched;
        b.touched = false;
        if (!b.active) continue;
        if (touched)
            std::sort(b.children.begin(), b.children.end(),
                      [this](int x, int y) { return slots_[x].order < slots_[y].order; });
        const Rigidbody& rb = *b.rb;
        if ((touched && b.children != b.previous) || b.kinematic != rb.isKinematic || refilter_ ||
            !b.body || rb.mass != b.builtMass || rb.inertiaTensor != b.builtInertia ||
            (!rb.automaticCenterOfMass && rb.centerOfMass != b.com))
            b.dirty = true;
        if (b.dirty) {
            BuildBody(b);
            continue;
        }
        // Moved by a script since the step: taken where it is now.
        host::Transform& t = b.rb->transform();
        if (t.ChangedSince(since) && (t.position() != b.placedAt || t.rotation() != b.placedRot)) {
            changed_ = true;
            const Quaternion rot = t.rotation();
            btTransform place(B(rot), B(t.position() + rot * b.com));
            b.body->setWorldTransform(place);
            b.body->setInterpolationWorldTransform(place);
            dynamics_->updateSingleAabb(b.body.get());
            b.placedAt = t.position();
            b.placedRot = t.rotation();
            b.still = false;
            if (!b.kinematic) {
                // Put somewhere new, it wakes there.
                b.body->activate(true);
                PA::sleeping(*b.rb) = false;
            }
        }
    }
    refilter_ = false;
    // Many new shapes at once (a scene loaded): Bullet's tree of boxes is built again, balanced,
    // once they have settled in its tree of shapes at rest (a few steps), which they would
    // otherwise reshape only slowly. Shapes that come one by one in play (copies made, colliders
    // switched on) are counted per step, not summed over the game: rebuilding the city's whole
    // tree for every 64th of them cost a frame of several milliseconds mid-fight.
    if (added_ >= 64) balanceIn_ = 4;
    added_ = 0;
}

}  // namespace runtime
