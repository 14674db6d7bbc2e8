#pragma once
// The physics of a World on Bullet: its colliders, bodies and joints, the fixed step, the contact
// reports and the queries.
//
// Every collider is a Bullet shape. The solid colliders of one Rigidbody make one compound shape
// of one Bullet rigid body (its frame at the centre of mass); a static collider, and every
// trigger, is a Bullet collision object of its own. Pairs are admitted by the layer matrix and
// only where a body takes part. Queries find their candidates in Bullet's broadphase and test
// the exact shapes (runtime/physics/geometry.h).
#include <cstdint>
#include <memory>
#include <vector>

#include "host/physics.h"
#include "runtime/physics/geometry.h"
#include "runtime/world.h"

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btOverlapFilterCallback;
class btRigidBody;
class btTypedConstraint;
struct btBroadphaseProxy;

namespace host::detail {
struct PhysicsAccess {
    static int& slot(Collider& c) { return c.slot_; }
    // The settings' storage, for the scene files' fields (their setters for everything else).
    static constexpr auto triggerField() { return &Collider::isTrigger_; }
    static constexpr auto frictionField() { return &Collider::friction_; }
    static constexpr auto bouncinessField() { return &Collider::bounciness_; }
    static constexpr auto centerField() { return &Collider::center_; }
    static constexpr auto sizeField() { return &BoxCollider::size_; }
    static constexpr auto sphereRadiusField() { return &SphereCollider::radius_; }
    static constexpr auto capsuleRadiusField() { return &CapsuleCollider::radius_; }
    static constexpr auto heightField() { return &CapsuleCollider::height_; }
    static constexpr auto directionField() { return &CapsuleCollider::direction_; }
    static int shapeKind(const Collider& c) { return c.shapeKind(); }
    static int& index(Rigidbody& r) { return r.index_; }
    static Vector3& force(Rigidbody& r) { return r.force_; }
    static Vector3& torque(Rigidbody& r) { return r.torque_; }
    static Vector3& moveTo(Rigidbody& r) { return r.moveTo_; }
    static Quaternion& rotateTo(Rigidbody& r) { return r.rotateTo_; }
    static bool& hasMoveTo(Rigidbody& r) { return r.hasMoveTo_; }
    static bool& hasRotateTo(Rigidbody& r) { return r.hasRotateTo_; }
    static bool& sleeping(Rigidbody& r) { return r.sleeping_; }
    static Vector3& stepVelocity(Rigidbody& r) { return r.stepVelocity_; }
    static int& index(Joint& j) { return j.index_; }
    static int jointKind(const Joint& j) { return j.jointKind(); }
};
}  // namespace host::detail

namespace runtime {

class PhysicsWorld final : public Subsystem {
  public:
    // How close two solid shapes count as touching, so that a body resting on a floor keeps its
    // contact from step to step.
    static constexpr float kContactOffset = 0.01f;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The physics of the current World, or null.
    static PhysicsWorld* Current();

    void FixedStep(World& world) override;

    void ColliderEnabled(host::Collider& c);
    void ColliderDisabled(host::Collider& c);
    // A setting of the collider changed (its setters tell): it is looked at again at the next step.
    void ColliderChanged(host::Collider& c);
    void BodyEnabled(host::Rigidbody& r);
    void BodyDisabled(host::Rigidbody& r);
    void JointEnabled(host::Joint& j);
    void JointDisabled(host::Joint& j);

    struct QueryFilter {
        host::LayerMask mask;
        bool triggers;
    };
    // The nearest hit of a ray (inflate 0) or a sphere cast (inflate = its radius).
    bool Cast(const host::Vector3& origin, const host::Vector3& dir, float maxDistance,
              float inflate, QueryFilter filter, host::RaycastHit& hit);
    void CastAll(const host::Vector3& origin, const host::Vector3& dir, float maxDistance,
                 QueryFilter filter, std::vector<host::RaycastHit>& out);
    void OverlapSphere(const host::Vector3& center, float radius, QueryFilter filter,
                       std::vector<host::Ref<host::Collider>>* out, bool* any);
    void SyncTransforms();

