// The ragdoll's bodies for the low-poly characters: a capsule body per limb, joined by cone-twist
// joints, present only while the ragdoll is on.
#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "host/character.h"
#include "host/registry.h"
#include "host/render.h"

namespace host {

namespace {

// The corners of a unit shape's bounds, before its object's transform.
Vector3 ShapeHalfSize(Shape s) {
    // Half sizes: cylinders and capsules are 2 tall and 1 wide, planes 10 by 10 and flat.
    switch (s) {
        case Shape::Cylinder:
        case Shape::Capsule:
            return {0.5f, 1, 0.5f};
        case Shape::Plane:
            return {5, 0, 5};
        default:
            return {0.5f, 0.5f, 0.5f};
    }
}

// Grows lo..hi (in the limb's space) by the shapes at and under `g`, leaving out the subtrees of
// the other limbs, which have bodies of their own.
void AddShapes(const Transform& limb, GameObject& g, const std::vector<GameObject*>& others,
               Vector3& lo, Vector3& hi, bool& any) {
    if (auto r = g.GetComponent<ShapeRenderer>()) {
        const Vector3 h = ShapeHalfSize(r->shape);
        for (int k = 0; k < 8; ++k) {
            // The bits of k pick the signs, so k = 5 is +x, -y, +z and the eight values cover all
            // corners.
            const Vector3 corner((k & 1) ? h.x : -h.x, (k & 2) ? h.y : -h.y, (k & 4) ? h.z : -h.z);
            // Going through world space brings in the scale and rotation of the objects between
            // the shape and the limb.
            const Vector3 p = limb.InverseTransformPoint(g.transform().TransformPoint(corner));
            // The first corner replaces lo and hi, which the caller leaves without meaningful
            // values.
            lo = any ? Vector3::Min(lo, p) : p;
            hi = any ? Vector3::Max(hi, p) : p;
            any = true;
        }
    }
    for (const auto& c : g.children()) {
        if (!c.alive() || std::find(others.begin(), others.end(), c.get()) != others.end())
            continue;
        AddShapes(limb, *c, others, lo, hi, any);
    }
}

// Switches a character between its standing collider and a set of jointed limb bodies. Start
// records where each limb hangs, detaches it and adds physics; Stop removes the physics and puts
// the limbs back. While the ragdoll is on, limbs_ and bodies_ run in parallel by index, and the
// saved parents are the only record of the hierarchy. The owner is held by Ref and checked before
// use, as this object is shared with the Ragdoll.
class LimbBodies final : public RagdollBodies {
  public:
    explicit LimbBodies(RagdollLimbs& owner) : owner_(&owner) {}

    void SetSimulated(bool on, const DamageRecord& damage) override {
        // Repeating a state does nothing. A second Start would otherwise record limbs that are
        // already detached and lose their real parents.
        if (on == simulated_ || !owner_.alive()) return;
        if (on)
            Start(damage);
        else
            Stop();
    }

    bool AtRest() const override {
        // A body counts as resting when asleep or no faster than 0.2. Bodies that are gone are
        // skipped, and an empty list is at rest.
        for (const auto& b : bodies_)
            if (b.alive() && !b->IsSleeping() && b->velocity.magnitude() > 0.2f) return false;
        return true;
    }

    bool simulated() const { return simulated_; }
    const std::vector<Ref<Rigidbody>>& bodies() const { return bodies_; }

    // The character goes: the limbs lying apart from it go with it.
    void Discard() {
        // Detached limbs are no longer under the character, so its destruction would not take them
        // along. After Stop the list is empty and nothing is destroyed here.
        for (auto& l : limbs_)
            if (l.object.alive()) GameObject::Destroy(l.object);
        limbs_.clear();
        bodies_.clear();
        simulated_ = false;
    }

  private:
    // What Stop needs to put a limb back: its parent and its local pose from before it was
    // detached.
    struct Limb {
        Ref<GameObject> object;
        Ref<GameObject> parent;
        Vector3 localPosition;
        Quaternion localRotation;
    };

