#pragma once
// Rigid bodies, colliders, joints, contacts and physics queries.
//
// A Collider gives its object a solid shape (or a trigger volume) that follows the object's
// world position, rotation and lossy scale and belongs to the object's layer. A Rigidbody on the
// object, or on a parent, moves it as one rigid body with all the solid colliders below it:
// gravity, drag, forces and torques, friction and bounce at contacts, joints to other bodies.
// Every fixed step (0.02 s) the physics:
//   1. applies gravity, the forces of the step and drag to the velocities of the awake
//      non-kinematic bodies, and moves the kinematic ones where they were told,
//   2. solves the contacts and joints and moves the bodies (fast bodies sweep their path, so they
//      do not pass through thin walls); bodies at rest for a while fall asleep,
//   3. finds which colliders touch, and reports each change once, after the fixed-step handlers:
//      OnTriggerEnter/Exit(Collider&) when a trigger and another collider start or stop
//      overlapping, OnCollisionEnter/Exit(const Collision&) when two solid colliders start or stop
//      touching. A pair reports only when at least one of the two has a Rigidbody (a kinematic one
//      counts). Both sides are told: every enabled component of the collider's object, and of its
//      rigidbody's object when that is another one, in the creation order of the colliders.
// Disabled colliders, and colliders of inactive objects, take no part. A contact that ends
// because one collider was disabled, deactivated or destroyed is reported (at the next step) to
// the other side only. Moving an object by setting its transform is seen at the next step.
//
// Queries (Physics::Raycast...) see the colliders where the last fixed step left them, plus the
// colliders enabled since then where they are now; Physics::SyncTransforms() brings every
// collider up to its current transform at once.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/layers.h"
#include "host/math.h"
#include "host/object.h"
#include "host/ref.h"

namespace host {

class Rigidbody;

namespace detail {
struct PhysicsAccess;  // the runtime's way in
}

// An axis-aligned box in world space.
struct Bounds {
    Vector3 center;
    Vector3 extents;  // half the size

    constexpr Bounds() = default;
    constexpr Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}
    static constexpr Bounds MinMax(const Vector3& lo, const Vector3& hi) {
        return Bounds((lo + hi) * 0.5f, hi - lo);
    }

    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    constexpr Vector3 size() const { return extents * 2.0f; }
    // Boundaries included.
    constexpr bool Contains(const Vector3& p) const {
        const Vector3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z &&
               p.z <= hi.z;
    }
    constexpr bool Intersects(const Bounds& o) const {
        const Vector3 a = min(), b = max(), c = o.min(), d = o.max();
        return a.x <= d.x && c.x <= b.x && a.y <= d.y && c.y <= b.y && a.z <= d.z && c.z <= b.z;
    }
};

enum class ForceMode : uint8_t {
    Force,           // mass * distance / time^2, applied over the next step
    Acceleration,    // distance / time^2 over the next step, whatever the mass
    Impulse,         // mass * distance / time, changes the velocity now by impulse / mass
    VelocityChange,  // distance / time, changes the velocity now
};

// Moves its object (and the colliders on it and below it) by simple rigid-body motion.
class Rigidbody final : public Component {
  public:
    float mass = 1;
    // Where the body turns about, in its object's local space. Automatic: the middle of its solid
    // colliders, weighted by their volumes.
    Vector3 centerOfMass;
    bool automaticCenterOfMass = true;
    // Resistance to turning about the local axes through the centre of mass; zero: from the
    // shapes of the colliders and the mass.
    Vector3 inertiaTensor;
    float drag = 0;         // fraction of the velocity lost per second
    float angularDrag = 0;  // fraction of the angular velocity lost per second
    bool useGravity = true;
    // Contacts and torques never turn it (a walking character's capsule stays upright).
    bool freezeRotation = false;
    // Moved only by its transform or MovePosition; gravity, forces and contacts leave it be.
    bool isKinematic = false;
    Vector3 velocity;         // world units per second
    Vector3 angularVelocity;  // radians per second about each world axis

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // A world-space torque (Force: mass * distance^2 / time^2, over the next step).
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    // A force at a world point: the force, and the torque it makes about the centre of mass.
    void AddForceAtPosition(const Vector3& force, const Vector3& position,
                            ForceMode mode = ForceMode::Force);
    // The world velocity of a world point moving with the body.
    Vector3 GetPointVelocity(const Vector3& point) const;
    Vector3 worldCenterOfMass() const;
    // Moves the body to a world position (rotation) at the next step, pushing what is in its way
    // when kinematic.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);
    Vector3 position() const;
    Quaternion rotation() const;

