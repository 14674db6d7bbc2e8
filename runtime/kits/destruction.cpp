// The destruction kit: breaking props, their flying pieces, hit effects.
#include "host/destruction.h"

#include <algorithm>

#include "host/physics.h"
#include "host/services.h"
#include "host/time.h"
#include "runtime/xorshift.h"

namespace host {

namespace {

using runtime::NextUnit;

// Damage takes health from a prop until it breaks, and breaking swaps it for loose bodies that fly
// off, shrink and remove themselves. ApplyDamage leads to Break, which takes its pieces from a
// template's children or makes boxes, then hands them to Launch for physics and a DebrisPiece that
// times the fade. One random state goes by reference from Break through Launch to the helper here,
// so it moves on with each draw and the pieces scatter differently. Hit effects stand apart: they
// choose a template by kind and place a copy of it.
float Signed(uint32_t& s) {
    return NextUnit(s) * 2 - 1;
}

}  // namespace

// The unnamed pointer is not read; its type alone selects this overload.
std::vector<std::string_view> EnumNames(HitKind*) {
    return {"Default", "Bullet", "Melee", "Axe", "Explosion"};
}

// ---- debris -------------------------------------------------------------------------------

void DebrisPiece::OnStart() {
    // The fade multiplies this starting size; scaling the current size instead would compound from
    // frame to frame.
    scale_ = transform().localScale();
}

void DebrisPiece::OnUpdate() {
    age_ += Time::deltaTime();
    if (age_ < fadeDelay) return;
    // The fade shows as shrinking: with fadeDelay 2 and fadeTime 4, age 3 gives 0.75 of the
    // starting size. A fadeTime of 0 or less removes the piece as soon as the delay is over.
    opacity_ = fadeTime > 0 ? std::max(0.0f, 1 - (age_ - fadeDelay) / fadeTime) : 0.0f;
    transform().setLocalScale(scale_ * opacity_);
    if (opacity_ <= 0) GameObject::Destroy(Ref<GameObject>(&gameObject()));
}

// ---- destructible prop --------------------------------------------------------------------

void DestructibleProp::OnCreated() {
    current_ = health;
}

void DestructibleProp::OnReleased() {
    onDamaged.RemoveAllListeners();
    onBreak.RemoveAllListeners();
    pieces_.clear();
}

void DestructibleProp::ApplyDamage(float amount) {
    ApplyDamage(amount, transform().position());
}

void DestructibleProp::ApplyDamage(float amount, const Vector3& hitPosition) {
    if (broken_ || amount <= 0) return;
    lastHit_ = hitPosition;
    hasHit_ = true;
    current_ -= amount;
    // Listeners run before the check below, so damage they add in turn counts. If they have
    // already broken the prop, Break returns at once.
    onDamaged.Invoke(amount);
    if (current_ <= 0) Break();
}

void DestructibleProp::Launch(GameObject& piece, const Vector3& from, uint32_t& state) {
    auto body = piece.GetComponent<Rigidbody>();
    if (!body) body = piece.AddComponent<Rigidbody>();
    // A piece that brings its own collider keeps that shape; the cube is for pieces without one.
    if (!piece.GetComponent<Collider>()) {
        auto box = piece.AddComponent<BoxCollider>();
        box->setSize(Vector3::one() * pieceSize);
    }
    auto debris = piece.GetComponent<DebrisPiece>();
    if (!debris) debris = piece.AddComponent<DebrisPiece>();
    debris->fadeDelay = fadeDelay;
    debris->fadeTime = fadeTime;
    // Away from the hit, upwards, with a seeded scatter.
    Vector3 away = piece.transform().position() - from;
    // A piece within 0.001 of the hit has no usable direction, so it goes up.
    if (away.sqrMagnitude() < 1e-6f) away = Vector3::up();
    Vector3 dir =
        away.normalized() + Vector3(Signed(state), NextUnit(state) + 0.5f, Signed(state)) * 0.5f;
    body->isKinematic = false;
    // breakForce acts as a speed, whatever the body's mass: 4 gives 3 to 5.
    body->velocity = dir.normalized() * breakForce * (0.75f + 0.5f * NextUnit(state));
    body->angularVelocity = Vector3(Signed(state), Signed(state), Signed(state)) * 3.0f;
    pieces_.emplace_back(&piece);
}

void DestructibleProp::Break() {
    if (broken_) return;
    // Set before anything else runs, so that a listener calling Break or ApplyDamage again gets no
    // second set of pieces.
    broken_ = true;
    // A direct call to Break can come at full health, which drops to 0 here; overkill such as -30
    // is kept.
    current_ = std::min(current_, 0.0f);
    uint32_t state = seed != 0 ? uint32_t(seed) : uint32_t(Random::Range(1, 0x7fffffff));
    // Xorshift cannot leave 0, so a zero state would repeat the same draw for every piece.
    if (state == 0) state = 1;
    const Vector3 centre = transform().position();
    const Vector3 from = hasHit_ ? lastHit_ : centre;
    if (brokenTemplate) {
        Ref<GameObject> copy =
            GameObject::Instantiate(brokenTemplate, centre, transform().rotation());
        if (copy) {
            // Copied first, because SetParent below takes children out of the list being walked.
            std::vector<Ref<GameObject>> parts(copy->children().begin(), copy->children().end());
            if (parts.empty()) parts.push_back(copy);
            for (auto& p : parts) {
                if (p != copy) p->transform().SetParent(nullptr, true);
                Launch(*p, from, state);
            }
            // Once its children are detached the copy is an empty holder; a copy without children
            // is itself the piece and stays.
            if (!parts.empty() && parts.front() != copy) GameObject::Destroy(copy);
        }
    } else {
        // Boxes spread over the prop's shape.
        Bounds b(centre, Vector3::one());
        if (auto c = GetComponent<Collider>()) b = c->bounds();
        for (int i = 0; i < pieceCount; ++i) {
            auto piece = GameObject::Create(gameObject().name() + " piece");
            piece->setLayer(gameObject().layer());
            piece->transform().setPosition(b.center + Vector3(Signed(state) * b.extents.x,
                                                              Signed(state) * b.extents.y,
                                                              Signed(state) * b.extents.z));
            piece->transform().setRotation(transform().rotation());
            Launch(*piece, from, state);
        }
    }
    // Listeners still find the prop active. It is then switched off, not destroyed.
    onBreak.Invoke();
    gameObject().SetActive(false);
}

// ---- hit effects --------------------------------------------------------------------------

Ref<GameObject> HitEffects::PlayEffect(HitKind kind, const Vector3& position,
                                       const Vector3& facing) {
    const Effect* chosen = nullptr;
    // The first entry of the kind with a template wins; later duplicates are ignored.
    for (const auto& e : effects)
        if (e.kind == kind && e.effect) chosen = chosen ? chosen : &e;
    if (!chosen)
        for (const auto& e : effects)
            if (e.kind == HitKind::Default && e.effect) chosen = chosen ? chosen : &e;
    if (!chosen) return nullptr;
    const Quaternion rot =
        facing.sqrMagnitude() > 0 ? Quaternion::LookRotation(facing) : Quaternion::identity();
    Ref<GameObject> copy = GameObject::Instantiate(chosen->effect, position, rot);
    // With effectLifetime at 0 or less the copy is left for the caller to remove.
    if (copy && effectLifetime > 0) GameObject::Destroy(copy, effectLifetime);
    ++played_;
    return copy;
}

}  // namespace host

VYK_REGISTER_AS(DebrisPiece, host::DebrisPiece, "DebrisPiece") {
    type.field("fadeDelay", &host::DebrisPiece::fadeDelay)
        .field("fadeTime", &host::DebrisPiece::fadeTime);
}

VYK_REGISTER_AS(DestructibleProp, host::DestructibleProp, "DestructibleProp") {
    using D = host::DestructibleProp;
    type.field("health", &D::health)
        .field("brokenTemplate", &D::brokenTemplate)
        .field("pieceCount", &D::pieceCount)
        .field("pieceSize", &D::pieceSize)
        .field("breakForce", &D::breakForce)
        .field("fadeDelay", &D::fadeDelay)
        .field("fadeTime", &D::fadeTime)
        .field("seed", &D::seed)
        .handler("Damage", &D::Damage)
        .handler("Break", &D::Break);
}

VYK_REGISTER_AS(HitEffects, host::HitEffects, "HitEffects") {
    type.field("effects", &host::HitEffects::effects)
        .field("effectLifetime", &host::HitEffects::effectLifetime);
}