    void Start(const DamageRecord& damage) {
        RagdollLimbs& o = *owner_;
        GameObject& root = o.gameObject();
        limbs_.clear();
        bodies_.clear();
        for (const auto& path : o.limbs) {
            Transform* t = root.transform().Find(path);
            // Paths that find nothing are skipped, so index 0 is the first limb found. It becomes
            // the root that the others fall back to.
            if (!t) continue;
            GameObject& g = t->gameObject();
            // All limbs are recorded before the first is detached, while parents and local poses
            // still describe the character.
            limbs_.push_back({Ref<GameObject>(&g),
                              g.parent() ? Ref<GameObject>(g.parent()) : Ref<GameObject>(),
                              t->localPosition(), t->localRotation()});
        }
        // Without limbs the standing collider and body stay as they are, and simulated_ stays
        // false.
        if (limbs_.empty()) return;
        // The standing capsule steps aside for the limbs.
        if (auto c = root.GetComponent<CapsuleCollider>()) {
            standing_ = c;
            // Remembered so that Stop does not switch on a collider that was off before the fall.
            standingWasOn_ = c->enabled();
            c->setEnabled(false);
        }
        if (auto b = root.GetComponent<Rigidbody>()) {
            standingBody_ = b;
            bodyWasOn_ = b->enabled();
            b->setEnabled(false);
        }
        // The mass is split evenly: 70 over 10 limbs gives 7.
        const float mass = o.mass / float(limbs_.size());
        // Every limb a body of its own, free of the hierarchy while it falls.
        for (auto& l : limbs_) l.object->transform().SetParent(nullptr, true);
        // A limb that carries shapes gets a capsule round them along their longest side; one
        // without gets the default capsule up from its pivot.
        std::vector<GameObject*> objects;
        objects.reserve(limbs_.size());
        for (auto& l : limbs_) objects.push_back(l.object.get());
        std::vector<std::pair<Vector3, Vector3>> fits(limbs_.size());
        std::vector<bool> fitted(limbs_.size(), false);
        for (size_t i = 0; i < limbs_.size(); ++i) {
            bool any = false;
            Vector3 lo, hi;
            AddShapes(limbs_[i].object->transform(), *limbs_[i].object, objects, lo, hi, any);
            if (any) fits[i] = {lo, hi}, fitted[i] = true;
        }
        for (size_t i = 0; i < limbs_.size(); ++i) {
            auto& l = limbs_[i];
            auto capsule = l.object->AddComponent<CapsuleCollider>();
            capsule->setRadius(o.limbRadius);
            capsule->setHeight(std::max(o.limbLength, o.limbRadius * 2));
            // Half the length up puts the capsule's lower end at the pivot.
            capsule->setCenter(Vector3(0, o.limbLength * 0.5f, 0));
            if (fitted[i]) {
                const Vector3 size = fits[i].second - fits[i].first;
                // Starts at y, which therefore wins ties. A size of (0.2, 0.5, 0.3) stays on y,
                // with radius 0.15 from the wider of the other two sides and height 0.5.
                int axis = 1;
                if (size.x > size[axis]) axis = 0;
                if (size.z > size[axis]) axis = 2;
                float across = 0;
                for (int k = 0; k < 3; ++k)
                    if (k != axis) across = std::max(across, size[k]);
                capsule->setDirection(axis);
                // The floor gives very thin or flat shapes some thickness.
                capsule->setRadius(std::max(across * 0.5f, 0.02f));
                // A capsule cannot be shorter than its two round ends.
                capsule->setHeight(std::max(size[axis], capsule->radius() * 2));
                capsule->setCenter((fits[i].first + fits[i].second) * 0.5f);
            }
            auto body = l.object->AddComponent<Rigidbody>();
            body->mass = mass;
            body->angularDrag = 0.05f;
            // One body per limb in the same order; the joints and the push below index both lists
            // alike.
            bodies_.push_back(body);
        }
        // Runs after the loop above so that the body to connect to exists, whatever the order of
        // the limbs. The first limb gets no joint of its own.
        for (size_t i = 1; i < limbs_.size(); ++i) {
            // Joined to the nearest limb above it, else to the hips.
            size_t to = 0;
            // Starts from the saved parent, since the limb itself is detached by now. Objects in
            // between that are not limbs are passed over, so a forearm under a helper object still
            // joins the upper arm.
            for (GameObject* p = limbs_[i].parent.get(); p; p = p->parent()) {
                auto it = std::find_if(limbs_.begin(), limbs_.end(),
                                       [p](const Limb& l) { return l.object.get() == p; });
                if (it != limbs_.end()) {
                    to = size_t(it - limbs_.begin());
                    break;
                }
            }
            auto joint = limbs_[i].object->AddComponent<ConeTwistJoint>();
            joint->connectedBody = bodies_[to];
            joint->axis = Vector3::up();
            joint->swingLimit = 50;
            joint->twistLimit = 25;
        }
        // The hit throws the limb nearest to it.
        size_t nearest = 0;
        float best = std::numeric_limits<float>::max();
        for (size_t i = 0; i < limbs_.size(); ++i) {
            // Measured to the limb's pivot, in squared distance, which ranks the same without a
            // root.
            const float d =
                (limbs_[i].object->transform().position() - damage.hitPosition).sqrMagnitude();
            if (d < best) best = d, nearest = i;
        }
        // Without a sender the push runs from the character's origin to the hit; with one it runs
        // from the sender to the hit.
        Vector3 push = damage.hitPosition - root.transform().position();
        if (const Transform* s = damage.senderTransform())
            push = damage.hitPosition - s->position();
        // A downward push is flattened so that it does not drive the limb into the ground.
        push.y = std::max(push.y, 0.0f);
        if (push.sqrMagnitude() > 1e-6f && o.hitImpulse > 0)
            bodies_[nearest]->AddForce(push.normalized() * (o.hitImpulse * mass),
                                       ForceMode::Impulse);
        simulated_ = true;
    }

