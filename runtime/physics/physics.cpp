// Rigid bodies, colliders and joints on Bullet: the world, what takes part, the Bullet objects.
#include "runtime/physics/physics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "host/registry.h"
#include "runtime/access.h"
#include "runtime/physics/internal.h"

namespace runtime {

using namespace physics_detail;

namespace {

// The Bullet shape of a collider, in the frame `Frame` gives.
std::unique_ptr<btCollisionShape> BulletShape(const phys::Shape& s) {
    // The 1e-4 floor on every size keeps Bullet's shapes from having a zero extent, so a box
    // flattened to half.y = 0 still becomes a box 0.0002 thick.
    switch (s.kind) {
        case phys::ShapeKind::Box: {
            const float m = 1e-4f;
            const btVector3 half(std::max(s.half.x, m), std::max(s.half.y, m),
                                 std::max(s.half.z, m));
            auto box = std::make_unique<btBoxShape>(half);
            // Thin boxes keep their size: the rounding margin stays well inside them.
            box->setMargin(
                std::min(0.04f, 0.25f * half.minAxis() == 0 ? m : 0.25f * half[half.minAxis()]));
            return box;
        }
        case phys::ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(std::max(s.radius, 1e-4f));
        case phys::ShapeKind::Capsule: {
            const float r = std::max(s.radius, 1e-4f);
            // The height Bullet wants is the distance between the centres of the two caps. With r
            // = 0.5 and ends one unit apart, the capsule is 2 units long in all.
            const float h = (s.b - s.a).magnitude();
            if (s.dir == 0) return std::make_unique<btCapsuleShapeX>(r, h);
            if (s.dir == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
            return std::make_unique<btCapsuleShape>(r, h);
        }
    }
    // Reached only when the kind matches no case above; the caller still gets a usable shape
    // instead of null.
    return std::make_unique<btSphereShape>(0.5f);
}

// Gives the rotation and centre to go with BulletShape, whose shapes are all built around their
// own origin. A sphere looks the same however it is turned, so its rotation stays identity.
btTransform Frame(const phys::Shape& s) {
    btTransform t;
    if (s.kind == phys::ShapeKind::Sphere) {
        t.setIdentity();
    } else {
        const Vector3 &x = s.axis[0], &y = s.axis[1], &z = s.axis[2];
        // The shape's axes become the columns of the matrix, so it turns local directions into the
        // shape's outer frame. Going on through a normalized quaternion leaves a pure rotation
        // even when the axes are slightly off.
        btMatrix3x3 m(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
        btQuaternion q;
        m.getRotation(q);
        q.normalize();
        t.setRotation(q);
    }
    t.setOrigin(B(s.center));
    return t;
}

// BuildBody weighs the centre of mass and shares out the mass by these volumes. The floors keep
// each one above zero, so a flat box still counts a little and the total of a body with colliders
// can be divided by.
float Volume(const phys::Shape& s) {
    constexpr float kPi = 3.14159265f;
    const float r = std::max(s.radius, 1e-4f);
    switch (s.kind) {
        case phys::ShapeKind::Box:
            return std::max(8.0f * s.half.x * s.half.y * s.half.z, 1e-9f);
        case phys::ShapeKind::Sphere:
            return 4.0f / 3.0f * kPi * r * r * r;
        case phys::ShapeKind::Capsule:
            // A cylinder between the cap centres plus one whole sphere for the two caps: r = 0.5
            // and a length of 1 give about 0.785 + 0.524 = 1.309.
            return kPi * r * r * (s.b - s.a).magnitude() + 4.0f / 3.0f * kPi * r * r * r;
    }
    return 1;
}

// Per-collider friction and bounce for the colliders of compound bodies (Bullet keeps one
// material per object).
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1) {
    const btCollisionObject* o0 = w0->getCollisionObject();
    const btCollisionObject* o1 = w1->getCollisionObject();
    // The callback is a plain function shared by all worlds, so it finds its PhysicsWorld through
    // the user pointer that AddStandalone and BuildBody set.
    auto* world = static_cast<const PhysicsWorld*>(o0->getUserPointer());
    if (!world) return false;
    float f0 = o0->getFriction(), f1 = o1->getFriction();
    float r0 = o0->getRestitution(), r1 = o1->getRestitution();
    // A body's Bullet object holds only the default friction of 0.5, so the collider that was hit
    // is looked up by its child index. The object's own values stand when no collider is found.
    if (const Collider* c = world->ColliderOf(*o0, index0)) {
        f0 = c->friction();
        r0 = c->bounciness();
    }
    if (const Collider* c = world->ColliderOf(*o1, index1)) {
        f1 = c->friction();
        r1 = c->bounciness();
    }
    // Friction multiplies: 0.5 against 0.6 gives 0.3, and a negative value counts as 0. Bounce
    // multiplies too and is held to 0..1, so that a contact adds no speed.
    cp.m_combinedFriction = std::clamp(std::max(f0, 0.0f) * std::max(f1, 0.0f), 0.0f, 10.0f);
    cp.m_combinedRestitution = std::clamp(r0 * r1, 0.0f, 1.0f);
    return true;
}

// Hands Bullet's broadphase question on to PhysicsWorld::Admits. While such a callback is set,
// Bullet asks it instead of comparing the group and mask bits given when an object is added.
struct PairFilter final : btOverlapFilterCallback {
    explicit PairFilter(const PhysicsWorld& w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return world.Admits(*static_cast<const btCollisionObject*>(p0->m_clientObject),
                            *static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
    const PhysicsWorld& world;
};

}  // namespace

namespace {
// The physics of the World last asked for: a body's centre of mass, a raycast and the like ask
// many times a frame, and finding the subsystem by its type costs more than what they do. The
// physics clears it when it goes (with its World).
const World* cachedWorld = nullptr;
// Set and cleared together with cachedWorld; Current returns it without a check whenever the World
// matches.
PhysicsWorld* cachedPhysics = nullptr;
}  // namespace

// Null when there is no current World or it has no physics. A missing subsystem is not cached, so
// it is looked for again at the next call.
PhysicsWorld* PhysicsWorld::Current() {
    World* w = World::CurrentOrNull();
    if (!w) return nullptr;
    if (w == cachedWorld) return cachedPhysics;
    PhysicsWorld* p = w->Get<PhysicsWorld>();
    if (p) {
        cachedWorld = w;
        cachedPhysics = p;
    }
    return p;
}

// Runs during static initialization and hands over a factory, not an instance.
static SubsystemRegistration physicsRegistration([]() -> std::unique_ptr<Subsystem> {
    return std::make_unique<PhysicsWorld>();
});

// Bullet's world is made when the first collider, body or joint comes: most Worlds of the tests,
// the menus and the tools never hold one.
PhysicsWorld::PhysicsWorld() {
    // Room for the contacts of a busy street, so that new contacts do not allocate step after
    // step while the lists grow.
    contacts_.reserve(256);
    previous_.reserve(256);
    events_.reserve(256);
}

PhysicsWorld::~PhysicsWorld() {
    // A later World could be allocated at the same address and match the cached pointer, and
    // Current would then return this dead object.
    if (cachedPhysics == this) {
        cachedWorld = nullptr;
        cachedPhysics = nullptr;
    }
    // Joints go first because Bullet's constraints refer to the rigid bodies. Bodies and
    // standalone objects must leave the Bullet world here, since the lists that own them are
    // destroyed before dynamics_ and would leave it with dangling pointers.
    for (JointRec& j : joints_) RemoveJoint(j);
    for (auto& b : bodies_) RemoveBody(*b);
    for (int i = 0; i < int(slots_.size()); ++i) RemoveStandalone(i);
}

// Called wherever a collider, body or joint comes in, and again after ResetIfEmpty has dropped the
// Bullet world.
void PhysicsWorld::MakeBulletIfNone() {
    if (!dynamics_) MakeBullet();
}

void PhysicsWorld::MakeBullet() {
    // The dynamics world holds plain pointers to the parts below it, so it is torn down first, and
    // the parts are made before it.
    dynamics_.reset();
    filter_.reset();
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    config_.reset();
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                          solver_.get(), config_.get());
    filter_ = std::make_unique<PairFilter>(*this);
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    // Gravity, forces and drag go into the velocities before each step (see PushBody).
    dynamics_->setGravity(btVector3(0, 0, 0));
    // Shapes that do not move keep their boxes; the step moves the others' itself.
    dynamics_->setForceUpdateAllAabbs(false);
    // Stacks of crates stand: more solver passes than Bullet's 10.
    dynamics_->getSolverInfo().m_numIterations = 20;
    // This is one global of Bullet, shared by every PhysicsWorld in the process. Setting it again
    // does no harm, because the function keeps no state of its own.
    gContactAddedCallback = CombineMaterials;
    used_ = false;
    changed_ = true;
}

// Once every collider, body and joint is gone, Bullet starts afresh: the same scene built again
// runs the same way, whatever ran before it.
void PhysicsWorld::ResetIfEmpty() {
    // Disabled bodies and joints still count as present until their records are erased, so a reset
    // cannot happen while one of them waits for removal.
    if (!used_ || !bodies_.empty() || !joints_.empty()) return;
    for (const Slot& s : slots_)
        if (s.collider) return;
    // The lists cleared with the slots go by slot number; an entry left behind would point at
    // whichever collider takes that number next.
    slots_.clear();
    watch_.clear();
    listed_.clear();
    carried_.clear();
    free_.clear();
    pending_.clear();
    previous_.clear();
    dynamics_.reset();
    filter_.reset();
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    config_.reset();
    used_ = false;
}

// ---- membership ---------------------------------------------------------------------------

void PhysicsWorld::ColliderEnabled(Collider& c) {
    MakeBulletIfNone();
    // Its moves reach the physics through the World's list of moved objects.
    A::watched(c.transform()) = true;
    int& idx = PA::slot(c);
    // The stored number is believed only if the slot there still names this collider. It may be
    // unset, or the slot may have been given to another.
    if (idx >= 0 && idx < int(slots_.size()) && slots_[idx].collider == &c) {
        Slot& s = slots_[idx];
        s.active = true;
        Unwatch(idx);
        // A collider switched off and on before the step dealt with it may still have its Bullet
        // object or its place in a compound. It joins the pending list only if it has neither and
        // is not on it already.
        if (!s.object && s.child < 0 && !s.pending) {
            s.pending = true;
            pending_.push_back(idx);
        }
        return;
    }
    // Freed numbers are used again from the back: with 3 and 7 free, 7 goes first. Otherwise
    // slots_ and watch_ grow together, because one index serves both.
    if (!free_.empty()) {
        idx = free_.back();
        free_.pop_back();
    } else {
        idx = int(slots_.size());
        slots_.emplace_back();
        watch_.emplace_back();
    }
    // The reference is taken only after slots_ may have grown, since growth moves the slots and
    // would leave an earlier reference dangling.
    Slot& s = slots_[idx];
    s = Slot{};
    watch_[size_t(idx)] = Watch{};
    Unwatch(idx);
    s.collider = Ref<Collider>(&c);
    s.order = A::order(c);
    s.active = true;
    s.pending = true;
    pending_.push_back(idx);
    used_ = true;
}

// Only marks the slot and lists it for the next look; nothing leaves Bullet here, so this can be
// called at any time between steps.
void PhysicsWorld::ColliderDisabled(Collider& c) {
    const int idx = PA::slot(c);
    if (idx >= 0 && idx < int(slots_.size()) && slots_[idx].collider == &c) {
        slots_[idx].active = false;
        Unwatch(idx);
    }
}

// A collider without a slot is passed over: ColliderEnabled will put it on the pending list
// anyway.
void PhysicsWorld::ColliderChanged(Collider& c) {
    const int idx = PA::slot(c);
    if (idx >= 0 && idx < int(slots_.size()) && slots_[idx].collider == &c) Unwatch(idx);
}

void PhysicsWorld::BodyEnabled(Rigidbody& r) {
    MakeBulletIfNone();
    int& idx = PA::index(r);
    // A body enabled again before CompactBodies runs keeps its record and its Bullet body, because
    // only records inactive at that moment are dropped.
    if (idx >= 0 && idx < int(bodies_.size()) && bodies_[idx]->rb == &r) {
        bodies_[idx]->active = true;
    } else {
        idx = int(bodies_.size());
        auto b = std::make_unique<Body>();
        b->rb = Ref<Rigidbody>(&r);
        b->order = A::order(r);
        b->active = true;
        b->index = idx;
        // Appended without regard to order; bodiesDirty_ asks for the CompactBodies pass that
        // sorts the list and numbers it anew.
        bodies_.push_back(std::move(b));
        bodiesDirty_ = true;
        used_ = true;
    }
    // Every body that comes or goes raises the count, which makes the version kept in each slot
    // out of date.
    ++bodyVersion_;
    // The colliders below it may be its own now.
    UnwatchTree(r.gameObject());
}

// The record outlives this call, since slots and joints point to it; CompactBodies clears those
// pointers before it frees the record.
void PhysicsWorld::BodyDisabled(Rigidbody& r) {
    const int idx = PA::index(r);
    if (idx >= 0 && idx < int(bodies_.size()) && bodies_[idx]->rb == &r) {
        bodies_[idx]->active = false;
        bodiesDirty_ = true;
        // A collider may still be owned by this body although its object has been moved elsewhere
        // in the hierarchy. The owner check finds those, and the walk of the tree below finds the
        // ones still under it.
        for (int i : carried_)
            if (slots_[size_t(i)].owner == bodies_[idx].get()) Unwatch(i);
    }
    ++bodyVersion_;
    UnwatchTree(r.gameObject());
}

// As with bodies, a joint that still has its record is only switched on again. A new one is
// appended and gets its Bullet constraint later, when the joints are updated.
void PhysicsWorld::JointEnabled(Joint& j) {
    MakeBulletIfNone();
    int& idx = PA::index(j);
    if (idx >= 0 && idx < int(joints_.size()) && joints_[idx].joint == &j) {
        joints_[idx].active = true;
        return;
    }
    idx = int(joints_.size());
    JointRec rec;
    rec.joint = Ref<Joint>(&j);
    rec.order = A::order(j);
    rec.active = true;
    joints_.push_back(std::move(rec));
    jointsDirty_ = true;
    used_ = true;
}

void PhysicsWorld::JointDisabled(Joint& j) {
    const int idx = PA::index(j);
    if (idx >= 0 && idx < int(joints_.size()) && joints_[idx].joint == &j) {
        joints_[idx].active = false;
        jointsDirty_ = true;
    }
}

// Drops disabled bodies in a fixed order: joints off, Bullet body out, slots let go of their
// owner, and only then the records erased. It then sorts and renumbers the rest, so body indices
// held from before the call are no longer valid.
void PhysicsWorld::CompactBodies() {
    bool removed = false;
    for (auto& b : bodies_) {
        if (b->active) continue;
        for (JointRec& j : joints_)
            if (j.a == b.get() || j.b == b.get()) RemoveJoint(j);
        RemoveBody(*b);
        PA::index(*b->rb) = -1;
        removed = true;
    }
    if (removed) {
        // A collider on a body is among the carried ones or on the list for the next look (it
        // leaves the carried ones only through a look), so those two lists hold every one whose
        // body went; the city's other colliders are not walked.
        auto drop = [this](int i) {
            // Slot::owner is a plain pointer that would dangle after the erase below. The version
            // goes to 0, which the counter, starting at 1, has already passed, so the slot counts
            // as out of date.
            Slot& s = slots_[size_t(i)];
            if (!s.owner || s.owner->active) return;
            Unwatch(i);
            s.owner = nullptr;
            s.child = -1;
            s.body = nullptr;
            s.bodyVersion = 0;
        };
        for (int i : carried_) drop(i);
        // Unwatch lengthens this list as it goes; what it adds needs nothing more.
        for (size_t k = 0; k < listed_.size(); ++k) drop(listed_[k]);
#ifndef NDEBUG
        // Debug builds check that claim with a full walk and stop at the first slot still pointing
        // to a body about to be freed.
        for (const Slot& s : slots_)
            if (s.owner && !s.owner->active) {
                std::fprintf(stderr, "physics: %s kept a body that went\n",
                             s.collider ? s.collider->gameObject().path().c_str() : "a free slot");
                std::abort();
            }
#endif
    }
    bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(),
                                 [](const std::unique_ptr<Body>& b) { return !b->active; }),
                  bodies_.end());
    // The sort makes the sequence independent of when bodies were enabled: one with order 4
    // enabled after one with order 9 still gets the lower index. Only the owning pointers move, so
    // Body addresses held by slots and joints stay good.
    std::sort(bodies_.begin(), bodies_.end(),
              [](const std::unique_ptr<Body>& a, const std::unique_ptr<Body>& b) {
                  return a->order < b->order;
              });
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Body& b = *bodies_[i];
        // The index is kept in three places that must agree: the record, the Rigidbody, and
        // Bullet's second user index, by which Admits and WakeAround find the record.
        b.index = int(i);
        PA::index(*b.rb) = int(i);
        if (b.body) b.body->setUserIndex2(int(i));
    }
    bodiesDirty_ = false;
}