    // A sleeping body stays where it is until it is woken: by WakeUp, a force, a velocity set,
    // MovePosition, or a moving body pushing into it.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const { return sleeping_; }

    void OnEnabled() override;
    void OnDisabled() override;

  private:
    friend struct detail::PhysicsAccess;
    Vector3 force_;   // acceleration to apply over the next step
    Vector3 torque_;  // torque to apply over the next step
    Vector3 moveTo_;
    Quaternion rotateTo_;
    Vector3 stepVelocity_;  // velocity before the contacts of the last step, for reports
    int index_ = -1;        // the physics' record of this body, while it takes part
    bool hasMoveTo_ = false;
    bool hasRotateTo_ = false;
    bool sleeping_ = false;
};

// A shape for contacts and queries. Abstract: add a BoxCollider, SphereCollider or
// CapsuleCollider.
class Collider : public Component {
  public:
    // A trigger reports overlaps and stops nothing.
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger) {
        isTrigger_ = trigger;
        Changed();
    }
    // How much it holds what slides on it, and how much it gives back of what hits it; two
    // touching colliders multiply theirs (0.5 on both: a crate sliding at 5 m/s stops in 5 m).
    float friction() const { return friction_; }
    void setFriction(float friction) {
        friction_ = friction;
        Changed();
    }
    float bounciness() const { return bounciness_; }
    void setBounciness(float bounciness) {
        bounciness_ = bounciness;
        Changed();
    }
    // The shape's centre in the object's local space.
    Vector3 center() const { return center_; }
    void setCenter(const Vector3& center) {
        center_ = center;
        Changed();
    }

    // The world-space box around the shape, as the object is placed now.
    Bounds bounds() const;
    // The Rigidbody that moves this collider: on its object or the nearest parent, or empty.
    Ref<Rigidbody> attachedRigidbody() const;
    // The point of the shape nearest to a world position; the position itself when inside.
    Vector3 ClosestPoint(const Vector3& position) const;
    // A shape that reaches beyond the physical range, as the object places it (see the physics:
    // such a collider takes no part). (field, what is wrong).
    std::vector<std::pair<std::string, std::string>> Needs() const;

    void OnEnabled() override;
    void OnDisabled() override;

  protected:
    Collider() = default;
    // A setting changed: the physics looks at this collider again at its next step (it passes
    // over the colliders whose settings and transforms stayed as they were).
    void Changed();

  private:
    friend struct detail::PhysicsAccess;
    virtual int shapeKind() const = 0;
    bool isTrigger_ = false;
    float friction_ = 0.5f;
    float bounciness_ = 0;
    Vector3 center_;
    int slot_ = -1;  // the physics' record of this collider, while it takes part
};

// A box of `size` (in local units) around `center`.
class BoxCollider final : public Collider {
  public:
    Vector3 size() const { return size_; }
    void setSize(const Vector3& size) {
        size_ = size;
        Changed();
    }

  private:
    friend struct detail::PhysicsAccess;
    int shapeKind() const override { return 0; }
    Vector3 size_ = Vector3::one();
};

// A sphere; its radius scales by the largest axis of the object's lossy scale.
class SphereCollider final : public Collider {
  public:
    float radius() const { return radius_; }
    void setRadius(float radius) {
        radius_ = radius;
        Changed();
    }

  private:
    friend struct detail::PhysicsAccess;
    int shapeKind() const override { return 1; }
    float radius_ = 0.5f;
};

// A cylinder with round ends along one local axis (0 = x, 1 = y, 2 = z); `height` includes the
// ends. The radius scales by the larger of the other two axes of the lossy scale.
class CapsuleCollider final : public Collider {
  public:
    float radius() const { return radius_; }
    void setRadius(float radius) {
        radius_ = radius;
        Changed();
    }
    float height() const { return height_; }
    void setHeight(float height) {
        height_ = height;
        Changed();
    }
    int direction() const { return direction_; }
    void setDirection(int direction) {
        direction_ = direction;
        Changed();
    }