    void Stop() {
        for (auto& l : limbs_) {
            if (!l.object.alive()) continue;
            GameObject& g = *l.object;
            // Joints go first, because they refer to the bodies removed next. Parts are disabled
            // before Destroy so that they stop acting now, whenever the removal takes effect.
            for (auto j : g.GetComponents<Joint>()) {
                j->setEnabled(false);
                GameObject::Destroy(Ref<Component>(j.get()));
            }
            if (auto b = g.GetComponent<Rigidbody>()) {
                b->setEnabled(false);
                GameObject::Destroy(Ref<Component>(b.get()));
            }
            if (auto c = g.GetComponent<CapsuleCollider>()) {
                c->setEnabled(false);
                GameObject::Destroy(Ref<Component>(c.get()));
            }
        }
        // Back into the hierarchy in the order they left it, with their poses.
        for (auto& l : limbs_) {
            if (!l.object.alive()) continue;
            // A limb whose parent is gone becomes a root object, with its old local pose as its
            // pose in the world.
            Transform* parent = l.parent.alive() ? &l.parent->transform() : nullptr;
            l.object->transform().SetParent(parent, false);
            l.object->transform().setLocalPosition(l.localPosition);
            l.object->transform().setLocalRotation(l.localRotation);
        }
        // The standing parts return after the limb bodies are disabled, so the two sets do not
        // push against each other.
        if (standing_.alive()) standing_->setEnabled(standingWasOn_);
        if (standingBody_.alive()) standingBody_->setEnabled(bodyWasOn_);
        standing_ = nullptr;
        standingBody_ = nullptr;
        limbs_.clear();
        bodies_.clear();
        simulated_ = false;
    }

    Ref<RagdollLimbs> owner_;
    std::vector<Limb> limbs_;
    std::vector<Ref<Rigidbody>> bodies_;
    Ref<CapsuleCollider> standing_;
    Ref<Rigidbody> standingBody_;
    bool standingWasOn_ = false, bodyWasOn_ = false;
    bool simulated_ = false;
};

}  // namespace

// A Ragdoll already on the object gets the bodies here; OnStart hands them over again for one
// added later.
void RagdollLimbs::OnCreated() {
    bodies_ = std::make_shared<LimbBodies>(*this);
    if (auto ragdoll = GetComponent<Ragdoll>()) ragdoll->SetBodies(bodies_);
}

void RagdollLimbs::OnStart() {
    // A Ragdoll added after this component.
    if (auto ragdoll = GetComponent<Ragdoll>()) ragdoll->SetBodies(bodies_);
}

void RagdollLimbs::OnDestroyed() {
    // The cast holds because OnCreated stores a LimbBodies, and the other assignment is null.
    if (bodies_) static_cast<LimbBodies&>(*bodies_).Discard();
}

void RagdollLimbs::OnReleased() {
    // The Ragdoll lets go first, so it does not keep using bodies whose owner has been released.
    if (auto ragdoll = GetComponent<Ragdoll>()) ragdoll->SetBodies(nullptr);
    bodies_ = nullptr;
}

bool RagdollLimbs::simulated() const {
    return bodies_ && static_cast<const LimbBodies&>(*bodies_).simulated();
}

const std::vector<Ref<Rigidbody>>& RagdollLimbs::bodies() const {
    // Returning a reference needs an object that outlives the call, hence one shared empty list
    // for when there are no bodies.
    static const std::vector<Ref<Rigidbody>> none;
    return bodies_ ? static_cast<const LimbBodies&>(*bodies_).bodies() : none;
}

}  // namespace host

VYK_REGISTER_AS(RagdollLimbs, host::RagdollLimbs, "RagdollLimbs") {
    using R = host::RagdollLimbs;
    type.field("limbs", &R::limbs)
        .field("limbRadius", &R::limbRadius)
        .field("limbLength", &R::limbLength)
        .field("mass", &R::mass)
        .field("hitImpulse", &R::hitImpulse);
}