// The search starts at the collider's own object and climbs, so the nearest active body wins. A
// destroyed or disabled Rigidbody is passed over, and the collider falls to an active one further
// up, or to none.
PhysicsWorld::Body* PhysicsWorld::FindBody(Collider& c) const {
    for (GameObject* g = &c.gameObject(); g; g = g->parent()) {
        for (const auto& comp : g->components()) {
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (!rb || rb->destroyed()) continue;
            const int idx = PA::index(*rb);
            if (idx >= 0 && idx < int(bodies_.size()) && bodies_[idx]->rb == rb &&
                bodies_[idx]->active)
                return bodies_[idx].get();
        }
    }
    return nullptr;
}

// ---- Bullet objects -------------------------------------------------------------------------

bool PhysicsWorld::Admits(const btCollisionObject& a, const btCollisionObject& b) const {
    // Two kinds of object meet here. A standalone one carries its slot in the user index; a body
    // has -1 there and its own index in the second. A trigger carried by a body answers with its
    // owner's index, so it does not pair with that body.
    auto side = [this](const btCollisionObject& o, int& body, uint32_t& layers, uint32_t& touches) {
        const int s = o.getUserIndex();
        if (s >= 0 && s < int(slots_.size())) {
            const Slot& slot = slots_[s];
            body = slot.owner ? slot.owner->index : -1;
            layers = 1u << (slot.layer & 31);
            touches = ~ignore_[slot.layer & 31];
            return;
        }
        const int bi = o.getUserIndex2();
        body = bi;
        if (bi >= 0 && bi < int(bodies_.size())) {
            layers = bodies_[bi]->layers;
            touches = bodies_[bi]->touches;
        } else {
            // An index out of range yields no layers, which makes the test at the end refuse the
            // pair.
            layers = touches = 0;
        }
    };
    int ba, bb;
    uint32_t la, lb, ta, tb;
    side(a, ba, la, ta);
    side(b, bb, lb, tb);
    if (ba < 0 && bb < 0) return false;  // a pair needs a body
    if (ba == bb) return false;          // one body's own colliders
    // One direction is enough because IgnoreLayers keeps the matrix symmetric. For a body both
    // masks are unions over its colliders, so the pair passes if at least one of them may touch
    // the other side. If layer 3 ignores 5, bit 5 is missing from the mask of 3 and a lone 3-5
    // pair gives 0.
    return (ta & lb) != 0;
}

