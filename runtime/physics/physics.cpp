// Rigid bodies, colliders and joints on Bullet: the fixed step, the contact reports, the queries.
#include "runtime/physics/physics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "host/registry.h"
#include "runtime/access.h"

namespace runtime {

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

namespace {

constexpr uint64_t kChainSeed = 14695981039346656037ull;
// How far a query reaches when it is told no limit.
constexpr float kQueryReach = 1e5f;

btVector3 B(const Vector3& v) {
    return {v.x, v.y, v.z};
}
Vector3 V(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion B(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
Quaternion Q(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

// The placement of an object, and a key of the chain of objects it hangs from (to notice a
// change of parents).
phys::Pose PoseOf(const GameObject& g, uint64_t& key) {
    key = (key ^ uint64_t(reinterpret_cast<uintptr_t>(&g))) * 1099511628211ull;
    const host::Transform& t = g.transform();
    if (const GameObject* p = g.parent()) {
        return PoseOf(*p, key).Child(t.localPosition(), t.localRotation(), t.localScale());
    }
    return phys::Pose::Root(t.localPosition(), t.localRotation(), t.localScale());
}

// The placement of an object in the frame of `top` (an object it hangs from, or itself), with
// the scale of `top` in the world: the shapes of a body in its own frame.
phys::Pose PoseBelow(const GameObject& g, const GameObject& top) {
    const host::Transform& t = g.transform();
    if (&g == &top)
        return phys::Pose::Root(Vector3::zero(), Quaternion::identity(), t.lossyScale());
    return PoseBelow(*g.parent(), top).Child(t.localPosition(), t.localRotation(), t.localScale());
}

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

phys::Shape ShapeNow(const Collider& c) {
    uint64_t key = kChainSeed;
    return MakeShape(c, PoseOf(c.gameObject(), key));
}

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Taking(const Component* c) {
    return c->isActiveAndEnabled() && A::enabledCalled(*const_cast<Component*>(c));
}

bool SameSize(const phys::Shape& a, const phys::Shape& b) {
    return a.kind == b.kind && a.half == b.half && a.radius == b.radius && a.dir == b.dir &&
           (a.b - a.a).sqrMagnitude() == (b.b - b.a).sqrMagnitude();
}
bool SamePlace(const phys::Shape& a, const phys::Shape& b) {
    return a.center == b.center && a.axis[0] == b.axis[0] && a.axis[1] == b.axis[1] &&
           a.axis[2] == b.axis[2] && a.a == b.a && a.b == b.b;
}
bool Same(const phys::Shape& a, const phys::Shape& b) {
    return SameSize(a, b) && SamePlace(a, b);
}

// The Bullet shape of a collider, in the frame `Frame` gives.
std::unique_ptr<btCollisionShape> BulletShape(const phys::Shape& s) {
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
            const float h = (s.b - s.a).magnitude();
            if (s.dir == 0) return std::make_unique<btCapsuleShapeX>(r, h);
            if (s.dir == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
            return std::make_unique<btCapsuleShape>(r, h);
        }
    }
    return std::make_unique<btSphereShape>(0.5f);
}

btTransform Frame(const phys::Shape& s) {
    btTransform t;
    if (s.kind == phys::ShapeKind::Sphere) {
        t.setIdentity();
    } else {
        const Vector3 &x = s.axis[0], &y = s.axis[1], &z = s.axis[2];
        btMatrix3x3 m(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
        btQuaternion q;
        m.getRotation(q);
        q.normalize();
        t.setRotation(q);
    }
    t.setOrigin(B(s.center));
    return t;
}

float Volume(const phys::Shape& s) {
    constexpr float kPi = 3.14159265f;
    const float r = std::max(s.radius, 1e-4f);
    switch (s.kind) {
        case phys::ShapeKind::Box:
            return std::max(8.0f * s.half.x * s.half.y * s.half.z, 1e-9f);
        case phys::ShapeKind::Sphere:
            return 4.0f / 3.0f * kPi * r * r * r;
        case phys::ShapeKind::Capsule:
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
    auto* world = static_cast<const PhysicsWorld*>(o0->getUserPointer());
    if (!world) return false;
    float f0 = o0->getFriction(), f1 = o1->getFriction();
    float r0 = o0->getRestitution(), r1 = o1->getRestitution();
    if (const Collider* c = world->ColliderOf(*o0, index0)) {
        f0 = c->friction;
        r0 = c->bounciness;
    }
    if (const Collider* c = world->ColliderOf(*o1, index1)) {
        f1 = c->friction;
        r1 = c->bounciness;
    }
    cp.m_combinedFriction = std::clamp(std::max(f0, 0.0f) * std::max(f1, 0.0f), 0.0f, 10.0f);
    cp.m_combinedRestitution = std::clamp(r0 * r1, 0.0f, 1.0f);
    return true;
}

struct PairFilter final : btOverlapFilterCallback {
    explicit PairFilter(const PhysicsWorld& w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return world.Admits(*static_cast<const btCollisionObject*>(p0->m_clientObject),
                            *static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
    const PhysicsWorld& world;
};

}  // namespace

PhysicsWorld* PhysicsWorld::Current() {
    World* w = World::CurrentOrNull();
    return w ? w->Get<PhysicsWorld>() : nullptr;
}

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
    for (JointRec& j : joints_) RemoveJoint(j);
    for (auto& b : bodies_) RemoveBody(*b);
    for (int i = 0; i < int(slots_.size()); ++i) RemoveStandalone(i);
}

void PhysicsWorld::MakeBulletIfNone() {
    if (!dynamics_) MakeBullet();
}

void PhysicsWorld::MakeBullet() {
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
    gContactAddedCallback = CombineMaterials;
    used_ = false;
    changed_ = true;
}

// Once every collider, body and joint is gone, Bullet starts afresh: the same scene built again
// runs the same way, whatever ran before it.
void PhysicsWorld::ResetIfEmpty() {
    if (!used_ || !bodies_.empty() || !joints_.empty()) return;
    for (const Slot& s : slots_)
        if (s.collider) return;
    slots_.clear();
    watch_.clear();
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
    if (idx >= 0 && idx < int(slots_.size()) && slots_[idx].collider == &c) {
        Slot& s = slots_[idx];
        s.active = true;
        watch_[size_t(idx)].mode = Watched::No;
        if (!s.object && s.child < 0 && !s.pending) {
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
        watch_.emplace_back();
    }
    Slot& s = slots_[idx];
    s = Slot{};
    watch_[size_t(idx)] = Watch{};
    s.collider = Ref<Collider>(&c);
    s.order = A::order(c);
    s.active = true;
    s.pending = true;
    pending_.push_back(idx);
    used_ = true;
}

void PhysicsWorld::ColliderDisabled(Collider& c) {
    const int idx = PA::slot(c);
    if (idx >= 0 && idx < int(slots_.size()) && slots_[idx].collider == &c) {
        slots_[idx].active = false;
        watch_[size_t(idx)].mode = Watched::No;
    }
}

void PhysicsWorld::BodyEnabled(Rigidbody& r) {
    MakeBulletIfNone();
    int& idx = PA::index(r);
    if (idx >= 0 && idx < int(bodies_.size()) && bodies_[idx]->rb == &r) {
        bodies_[idx]->active = true;
    } else {
        idx = int(bodies_.size());
        auto b = std::make_unique<Body>();
        b->rb = Ref<Rigidbody>(&r);
        b->order = A::order(r);
        b->active = true;
        b->index = idx;
        bodies_.push_back(std::move(b));
        bodiesDirty_ = true;
        used_ = true;
    }
    ++bodyVersion_;
}

void PhysicsWorld::BodyDisabled(Rigidbody& r) {
    const int idx = PA::index(r);
    if (idx >= 0 && idx < int(bodies_.size()) && bodies_[idx]->rb == &r) {
        bodies_[idx]->active = false;
        bodiesDirty_ = true;
    }
    ++bodyVersion_;
}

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
        for (Slot& s : slots_) {
            if (s.owner && !s.owner->active) {
                s.owner = nullptr;
                s.child = -1;
                s.body = nullptr;
                s.bodyVersion = 0;
            }
        }
    }
    bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(),
                                 [](const std::unique_ptr<Body>& b) { return !b->active; }),
                  bodies_.end());
    std::sort(bodies_.begin(), bodies_.end(),
              [](const std::unique_ptr<Body>& a, const std::unique_ptr<Body>& b) {
                  return a->order < b->order;
              });
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Body& b = *bodies_[i];
        b.index = int(i);
        PA::index(*b.rb) = int(i);
        if (b.body) b.body->setUserIndex2(int(i));
    }
    bodiesDirty_ = false;
}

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
            layers = touches = 0;
        }
    };
    int ba, bb;
    uint32_t la, lb, ta, tb;
    side(a, ba, la, ta);
    side(b, bb, lb, tb);
    if (ba < 0 && bb < 0) return false;  // a pair needs a body
    if (ba == bb) return false;          // one body's own colliders
    return (ta & lb) != 0;
}