    host::Vector3 gravity{0.0f, -9.81f, 0.0f};
    void IgnoreLayers(int a, int b, bool ignore);
    bool Ignored(int a, int b) const {
        return a >= 0 && a < 32 && b >= 0 && b < 32 && ((ignore_[a] >> b) & 1u) != 0;
    }

    // A turn of the body's velocity by an angular impulse (world), through its inertia.
    void AngularImpulse(host::Rigidbody& r, const host::Vector3& impulse);
    host::Vector3 CenterOfMass(const host::Rigidbody& r) const;

    // For tests and measurements.
    struct Stats {
        int colliders = 0;  // taking part
        int bodies = 0;
        int sleeping = 0;
        int joints = 0;
        int candidatePairs = 0;  // broadphase pairs at the last step
        int contacts = 0;        // touching pairs at the last step
        int treeHeight = 0;      // of the broadphase's tree of static shapes
    };
    Stats stats() const;
    // Bullet itself, for side-by-side measurements.
    btDiscreteDynamicsWorld& bullet() {
        MakeBulletIfNone();
        return *dynamics_;
    }

    // Bullet's pair filter and material callback reach these.
    bool Admits(const btCollisionObject& a, const btCollisionObject& b) const;
    const host::Collider* ColliderOf(const btCollisionObject& o, int childIndex) const;

  private:
    struct Body;

  public:
    // The settings a collider was last built from, kept to check that every change of them
    // reached the physics through the collider's setters (see Misplaced).
    struct Placed {
        host::Vector3 center, size;
        float radius = 0, height = 0, friction = 0, bounciness = 0;
        int dir = 0;
        bool trigger = false;
        bool operator==(const Placed&) const = default;
    };
    // The colliders whose Bullet placement differs from where their objects are now, or whose
    // settings differ from those they were built from, found by the full walk of every
    // collider's chain of parents and settings (what the step did before it kept lists of what
    // changed). For tests and checks: empty when the lists missed nothing.
    std::vector<const host::Collider*> Misplaced() const;

  private:
    struct Slot {
        // What the step looks at for every collider, first, together.
        host::Ref<host::Collider> collider;  // empty: a free slot
        bool active = false;                 // enabled on an active object
        bool pending = false;                // enabled since the last step, not in Bullet yet
        bool trigger = false;
        int layer = 0;
        uint32_t bodyVersion = 0;
        Body* owner = nullptr;  // the record of `body` (solid colliders are its compound's)
        std::unique_ptr<btCollisionObject> object;  // a standalone Bullet object: statics, triggers
        uint64_t order = 0;
        int child = -1;  // in the owner's compound
        uint64_t chainKey = 0;
        host::Ref<host::Rigidbody> body;
        std::unique_ptr<btCollisionShape> btShape;
        phys::Shape shape;     // in the world, as the queries see it
        phys::Shape local;     // on a body: in its object's frame (scaled)
        phys::Shape built;     // what btShape and object were made from
        bool refused = false;  // outside the physical range: not in Bullet (logged once)
    };
    // How the step last placed a collider, kept by slot. The step visits only the colliders
    // listed since (made, switched on or off, moved through their objects, their settings
    // changed, their bodies come or gone) and those on bodies that moved at the last step; it
    // passes over every other.
    // Standalone: a static of its own; OnBody: a solid collider of a body's compound; Carried: a
    // trigger of its own that a body carries; No: looked at again at every step until placed.
    enum class Watched : uint8_t { No, Standalone, OnBody, Carried };
    struct Watch {
        const host::Collider* collider = nullptr;
        Watched mode = Watched::No;
        uint8_t kind = 0;     // box, sphere, capsule
        bool listed = false;  // on the list of colliders the next look visits
        Placed placed;
    };
    struct Body {
        host::Ref<host::Rigidbody> rb;
        uint64_t order = 0;
        bool active = false;
        bool dirty = true;  // its compound or its mass needs building
        bool kinematic = false;
        bool still = false;    // asleep (or kinematic and not moved) through the last step
        bool moved = false;    // kinematic, and told to move at this step
        bool touched = false;  // a collider of it visited by this look at the transforms
        bool single = false;   // its one collider is its Bullet shape, without a compound
        int index = -1;
        uint32_t layers = 0;                  // of its solid colliders
        uint32_t touches = 0;                 // layers that one of them collides with
        std::vector<int> children, previous;  // solid colliders, in creation order
        std::vector<std::unique_ptr<btCollisionShape>> shapes;
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> body;
        host::Vector3 com;  // centre of mass in the object's frame (scaled)
        float builtMass = 0;
        host::Vector3 builtInertia;
        // Where the step left the object, to notice a script moving it.
        host::Vector3 placedAt;
        host::Quaternion placedRot;
    };
    struct JointRec {
        host::Ref<host::Joint> joint;
        uint64_t order = 0;
        bool active = false;
        std::unique_ptr<btTypedConstraint> constraint;
        const Body* a = nullptr;
        const Body* b = nullptr;
        const btRigidBody* builtA = nullptr;
        const btRigidBody* builtB = nullptr;
    };
    struct Contact {
        uint64_t orderA, orderB;
        bool trigger;
        int a, b;
        host::Vector3 point, normal;  // normal from b towards a
        host::Vector3 relative;       // b's velocity minus a's
    };
    enum class EventKind : uint8_t { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };
    struct Event {
        EventKind kind;
        const Contact* contact;
    };

