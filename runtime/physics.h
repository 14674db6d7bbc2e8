#pragma once
// The physics of a World: its colliders and bodies, the fixed step, and the queries.
#include <cstdint>
#include <vector>

#include "host/physics.h"
#include "runtime/physics_geometry.h"
#include "runtime/physics_tree.h"
#include "runtime/world.h"

namespace host::detail {
struct PhysicsAccess {
    static int& slot(Collider& c) { return c.slot_; }
    static int shapeKind(const Collider& c) { return c.shapeKind(); }
    static int& index(Rigidbody& r) { return r.index_; }
    static Vector3& force(Rigidbody& r) { return r.force_; }
    static Vector3& moveTo(Rigidbody& r) { return r.moveTo_; }
    static Quaternion& rotateTo(Rigidbody& r) { return r.rotateTo_; }
    static bool& hasMoveTo(Rigidbody& r) { return r.hasMoveTo_; }
    static bool& hasRotateTo(Rigidbody& r) { return r.hasRotateTo_; }
    static bool& sleeping(Rigidbody& r) { return r.sleeping_; }
    static Vector3& stepVelocity(Rigidbody& r) { return r.stepVelocity_; }
};
}  // namespace host::detail

namespace runtime {

class PhysicsWorld final : public Subsystem {
  public:
    // How close two solid shapes count as touching, so that a body resting on a floor keeps its
    // contact from step to step.
    static constexpr float kContactOffset = 0.01f;
    // How far a collider may move before the broadphase hears of it.
    static constexpr float kLooseMargin = 0.1f;

    // The physics of the current World, or null.
    static PhysicsWorld* Current();

    void FixedStep(World& world) override;

    void ColliderEnabled(host::Collider& c);
    void ColliderDisabled(host::Collider& c);
    void BodyEnabled(host::Rigidbody& r);
    void BodyDisabled(host::Rigidbody& r);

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

    // For tests and measurements.
    struct Stats {
        int colliders = 0;  // taking part
        int bodies = 0;
        int candidatePairs = 0;  // broadphase pairs at the last step
        int contacts = 0;        // touching pairs at the last step
        int treeHeight = 0;
    };
    Stats stats() const;

  private:
    struct Slot {
        host::Ref<host::Collider> collider;  // empty: a free slot
        uint64_t order = 0;
        bool active = false;   // enabled on an active object
        bool pending = false;  // enabled since the last step, not in the tree yet
        bool trigger = false;
        int layer = 0;
        int proxy = -1;  // tree leaf
        int bodyIndex = -1;
        phys::Shape shape;
        phys::Aabb box;
        host::Ref<host::Rigidbody> body;
        uint64_t chainKey = 0;
        uint32_t bodyVersion = 0;
    };
    struct Body {
        host::Ref<host::Rigidbody> rb;
        uint64_t order = 0;
        bool active = false;
        bool dynamic = false;  // moved by the step this time: not kinematic, awake
        bool moved = false;
        host::Vector3 delta;  // pushed by contacts this step
        float invMass = 0;
        int firstCollider = 0, colliderCount = 0;  // in bodyColliders_
    };
    struct Pair {
        int a, b;  // slots, a of the lower creation order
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

    void CompactBodies();
    host::Rigidbody* FindBody(host::Collider& c) const;
    phys::Shape LiveShape(host::Collider& c) const;
    void RefreshShape(int slot);
    void UpdateProxy(int slot);
    void Integrate(Body& b, float dt);
    float Sweep(Body& b, const host::Vector3& move, host::Vector3& normal);
    void FindPairs();
    void Resolve();
    void ApplyPushes();
    void FindContacts();
    void Dispatch(World& world);
    void CallSide(World& world, EventKind kind, const Contact& c, bool sideA);
    bool Eligible(const Slot& s, const QueryFilter& f) const;

    std::vector<Slot> slots_;
    std::vector<int> free_;
    std::vector<int> pending_;
    std::vector<Body> bodies_;
    bool bodiesDirty_ = false;
    uint32_t bodyVersion_ = 1;
    phys::AabbTree tree_;
    uint32_t ignore_[32] = {};

    // Scratch of the step, kept to spare allocations.
    std::vector<int> leaving_;
    std::vector<int> bodySlots_;  // colliders on bodies, taking part
    std::vector<int> bodyColliders_;
    std::vector<Pair> pairs_;
    std::vector<Contact> contacts_, previous_;
    std::vector<Event> events_;
    std::vector<host::Component*> receivers_;
    std::vector<int> enters_;
    bool dispatching_ = false;
};

}  // namespace runtime