int PhysicsWorld::SlotOf(const btCollisionObject& o, int childIndex) const {
    const int s = o.getUserIndex();
    if (s >= 0) return s < int(slots_.size()) ? s : -1;
    const int bi = o.getUserIndex2();
    if (bi < 0 || bi >= int(bodies_.size())) return -1;
    const Body& b = *bodies_[bi];
    if (b.single) return b.children[0];
    if (childIndex < 0 || childIndex >= int(b.children.size())) return -1;
    return b.children[childIndex];
}

const Collider* PhysicsWorld::ColliderOf(const btCollisionObject& o, int childIndex) const {
    const int s = SlotOf(o, childIndex);
    return s >= 0 ? slots_[s].collider.get() : nullptr;
}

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
    RemoveStandalone(i);
    s.btShape = BulletShape(s.shape);
    s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.btShape.get());
    s.object->setWorldTransform(Frame(s.shape));
    s.object->setUserPointer(this);
    s.object->setUserIndex(i);
    s.object->setUserIndex2(-1);
    s.object->setFriction(s.collider->friction);
    s.object->setRestitution(s.collider->bounciness);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    s.object->setCollisionFlags(flags);
    s.built = s.shape;
    ++added_;
    changed_ = true;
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
    if (!SameSize(s.shape, s.built)) {
        AddStandalone(i);
        return;
    }
    s.object->setFriction(s.collider->friction);
    s.object->setRestitution(s.collider->bounciness);
    if (SamePlace(s.shape, s.built)) return;
    s.object->setWorldTransform(Frame(s.shape));
    s.built = s.shape;
    changed_ = true;
    dynamics_->updateSingleAabb(s.object.get());
    if (!s.owner) WakeAround(*s.object);
}