const Collider* PhysicsWorld::ColliderOf(const btCollisionObject& o, int childIndex) const {
    // A negative slot means the object and child lead to no collider; CombineMaterials relies on
    // the null that follows.
    const int s = SlotOf(o, childIndex);
    return s >= 0 ? slots_[s].collider.get() : nullptr;
}

// Does nothing if the slot has no object, so callers need not check. The object leaves the world
// before it is freed, and the shape goes last because the object points to it.
void PhysicsWorld::RemoveStandalone(int i) {
    Slot& s = slots_[i];
    if (!s.object) return;
    dynamics_->removeCollisionObject(s.object.get());
    s.object.reset();
    s.btShape.reset();
    changed_ = true;
}

void PhysicsWorld::AddStandalone(int i) {
    Slot& s = slots_[i];
    // An earlier object is taken out first, so calling this for a slot already in Bullet rebuilds
    // it.
    RemoveStandalone(i);
    s.btShape = BulletShape(s.shape);
    s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.btShape.get());
    s.object->setWorldTransform(Frame(s.shape));
    s.object->setUserPointer(this);
    s.object->setUserIndex(i);
    s.object->setUserIndex2(-1);
    s.object->setFriction(s.collider->friction());
    s.object->setRestitution(s.collider->bounciness());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    // A trigger still takes part in pairs, but Bullet's solver does not push anything away from
    // it.
    if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    s.object->setCollisionFlags(flags);
    s.built = s.shape;
    ++added_;
    changed_ = true;
    // The wide filter bits decide nothing here; PairFilter does.
    dynamics_->addCollisionObject(s.object.get(), btBroadphaseProxy::StaticFilter,
                                  btBroadphaseProxy::AllFilter);
    dynamics_->updateSingleAabb(s.object.get());  // with Bullet's contact margin
    // A collider that no body carries is at rest for Bullet: its box is not recomputed every
    // step (a move updates it at once).
    if (!s.owner) s.object->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::PlaceStandalone(int i) {
    Slot& s = slots_[i];
    if (!s.object) return;
    // Three cases, dearest first: a new size rebuilds the object, a new place only moves it, and
    // otherwise just the material is refreshed. Friction and bounce are written each time because
    // the shape comparison does not cover them.
    if (!SameSize(s.shape, s.built)) {
        AddStandalone(i);
        return;
    }
    s.object->setFriction(s.collider->friction());
    s.object->setRestitution(s.collider->bounciness());
    if (SamePlace(s.shape, s.built)) return;
    s.object->setWorldTransform(Frame(s.shape));
    s.built = s.shape;
    changed_ = true;
    dynamics_->updateSingleAabb(s.object.get());
    // A trigger carried by a body moves along with it and wakes nothing.
    if (!s.owner) WakeAround(*s.object);
}

