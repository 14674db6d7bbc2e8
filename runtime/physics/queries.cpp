// Raycasts, sphere casts and overlaps: Bullet's broadphase finds the candidates, the exact
// shapes decide.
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

// How far a query reaches when it is told no limit.
constexpr float kQueryReach = 1e5f;

}  // namespace

// A null collider is ruled out first, because the later tests dereference it. Trigger colliders
// pass only when the filter asks for them; the layer is read from the object now, while the
// trigger flag is the one kept in the slot.
bool PhysicsWorld::Eligible(const Slot& s, const QueryFilter& f) const {
    if (!s.collider || !s.active || s.collider->destroyed()) return false;
    if (!f.mask.Contains(s.collider->gameObject().layer())) return false;
    return f.triggers || !s.trigger;
}

// A user index of zero or more is a slot number. A negative one means the proxy stands for a body,
// found through the second index, and `fn` then gets every child of that body, even those far from
// the query, so callers must still test each exact shape.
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
            // A zero component would divide by zero, so it gets a huge inverse instead: direction
            // (0, -1, 0) gives inverses (large, -1, large) and signs (0, 1, 0).
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        // The direction must be of unit length, so that this limit along the ray is a distance.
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
    // The comparisons are written negated so that NaN fails them too. An infinite `maxDistance`
    // passes and is cut to `kQueryReach` below.
    if (!(maxDistance >= 0) || !Finite(origin) || !(inflate >= 0) || !std::isfinite(inflate))
        return false;
    const Vector3 d = dir.normalized();
    if (d == Vector3::zero() || !Finite(d)) return false;
    const float reach = std::min(maxDistance, kQueryReach);
    float best = reach;
    int found = -1;
    phys::CastHit bestHit;
    // Keeps the nearest hit, with `best` shrinking as the reach of the casts that follow. Equal
    // distances go to the lower order, so the result doesn't hang on the order in which Bullet
    // reports boxes: of orders 7 and 3 both hit at 2.0, 3 wins whichever comes first.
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
    // Boxes are widened by the sphere's radius, or a collider that the sphere grazes while its
    // centre line misses the box would never become a candidate.
    const btVector3 grow(inflate, inflate, inflate);
    if (broadphase_) broadphase_->rayTest(B(origin), B(origin + d * reach), walk, -grow, grow);
    // Pending colliders are tested apart from the broadphase, with a shape worked out now rather
    // than the slot's stored one. The flag is checked again because an entry can outlast it in the
    // list.
    for (int i : pending_) {
        const Slot& s = slots_[i];
        if (s.pending && Eligible(s, filter)) consider(i, ShapeNow(*s.collider));
    }
    if (found < 0) return false;
    hit.distance = best;
    hit.normal = bestHit.normal;
    // `best` is how far the sphere's centre travels; stepping back along the normal by the radius
    // gives the touched point. A 0.5 sphere cast down from y = 5 onto a floor at y = 0 stops after
    // 4.5, with its centre at 0.5 and the point at 0.
    hit.point = origin + d * best - bestHit.normal * inflate;
    hit.collider = slots_[found].collider;
    hit.rigidbody = hit.collider->attachedRigidbody();
    return true;
}

void PhysicsWorld::CastAll(const Vector3& origin, const Vector3& dir, float maxDistance,
                           QueryFilter filter, std::vector<host::RaycastHit>& out) {
    // Cleared before the checks, so bad input leaves an empty list and not the results of an
    // earlier call.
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
    // Unlike in `Cast`, the reach stays whole for every candidate, since farther hits are wanted
    // too.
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
    // Nearest first, with ties settled by slot order so that equal distances come out in a stable
    // sequence.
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

// Either output may be null. Both are reset before the input is checked, so a negative or
// non-finite radius reports nothing.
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
    // The box encloses the sphere, so its corners let in extra candidates: with radius 1, the
    // point (0.9, 0.9, 0.9) is inside the box but about 1.56 from the centre. `OverlapsSphere`
    // drops those.
    const Vector3 r(radius, radius, radius);
    if (broadphase_) broadphase_->aabbTest(B(center - r), B(center + r), walk);
    for (int i : pending_) {
        const Slot& s = slots_[i];
        if (s.pending && Eligible(s, filter) &&
            phys::OverlapsSphere(ShapeNow(*s.collider), center, radius))
            found.emplace_back(s.order, i);
    }
    // Pairs sort by order first, which fixes the output sequence and brings a collider found both
    // by the walk and among the pending ones side by side, as `unique` needs.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    if (any) *any = !found.empty();
    if (!out) return;
    out->reserve(found.size());
    for (const auto& f : found) out->push_back(slots_[f.second].collider);
}

}  // namespace runtime