// Moved by a script into sleeping bodies: they wake (Bullet wakes bodies only for bodies).
void PhysicsWorld::WakeAround(const btCollisionObject& moved) {
    struct Waker final : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (o->getUserIndex() < 0 && o->getActivationState() == ISLAND_SLEEPING) {
                o->activate(true);
                const int bi = o->getUserIndex2();
                if (bi >= 0 && bi < int(world->bodies_.size())) {
                    PA::sleeping(*world->bodies_[bi]->rb) = false;
                    world->bodies_[bi]->still = false;
                }
            }
            return true;
        }
        PhysicsWorld* world = nullptr;
    } waker;
    waker.world = this;
    const btBroadphaseProxy* proxy = moved.getBroadphaseHandle();
    if (proxy) broadphase_->aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, waker);
}

void PhysicsWorld::RemoveBody(Body& b) {
    if (!b.body) return;
    changed_ = true;
    dynamics_->removeRigidBody(b.body.get());
    b.body.reset();
    b.compound.reset();
    b.shapes.clear();
}

void PhysicsWorld::BuildBody(Body& b) {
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
        const float v = Volume(slots_[i].local);
        total += v;
        middle += slots_[i].local.center * v;
    }
    b.com =
        rb.automaticCenterOfMass ? (total > 0 ? middle / total : Vector3::zero()) : rb.centerOfMass;
    if (rb.automaticCenterOfMass) rb.centerOfMass = b.com;
    const float mass = b.kinematic ? 0.0f : std::max(rb.mass, 1e-7f);
    b.builtMass = rb.mass;
    b.builtInertia = rb.inertiaTensor;

    b.compound = std::make_unique<btCompoundShape>(false, int(b.children.size()));
    btVector3 inertia(0, 0, 0);
    for (int i : b.children) {
        Slot& s = slots_[i];
        phys::Shape local = s.local;
        local.Translate(-b.com);
        auto shape = BulletShape(local);
        const btTransform frame = Frame(local);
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
                for (int j = 0; j < 3; ++j) turned += r[k][j] * r[k][j] * own[j];
                inertia[k] += turned + m * (d.length2() - d[k] * d[k]);
            }
        }
        b.shapes.push_back(std::move(shape));
    }
    if (mass > 0) {
        if (rb.inertiaTensor != Vector3::zero())
            inertia = B(rb.inertiaTensor);
        else if (b.children.empty())
            inertia = btVector3(1, 1, 1) * (mass / 6.0f);
        for (int k = 0; k < 3; ++k) inertia[k] = std::max(inertia[k], 1e-6f * mass);
    }

    // One shape at the centre of mass stands alone: Bullet sweeps the path of a fast body only
    // for a convex shape.
    b.single = false;
    if (b.children.size() == 1) {
        const btTransform& frame = b.compound->getChildTransform(0);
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
    btTransform place(B(rot), B(t.position() + rot * b.com));
    body.setWorldTransform(place);
    body.setInterpolationWorldTransform(place);
    body.setUserPointer(this);
    body.setUserIndex(-1);
    body.setUserIndex2(b.index);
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
    if (!b.kinematic && PA::sleeping(rb)) body.setActivationState(ISLAND_SLEEPING);
    b.placedAt = t.position();
    b.placedRot = t.rotation();
    b.dirty = false;
    jointsDirty_ = true;
    changed_ = true;
}