// Moved by a script into sleeping bodies: they wake (Bullet wakes bodies only for bodies).
void PhysicsWorld::WakeAround(const btCollisionObject& moved) {
    struct Waker final : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            // A negative user index marks a rigid body; statics and triggers carry their slot
            // number and are left alone.
            if (o->getUserIndex() < 0 && o->getActivationState() == ISLAND_SLEEPING) {
                o->activate(true);
                const int bi = o->getUserIndex2();
                if (bi >= 0 && bi < int(world->bodies_.size())) {
                    // The Rigidbody's own flag must follow Bullet's, as BuildBody reads it to
                    // decide whether a rebuilt body starts asleep.
                    PA::sleeping(*world->bodies_[bi]->rb) = false;
                    world->bodies_[bi]->still = false;
                }
            }
            return true;
        }
        PhysicsWorld* world = nullptr;
    } waker;
    waker.world = this;
    // PlaceStandalone has just updated this box, so the search covers the new place of the moved
    // object.
    const btBroadphaseProxy* proxy = moved.getBroadphaseHandle();
    if (proxy) broadphase_->aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, waker);
}

// The body points to its shape, and the compound to its children, so they are freed in that order.
// Joints on the body must already be gone; each caller removes them first.
void PhysicsWorld::RemoveBody(Body& b) {
    if (!b.body) return;
    changed_ = true;
    dynamics_->removeRigidBody(b.body.get());
    b.body.reset();
    b.compound.reset();
    b.shapes.clear();
}