    void MakeBullet();
    void ResetIfEmpty();
    void CompactBodies();
    Body* FindBody(host::Collider& c) const;
    void RefreshShape(int slot);
    bool Passed(int slot) const;
    void TakeMoved();
    void Watching(int slot);
    // The collider is looked at by the next look at the transforms.
    void Unwatch(int slot);
    void UnwatchTree(host::GameObject& top);
    void UnwatchAll();
    void MakeBulletIfNone();
    // A collider outside the physical range leaves Bullet until it is back inside it.
    void Refuse(int slot, Body* wasChildOf);
    void PlaceStandalone(int slot);
    void WakeAround(const btCollisionObject& moved);
    void AddStandalone(int slot);
    void RemoveStandalone(int slot);
    void RemoveBody(Body& b);
    void BuildBody(Body& b);
    void PushBody(Body& b, float dt);
    void PullBody(Body& b);
    void RemoveJoint(JointRec& j);
    void UpdateJoints();
    void FindContacts();
    void Dispatch(World& world);
    void CallSide(World& world, EventKind kind, const Contact& c, bool sideA);
    bool Eligible(const Slot& s, const QueryFilter& f) const;
    int SlotOf(const btCollisionObject& o, int childIndex) const;
    template <class Fn>
    void ForSlots(const btBroadphaseProxy& proxy, Fn&& fn) const;

    std::unique_ptr<btCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btConstraintSolver> solver_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    bool used_ = false;  // Bullet has held something since it was made
    // Bullet was told of a change since the last step: something added, removed or put
    // somewhere new. Without one, and with every body asleep, the step is skipped.
    bool changed_ = true;
    uint64_t seen_ = 0;  // the change stamp of the last look at the transforms
    int steps_ = 0;

    std::vector<Slot> slots_;
    std::vector<Watch> watch_;  // by slot
    std::vector<int> listed_;   // the slots the next look visits (see Watch::listed)
    std::vector<int> free_;
    std::vector<int> pending_;
    std::vector<std::unique_ptr<Body>> bodies_;
    bool bodiesDirty_ = false;
    uint32_t bodyVersion_ = 1;
    std::vector<JointRec> joints_;
    bool jointsDirty_ = false;
    uint32_t ignore_[32] = {};
    bool refilter_ = false;  // the layer matrix changed: pairs are found again
    int added_ = 0;          // standalone shapes added in this step
    int balanceIn_ = 0;      // steps until it is

    // The colliders on bodies, taking part, in slot order: kept from look to look.
    std::vector<int> carried_;
    // Scratch of the step, kept to spare allocations.
    std::vector<int> leaving_;
    std::vector<int> visit_, kept_, fresh_;
    bool stepping_ = false;
    std::vector<Contact> contacts_, previous_;
    std::vector<Event> events_;
    std::vector<host::Component*> receivers_;
    std::vector<int> enters_;
    bool dispatching_ = false;
};

}  // namespace runtime