// ---- shapes ---------------------------------------------------------------------------------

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
    s.trigger = c.isTrigger;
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
    out.center = c.center;
    switch (kind) {
        case 0:
            out.size = static_cast<const BoxCollider&>(c).size;
            break;
        case 1:
            out.radius = static_cast<const SphereCollider&>(c).radius;
            break;
        default: {
            const auto& k = static_cast<const CapsuleCollider&>(c);
            out.radius = k.radius;
            out.height = k.height;
            out.dir = k.direction;
        }
    }
    out.friction = c.friction;
    out.bounciness = c.bounciness;
    out.trigger = c.isTrigger;
    return out;
}

}  // namespace

// What a collider was just placed from, to pass over it at the steps that follow while nothing
// of it changes: a standalone static, or a solid collider of a body (while the body sleeps).
void PhysicsWorld::Watching(int i) {
    const Slot& s = slots_[size_t(i)];
    Watch& w = watch_[size_t(i)];
    w.collider = s.collider.get();
    w.kind = uint8_t(PA::shapeKind(*s.collider));
    w.bodyVersion = s.bodyVersion;
    w.placed = PlacedOf(*s.collider, w.kind);
    if (s.owner)
        w.mode = s.object ? Watched::Carried : s.child >= 0 ? Watched::OnBody : Watched::No;
    else
        w.mode = s.object ? Watched::Standalone : Watched::No;
}

// Nothing to do for a collider whose object has not moved or changed layer since the last look
// (it would be on the World's list of moved objects, which has been read into the watch records
// by now) and whose settings are as they were.
bool PhysicsWorld::Quiet(int i) const {
    const Watch& w = watch_[size_t(i)];
    if (w.mode == Watched::No || w.bodyVersion != bodyVersion_ || refilter_) return false;
    // On a body: only while the body sleeps (or, kinematic, stays put).
    if (w.mode != Watched::Standalone && !slots_[size_t(i)].owner->still) return false;
    return PlacedOf(*w.collider, w.kind) == w.placed;
}