void PhysicsWorld::BuildBody(Body& b) {
    // The constraints refer to the btRigidBody about to be destroyed. They are made again later,
    // which is why jointsDirty_ is set at the end.
    for (JointRec& j : joints_)
        if (j.a == &b || j.b == &b) RemoveJoint(j);
    RemoveBody(b);
    Rigidbody& rb = *b.rb;
    b.kinematic = rb.isKinematic;
    b.layers = 0;
    b.touches = 0;

    // The centre of mass and the share of the mass of each collider, by volume.
    float total = 0;
    Vector3 middle;
    for (int i : b.children) {
        // The centre is the average of the colliders' centres weighted by volume: volumes 1 and 3
        // at x = 0 and x = 4 give 12 / 4 = 3. Without colliders it falls back to the object's
        // origin.
        const float v = Volume(slots_[i].local);
        total += v;
        middle += slots_[i].local.center * v;
    }
    b.com =
        rb.automaticCenterOfMass ? (total > 0 ? middle / total : Vector3::zero()) : rb.centerOfMass;
    if (rb.automaticCenterOfMass) rb.centerOfMass = b.com;
    // Bullet takes mass 0 as immovable by forces, which is what a kinematic body needs. A dynamic
    // one gets a tiny floor, since a mass of 0 would freeze it.
    const float mass = b.kinematic ? 0.0f : std::max(rb.mass, 1e-7f);
    b.builtMass = rb.mass;
    b.builtInertia = rb.inertiaTensor;

    b.compound = std::make_unique<btCompoundShape>(false, int(b.children.size()));
    btVector3 inertia(0, 0, 0);
    for (int i : b.children) {
        Slot& s = slots_[i];
        phys::Shape local = s.local;
        // Bullet takes a body's origin as its centre of mass, so the children are shifted until
        // that centre lies at zero. Only the copy moves; the slot's local shape stays in the
        // object's frame.
        local.Translate(-b.com);
        auto shape = BulletShape(local);
        const btTransform frame = Frame(local);
        // Read before the child is added, so the count equals the index the new child will get.
        s.child = b.compound->getNumChildShapes();
        b.compound->addChildShape(frame, shape.get());
        const int layer = s.layer & 31;
        b.layers |= 1u << layer;
        b.touches |= ~ignore_[layer];
        if (mass > 0 && total > 0) {
            // Its own inertia turned into the body's axes, and moved to the centre of mass.
            const float m = mass * Volume(s.local) / total;
            btVector3 own;
            shape->calculateLocalInertia(m, own);
            const btMatrix3x3& r = frame.getBasis();
            const btVector3 d = frame.getOrigin();
            for (int k = 0; k < 3; ++k) {
                float turned = 0;
                // This is the diagonal of the inertia turned by the child's rotation. Bullet keeps
                // inertia as three values, so the terms off the diagonal are left out.
                for (int j = 0; j < 3; ++j) turned += r[k][j] * r[k][j] * own[j];
                // The second term is the parallel axis rule: a mass of 2 at d = (3, 0, 0) adds
                // nothing about x and 2 * 9 = 18 about y and z.
                inertia[k] += turned + m * (d.length2() - d[k] * d[k]);
            }
        }
        b.shapes.push_back(std::move(shape));
    }
    if (mass > 0) {
        // A zero tensor means that none was set, and the sum over the colliders stands. A body
        // without colliders has no sum, so it gets mass / 6 per axis: a mass of 6 gives 1.
        if (rb.inertiaTensor != Vector3::zero())
            inertia = B(rb.inertiaTensor);
        else if (b.children.empty())
            inertia = btVector3(1, 1, 1) * (mass / 6.0f);
        // Bullet turns a zero inertia into a zero inverse, and the body could then never turn
        // about that axis.
        for (int k = 0; k < 3; ++k) inertia[k] = std::max(inertia[k], 1e-6f * mass);
    }

    // One shape at the centre of mass stands alone: Bullet sweeps the path of a fast body only
    // for a convex shape.
    b.single = false;
    if (b.children.size() == 1) {
        const btTransform& frame = b.compound->getChildTransform(0);
        // The offset may differ from zero by up to 1e-6 in length, but the rotation must be
        // exactly identity, because the lone shape is used without its frame.
        b.single =
            frame.getOrigin().length2() < 1e-12f && frame.getBasis() == btMatrix3x3::getIdentity();
    }
    btCollisionShape* shape = b.single ? b.shapes[0].get() : b.compound.get();
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_friction = 0.5f;
    info.m_restitution = 0;
    b.body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *b.body;
    host::Transform& t = rb.transform();
    const Quaternion rot = t.rotation();
    // Bullet places the centre of mass, not the object's origin, so the offset is turned with the
    // body and added. No motion state is given, so the transform is set directly.
    btTransform place(B(rot), B(t.position() + rot * b.com));
    body.setWorldTransform(place);
    body.setInterpolationWorldTransform(place);
    body.setUserPointer(this);
    body.setUserIndex(-1);
    body.setUserIndex2(b.index);
    // Bullet calls the material callback only if one object of the pair has this flag. Bodies
    // carry it and standalone objects do not need to.
    int flags = body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setActivationState(DISABLE_DEACTIVATION);
    }
    body.setCollisionFlags(flags);
    if (!b.kinematic) {
        // Fast bodies sweep their path: a step that carries the body further than half its
        // thickness checks what lies on the way.
        float inner = 1e9f;
        for (int i : b.children) inner = std::min(inner, slots_[i].local.InnerRadius());
        if (!b.children.empty() && inner > 0) {
            // With an inner radius of 0.2, sweeping starts once a step moves the body more than
            // 0.1, and the sphere swept has a radius of 0.18. The smallest collider of the body
            // decides.
            body.setCcdMotionThreshold(0.5f * inner);
            body.setCcdSweptSphereRadius(0.9f * inner);
        }
        body.setLinearVelocity(B(rb.velocity));
        body.setAngularVelocity(B(rb.angularVelocity));
    }
    if (b.children.empty()) {
        dynamics_->addRigidBody(&body, 0, 0);  // nothing to touch
    } else {
        dynamics_->addRigidBody(&body, btBroadphaseProxy::DefaultFilter,
                                btBroadphaseProxy::AllFilter);
    }
    // A new btRigidBody starts awake, so a body that slept before the rebuild is put back to
    // sleep.
    if (!b.kinematic && PA::sleeping(rb)) body.setActivationState(ISLAND_SLEEPING);
    b.placedAt = t.position();
    b.placedRot = t.rotation();
    b.dirty = false;
    jointsDirty_ = true;
    changed_ = true;
}