  private:
    friend struct detail::PhysicsAccess;
    int shapeKind() const override { return 2; }
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

// Holds its object's Rigidbody to another one (or to the world, when `connectedBody` is empty) at
// `anchor` (in the object's local space). The joint takes the two where they are when it starts.
// Abstract: add a HingeJoint, ConeTwistJoint or FixedJoint.
class Joint : public Component {
  public:
    Ref<Rigidbody> connectedBody;
    Vector3 anchor;
    Vector3 axis = Vector3::right();  // local; the hinge's axis, the cone's middle
    // The two bodies' colliders do not touch each other.
    bool enableCollision = false;

    void OnEnabled() override;
    void OnDisabled() override;

  protected:
    Joint() = default;

  private:
    friend struct detail::PhysicsAccess;
    virtual int jointKind() const = 0;
    int index_ = -1;
};

// Turns about `axis` only, between two angles (degrees) when `useLimits`.
class HingeJoint final : public Joint {
  public:
    bool useLimits = false;
    float minAngle = -90;
    float maxAngle = 90;

  private:
    int jointKind() const override { return 0; }
};

// Swings within a cone about `axis` and twists about it, by at most these angles (degrees): a
// shoulder or a hip.
class ConeTwistJoint final : public Joint {
  public:
    float swingLimit = 45;
    float twistLimit = 20;

  private:
    int jointKind() const override { return 1; }
};

// Holds the two together as they are.
class FixedJoint final : public Joint {
  private:
    int jointKind() const override { return 2; }
};

// A contact between two solid colliders, as one side sees it.
struct Collision {
    Ref<Collider> collider;      // the other side's collider
    Ref<GameObject> gameObject;  // its object
    Ref<Rigidbody> rigidbody;    // its rigidbody, if it has one
    Vector3 point;               // where the two touch, in world space
    Vector3 normal;              // unit, from the other side towards this one
    // The other side's velocity minus this side's, as they met (at exit: as they parted).
    Vector3 relativeVelocity;
    Transform* transform() const { return gameObject ? &gameObject->transform() : nullptr; }
};

struct RaycastHit {
    Vector3 point;
    Vector3 normal;  // of the surface hit, unit
    float distance = 0;
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;
    Transform* transform() const { return collider ? &collider->transform() : nullptr; }
};

namespace Physics {

// Every layer but "Ignore Raycast": what casts test unless told otherwise.
constexpr LayerMask DefaultRaycastLayers = ~LayerMask::Layer(2);

// The nearest shape along a ray. Shapes that contain the origin are not hit (a cast from inside
// its own character's capsule finds what is around it). Triggers only with hitTriggers.
bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
             float maxDistance = Mathf::Infinity, LayerMask mask = DefaultRaycastLayers,
             bool hitTriggers = false);
bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
             LayerMask mask = DefaultRaycastLayers, bool hitTriggers = false);
// Every shape along the ray, nearest first (equal distances in collider creation order).
std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                   float maxDistance = Mathf::Infinity,
                                   LayerMask mask = DefaultRaycastLayers, bool hitTriggers = false);
// A sphere moved along a ray: the first shape it would touch. As with Raycast, shapes that the
// sphere overlaps where it starts are not hit. The hit point is on the shape's surface.
bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                float maxDistance = Mathf::Infinity, LayerMask mask = DefaultRaycastLayers,
                bool hitTriggers = false);
// The colliders that a sphere overlaps or touches, in creation order.
std::vector<Ref<Collider>> OverlapSphere(const Vector3& center, float radius,
                                         LayerMask mask = LayerMask::Everything(),
                                         bool hitTriggers = true);
bool CheckSphere(const Vector3& center, float radius, LayerMask mask = LayerMask::Everything(),
                 bool hitTriggers = true);

// (0, -9.81, 0) at the start of every run.
Vector3 gravity();
void setGravity(const Vector3& g);

// Colliders on these two layers neither touch nor report (queries still see both).
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);

// Brings every collider up to its object's current transform for the queries.
void SyncTransforms();

}  // namespace Physics

}  // namespace host