namespace {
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

// The colliders of the objects that moved since the last look need work at this step.
void PhysicsWorld::TakeMoved() {
    World* world = World::CurrentOrNull();
    if (!world) return;
    auto& moved = detail::WorldAccess::moved(*world);
    for (const Ref<GameObject>& g : moved) {
        A::listed(g->transform()) = false;
        ForColliders(*g, [this](Collider& c) {
            const int idx = PA::slot(c);
            if (idx >= 0 && idx < int(slots_.size()) && slots_[size_t(idx)].collider == &c)
                watch_[size_t(idx)].mode = Watched::No;
        });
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
        if (!s.collider || !s.active || listed[i] || !Quiet(int(i))) continue;
        const Collider& c = *s.collider;
        uint64_t key = kChainSeed;
        const phys::Shape now = MakeShape(c, PoseOf(c.gameObject(), key));
        bool wrong = key != s.chainKey || s.layer != c.gameObject().layer() ||
                     s.trigger != c.isTrigger || !Same(now, s.shape);
        if (s.object && !Same(now, s.built)) wrong = true;
        if (s.owner && !s.trigger &&
            !Same(s.local, MakeShape(c, PoseBelow(c.gameObject(), s.owner->rb->gameObject()))))
            wrong = true;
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
    for (auto& b : bodies_) {
        std::swap(b->children, b->previous);
        b->children.clear();
    }
    carried_.clear();
    const int count = int(slots_.size());
    for (int i = 0; i < count; ++i) {
        // The walk is bound by memory: fetch the colliders' settings ahead.
        if (i + 8 < count) {
            const Watch& ahead = watch_[size_t(i + 8)];
            if (ahead.mode != Watched::No) {
                const char* at = reinterpret_cast<const char*>(&ahead.collider->isTrigger);
                __builtin_prefetch(at);
                __builtin_prefetch(at + 40);
            }
        }
        if (Quiet(i)) {
            const Watched mode = watch_[size_t(i)].mode;
            if (mode == Watched::OnBody) slots_[size_t(i)].owner->children.push_back(i);
            if (mode != Watched::Standalone) carried_.push_back(i);
            continue;
        }
        Slot& s = slots_[i];
        if (!s.collider) continue;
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
        const bool child = s.owner && !s.trigger;
        if (s.owner || wasOwned) carried_.push_back(i);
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
    pending_.clear();
    for (auto& bp : bodies_) {
        Body& b = *bp;
        if (!b.active) continue;
        std::sort(b.children.begin(), b.children.end(),
                  [this](int x, int y) { return slots_[x].order < slots_[y].order; });
        const Rigidbody& rb = *b.rb;
        if (b.children != b.previous || b.kinematic != rb.isKinematic || refilter_ || !b.body ||
            rb.mass != b.builtMass || rb.inertiaTensor != b.builtInertia ||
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
    if (!broadphase_) return s;
    s.candidatePairs = broadphase_->getOverlappingPairCache()->getNumOverlappingPairs();
    auto* dbvt = static_cast<btDbvtBroadphase*>(broadphase_.get());
    s.treeHeight = std::max(btDbvt::maxdepth(dbvt->m_sets[0].m_root),
                            btDbvt::maxdepth(dbvt->m_sets[1].m_root));
    return s;
}

void PhysicsWorld::AngularImpulse(Rigidbody& r, const Vector3& impulse) {
    const int idx = PA::index(r);
    if (idx < 0 || idx >= int(bodies_.size()) || bodies_[idx]->rb != &r || !bodies_[idx]->body)
        return;
    btRigidBody& body = *bodies_[idx]->body;
    r.angularVelocity += V(body.getInvInertiaTensorWorld() * B(impulse));
}

Vector3 PhysicsWorld::CenterOfMass(const Rigidbody& r) const {
    const int idx = PA::index(const_cast<Rigidbody&>(r));
    Vector3 com = r.centerOfMass;
    if (idx >= 0 && idx < int(bodies_.size()) && bodies_[idx]->rb == &r) com = bodies_[idx]->com;
    return r.transform().position() + r.transform().rotation() * com;
}

// ---- joints ---------------------------------------------------------------------------------

void PhysicsWorld::RemoveJoint(JointRec& j) {
    if (!j.constraint) return;
    dynamics_->removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.builtA = j.builtB = nullptr;
}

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
    for (size_t i = 0; i < joints_.size(); ++i) PA::index(*joints_[i].joint) = int(i);

    for (JointRec& j : joints_) {
        Joint& joint = *j.joint;
        Body* a = nullptr;
        for (const auto& comp : joint.gameObject().components()) {
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (!rb) continue;
            const int idx = PA::index(*rb);
            if (idx >= 0 && idx < int(bodies_.size()) && bodies_[idx]->rb == rb)
                a = bodies_[idx].get();
            break;
        }
        Body* b = nullptr;
        if (Rigidbody* other = joint.connectedBody.get()) {
            const int idx = PA::index(*other);
            if (idx >= 0 && idx < int(bodies_.size()) && bodies_[idx]->rb == other)
                b = bodies_[idx].get();
            if (!b) a = nullptr;  // waits for the other body
        }
        const btRigidBody* ba = a ? a->body.get() : nullptr;
        const btRigidBody* bb = b ? b->body.get() : nullptr;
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
        if (side.sqrMagnitude() < 1e-6f) side = Vector3::Cross(axisWorld, Vector3::right());
        side = side.normalized();
        const Vector3 third = Vector3::Cross(axisWorld, side);
        // A hinge turns about the frame's z, a cone twists about its x.
        const bool hinge = PA::jointKind(joint) == 0;
        const Vector3 c0 = hinge ? side : axisWorld, c1 = hinge ? third : side,
                      c2 = hinge ? axisWorld : third;
        btMatrix3x3 basis(c0.x, c1.x, c2.x, c0.y, c1.y, c2.y, c0.z, c1.z, c2.z);
        btTransform world(basis, B(anchorWorld));
        btRigidBody& bodyA = *a->body;
        btRigidBody& bodyB = bb ? *b->body : btTypedConstraint::getFixedBody();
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
        dynamics_->addConstraint(j.constraint.get(), !joint.enableCollision);
    }
}

// ---- the step -----------------------------------------------------------------------------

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
    std::sort(contacts_.begin(), contacts_.end(),
              [&](const Contact& x, const Contact& y) { return key(x) < key(y); });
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

// ---- queries ------------------------------------------------------------------------------

bool PhysicsWorld::Eligible(const Slot& s, const QueryFilter& f) const {
    if (!s.collider || !s.active || s.collider->destroyed()) return false;
    if (!f.mask.Contains(s.collider->gameObject().layer())) return false;
    return f.triggers || !s.trigger;
}

template <class Fn>
void PhysicsWorld::ForSlots(const btBroadphaseProxy& proxy, Fn&& fn) const {
    const auto* o = static_cast<const btCollisionObject*>(proxy.m_clientObject);
    const int s = o->getUserIndex();
    if (s >= 0) {
        if (s < int(slots_.size())) fn(s);
        return;
    }
    const int bi = o->getUserIndex2();
    if (bi < 0 || bi >= int(bodies_.size())) return;
    for (int c : bodies_[bi]->children) fn(c);
}

namespace {

// Bullet's broadphase walks the boxes along a ray; `Fn` gets each object's proxy.
template <class Fn>
struct RayWalk final : btBroadphaseRayCallback {
    RayWalk(const Vector3& dir, float length, Fn& f) : fn(f) {
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = length;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        fn(*proxy);
        return true;
    }
    Fn& fn;
};

template <class Fn>
struct BoxWalk final : btBroadphaseAabbCallback {
    explicit BoxWalk(Fn& f) : fn(f) {}
    bool process(const btBroadphaseProxy* proxy) override {
        fn(*proxy);
        return true;
    }
    Fn& fn;
};

}  // namespace

bool PhysicsWorld::Cast(const Vector3& origin, const Vector3& dir, float maxDistance, float inflate,
                        QueryFilter filter, host::RaycastHit& hit) {
    if (!(maxDistance >= 0) || !Finite(origin) || !(inflate >= 0) || !std::isfinite(inflate))
        return false;
    const Vector3 d = dir.normalized();
    if (d == Vector3::zero() || !Finite(d)) return false;
    const float reach = std::min(maxDistance, kQueryReach);
    float best = reach;
    int found = -1;
    phys::CastHit bestHit;
    auto consider = [&](int i, const phys::Shape& shape) {
        phys::CastHit h;
        if (!phys::Cast(shape, origin, d, best, inflate, h)) return;
        if (found >= 0 &&
            (h.distance > best || (h.distance == best && slots_[i].order > slots_[found].order)))
            return;
        best = h.distance;
        found = i;
        bestHit = h;
    };
    auto visit = [&](const btBroadphaseProxy& proxy) {
        ForSlots(proxy, [&](int i) {
            if (Eligible(slots_[i], filter)) consider(i, slots_[i].shape);
        });
    };
    RayWalk<decltype(visit)> walk(d, reach, visit);
    const btVector3 grow(inflate, inflate, inflate);
    if (broadphase_) broadphase_->rayTest(B(origin), B(origin + d * reach), walk, -grow, grow);
    for (int i : pending_) {
        const Slot& s = slots_[i];
        if (s.pending && Eligible(s, filter)) consider(i, ShapeNow(*s.collider));
    }
    if (found < 0) return false;
    hit.distance = best;
    hit.normal = bestHit.normal;
    hit.point = origin + d * best - bestHit.normal * inflate;
    hit.collider = slots_[found].collider;
    hit.rigidbody = hit.collider->attachedRigidbody();
    return true;
}

void PhysicsWorld::CastAll(const Vector3& origin, const Vector3& dir, float maxDistance,
                           QueryFilter filter, std::vector<host::RaycastHit>& out) {
    out.clear();
    if (!(maxDistance >= 0) || !Finite(origin)) return;
    const Vector3 d = dir.normalized();
    if (d == Vector3::zero() || !Finite(d)) return;
    const float reach = std::min(maxDistance, kQueryReach);
    struct Found {
        float distance;
        uint64_t order;
        int slot;
        Vector3 normal;
    };
    std::vector<Found> found;
    auto consider = [&](int i, const phys::Shape& shape) {
        phys::CastHit h;
        if (phys::Cast(shape, origin, d, reach, 0, h))
            found.push_back({h.distance, slots_[i].order, i, h.normal});
    };
    auto visit = [&](const btBroadphaseProxy& proxy) {
        ForSlots(proxy, [&](int i) {
            if (Eligible(slots_[i], filter)) consider(i, slots_[i].shape);
        });
    };
    RayWalk<decltype(visit)> walk(d, reach, visit);
    if (broadphase_) broadphase_->rayTest(B(origin), B(origin + d * reach), walk);
    for (int i : pending_) {
        const Slot& s = slots_[i];
        if (s.pending && Eligible(s, filter)) consider(i, ShapeNow(*s.collider));
    }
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

void PhysicsWorld::OverlapSphere(const Vector3& center, float radius, QueryFilter filter,
                                 std::vector<Ref<Collider>>* out, bool* any) {
    if (out) out->clear();
    if (any) *any = false;
    if (!(radius >= 0) || !std::isfinite(radius) || !Finite(center)) return;
    std::vector<std::pair<uint64_t, int>> found;
    auto visit = [&](const btBroadphaseProxy& proxy) {
        ForSlots(proxy, [&](int i) {
            const Slot& s = slots_[i];
            if (Eligible(s, filter) && phys::OverlapsSphere(s.shape, center, radius))
                found.emplace_back(s.order, i);
        });
    };
    BoxWalk<decltype(visit)> walk(visit);
    const Vector3 r(radius, radius, radius);
    if (broadphase_) broadphase_->aabbTest(B(center - r), B(center + r), walk);
    for (int i : pending_) {
        const Slot& s = slots_[i];
        if (s.pending && Eligible(s, filter) &&
            phys::OverlapsSphere(ShapeNow(*s.collider), center, radius))
            found.emplace_back(s.order, i);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    if (any) *any = !found.empty();
    if (!out) return;
    out->reserve(found.size());
    for (const auto& f : found) out->push_back(slots_[f.second].collider);
}

}  // namespace runtime

// ---- the components -----------------------------------------------------------------------

namespace host {

using runtime::PhysicsWorld;

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (isKinematic || !runtime::Finite(force)) return;
    const float m = std::max(mass, 1e-7f);
    switch (mode) {
        case ForceMode::Force:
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

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (isKinematic || !runtime::Finite(torque)) return;
    switch (mode) {
        case ForceMode::Force:
            torque_ += torque;
            break;
        case ForceMode::Acceleration:
            angularVelocity += torque * float(runtime::World::kFixedStep);
            break;
        case ForceMode::Impulse:
            if (PhysicsWorld* p = PhysicsWorld::Current()) p->AngularImpulse(*this, torque);
            break;
        case ForceMode::VelocityChange:
            angularVelocity += torque;
            break;
    }
    sleeping_ = false;
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    if (isKinematic || !runtime::Finite(force) || !runtime::Finite(position)) return;
    AddForce(force, mode);
    AddTorque(Vector3::Cross(position - worldCenterOfMass(), force), mode);
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (PhysicsWorld* p = PhysicsWorld::Current()) return p->CenterOfMass(*this);
    return transform().position() + transform().rotation() * centerOfMass;
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& point) const {
    return velocity + Vector3::Cross(angularVelocity, point - worldCenterOfMass());
}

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

Bounds Collider::bounds() const {
    const runtime::phys::Aabb box = runtime::ShapeNow(*this).Bounds();
    return Bounds::MinMax(box.lo, box.hi);
}

Ref<Rigidbody> Collider::attachedRigidbody() const {
    for (GameObject* g = &gameObject(); g; g = g->parent()) {
        for (const auto& comp : g->components()) {
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (rb && !rb->destroyed() && rb->enabled()) return Ref<Rigidbody>(rb);
        }
    }
    return nullptr;
}

std::vector<std::pair<std::string, std::string>> Collider::Needs() const {
    using runtime::phys::kMostCoordinate;
    std::vector<std::pair<std::string, std::string>> out;
    const runtime::phys::Shape s = runtime::ShapeNow(*this);
    if (runtime::phys::InRange(s)) return out;
    const std::string range = std::to_string(int(kMostCoordinate)) + " m";
    if (!runtime::phys::SizeInRange(s)) {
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
    return runtime::phys::ClosestPoint(runtime::ShapeNow(*this), p);
}

void Collider::OnEnabled() {
    if (PhysicsWorld* p = PhysicsWorld::Current()) p->ColliderEnabled(*this);
}
void Collider::OnDisabled() {
    if (PhysicsWorld* p = PhysicsWorld::Current()) p->ColliderDisabled(*this);
}

void Joint::OnEnabled() {
    if (PhysicsWorld* p = PhysicsWorld::Current()) p->JointEnabled(*this);
}
void Joint::OnDisabled() {
    if (PhysicsWorld* p = PhysicsWorld::Current()) p->JointDisabled(*this);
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

VYK_REGISTER_AS(Collider, host::Collider, "Collider") {
    using C = host::Collider;
    type.field("isTrigger", &C::isTrigger)
        .field("center", &C::center)
        .field("friction", &C::friction)
        .field("bounciness", &C::bounciness);
}

VYK_REGISTER_AS(BoxCollider, host::BoxCollider, "BoxCollider") {
    using C = host::BoxCollider;
    type.needs(&C::Needs)
        .field("isTrigger", &C::isTrigger)
        .field("center", &C::center)
        .field("friction", &C::friction)
        .field("bounciness", &C::bounciness)
        .field("size", &C::size);
}

VYK_REGISTER_AS(SphereCollider, host::SphereCollider, "SphereCollider") {
    using C = host::SphereCollider;
    type.needs(&C::Needs)
        .field("isTrigger", &C::isTrigger)
        .field("center", &C::center)
        .field("friction", &C::friction)
        .field("bounciness", &C::bounciness)
        .field("radius", &C::radius);
}

VYK_REGISTER_AS(CapsuleCollider, host::CapsuleCollider, "CapsuleCollider") {
    using C = host::CapsuleCollider;
    type.needs(&C::Needs)
        .field("isTrigger", &C::isTrigger)
        .field("center", &C::center)
        .field("friction", &C::friction)
        .field("bounciness", &C::bounciness)
        .field("radius", &C::radius)
        .field("height", &C::height)
        .field("direction", &C::direction);
}

VYK_REGISTER_AS(Joint, host::Joint, "Joint") {
    using J = host::Joint;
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

VYK_REGISTER_AS(FixedJoint, host::FixedJoint, "FixedJoint") {
    using J = host::FixedJoint;
    type.field("connectedBody", &J::connectedBody)
        .field("anchor", &J::anchor)
        .field("axis", &J::axis)
        .field("enableCollision", &J::enableCollision);
}