void PhysicsWorld::IgnoreLayers(int a, int b, bool ignore) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    const uint32_t before = ignore_[a];
    if (ignore) {
        ignore_[a] |= 1u << b;
        ignore_[b] |= 1u << a;
    } else {
        ignore_[a] &= ~(1u << b);
        ignore_[b] &= ~(1u << a);
    }
    if (ignore_[a] != before) refilter_ = true;
}

PhysicsWorld::Stats PhysicsWorld::stats() const {
    Stats s;
    for (const Slot& slot : slots_)
        if (slot.collider && slot.active) ++s.colliders;
    for (const auto& b : bodies_) {
        if (!b->active) continue;
        ++s.bodies;
        if (b->body && b->body->getActivationState() == ISLAND_SLEEPING) ++s.sleeping;
    }
    for (const JointRec& j : joints_)
        if (j.constraint) ++s.joints;
    s.contacts = int(previous_.size());
    // Before the first collider, body or joint there is no broadphase, and the counts below stay
    // 0.
    if (!broadphase_) return s;
    s.candidatePairs = broadphase_->getOverlappingPairCache()->getNumOverlappingPairs();
    auto* dbvt = static_cast<btDbvtBroadphase*>(broadphase_.get());
    // Bullet's broadphase keeps two trees, and the depth of the deeper one is reported.
    s.treeHeight = std::max(btDbvt::maxdepth(dbvt->m_sets[0].m_root),
                            btDbvt::maxdepth(dbvt->m_sets[1].m_root));
    return s;
}

void PhysicsWorld::AngularImpulse(Rigidbody& r, const Vector3& impulse) {
    const int idx = PA::index(r);
    // Without a built Bullet body there is no inertia to go by, and the impulse is dropped.
    if (idx < 0 || idx >= int(bodies_.size()) || bodies_[idx]->rb != &r || !bodies_[idx]->body)
        return;
    btRigidBody& body = *bodies_[idx]->body;
    // The change goes to the Rigidbody's velocity, not to Bullet's body. An inverse inertia of 0.5
    // about an axis turns an impulse of 4 into 2 rad/s; for a kinematic body it is zero and
    // nothing changes.
    r.angularVelocity += V(body.getInvInertiaTensorWorld() * B(impulse));
}

Vector3 PhysicsWorld::CenterOfMass(const Rigidbody& r) const {
    const int idx = PA::index(const_cast<Rigidbody&>(r));
    Vector3 com = r.centerOfMass;
    // The record's centre is the one Bullet was built with; the Rigidbody's own value serves only
    // while it has no record.
    if (idx >= 0 && idx < int(bodies_.size()) && bodies_[idx]->rb == &r) com = bodies_[idx]->com;
    return r.transform().position() + r.transform().rotation() * com;
}

}  // namespace runtime
