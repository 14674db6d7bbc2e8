// The weapon kit: weapon controller, projectiles and the damage manager.
#include "host/weapons.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/destruction.h"
#include "host/pools.h"
#include "host/services.h"
#include "host/time.h"
#include "runtime/xorshift.h"

namespace host {

namespace {

// The slot is a function-local static, built at the first call, so a hook can be set from another
// file's static initialiser whatever the order of initialisation. SetDeadHook writes it and Dead
// reads it: one hook serves all managers.
DamageManager::DeadHook& DeadHookSlot() {
    static DamageManager::DeadHook hook;
    return hook;
}

}  // namespace

using runtime::NextUnit;

// The receiver is looked up first and ends the search when it is switched on. A switched-off one
// lets the damage go on to a destructible prop. True means that a target was handed the damage,
// not that it lost anything by it.
bool ApplyDamage(Collider& collider, const DamageRecord& damage) {
    GameObject& go = collider.gameObject();
    if (auto receiver = go.GetComponentInParent<DamageReceiver>()) {
        if (receiver->isActiveAndEnabled()) {
            receiver->TakeDamage(damage);
            return true;
        }
    }
    if (auto prop = go.GetComponentInParent<DestructibleProp>()) {
        prop->ApplyDamage(float(damage.damageValue), damage.hitPosition);
        return true;
    }
    return false;
}

void PlayHitEffect(Collider& collider, HitKind kind, const Vector3& point, const Vector3& normal) {
    auto effects = collider.gameObject().GetComponentInParent<HitEffects>();
    if (effects && !effects->empty()) effects->PlayEffect(kind, point, normal);
}

// ---- weapon controller --------------------------------------------------------------------

void WeaponController::OnCreated() {
    // With three weapons, 7 becomes 2 and -1 becomes 0. An empty list is left out because the
    // upper bound would be -1, below the lower one, which std::clamp does not allow.
    if (!weapons.empty()) currentWeapon = std::clamp(currentWeapon, 0, int(weapons.size()) - 1);
}

void WeaponController::OnReleased() {
    onShot.RemoveAllListeners();
}

// Null when the list is empty or the index lies outside it. The index is a registered field and
// can change after OnCreated has clamped it, so it is tested again at each call.
const WeaponData* WeaponController::current() const {
    if (currentWeapon < 0 || currentWeapon >= int(weapons.size())) return nullptr;
    return &weapons[size_t(currentWeapon)];
}

WeaponData* WeaponController::current() {
    if (currentWeapon < 0 || currentWeapon >= int(weapons.size())) return nullptr;
    return &weapons[size_t(currentWeapon)];
}

void WeaponController::SwitchWeapon() {
    if (weapons.empty()) return;
    // Wraps at the end: with three weapons, 2 goes to 3 % 3 = 0. With a single weapon the index
    // stays the same, and SelectWeapon returns without touching the wait for the next shot.
    SelectWeapon((currentWeapon + 1) % int(weapons.size()));
}

void WeaponController::SelectWeapon(int index) {
    if (index < 0 || index >= int(weapons.size()) || index == currentWeapon) return;
    currentWeapon = index;
    // Far below any game time, so the weapon just taken can fire at once instead of sitting out
    // the wait of the one before.
    nextShot_ = -1e9;
}

void WeaponController::Reload() {
    WeaponData* w = current();
    if (!w || w->ammo.infinite) return;
    // With a clip of 30, 12 rounds in it and 10 in reserve, want is 18 and take is 10, which
    // leaves 22 and 0. A clip fuller than its size wants 0 and gives nothing back.
    const int want = std::max(0, w->ammo.clipSize - w->ammo.inClip);
    const int take = std::min(want, w->ammo.reserve);
    w->ammo.inClip += take;
    w->ammo.reserve -= take;
}

Vector3 WeaponController::Spread(const Vector3& direction, float degrees) {
    // Two draws every shot, whatever the spread, so that the sequence of draws does not depend
    // on the weapon.
    if (state_ == 0) {
        // Seeded at the first shot, so that a seed set after creation counts.
        state_ = seed != 0 ? uint32_t(seed) : uint32_t(Random::Range(1, 0x7fffffff));
        // Zero marks the state as not seeded yet, and a xorshift generator never leaves zero.
        if (state_ == 0) state_ = 1;
    }
    const float a = NextUnit(state_), b = NextUnit(state_);
    if (degrees <= 0) return direction;
    // The square root spreads the shots evenly over the cone's disc instead of crowding its
    // middle: a draw of 0.25 gives half the angle, and the disc within half the angle holds a
    // quarter of the area.
    const float angle = std::sqrt(a) * degrees;
    // The tilt needs an axis square to the shot. The cross product vanishes when the shot goes
    // straight up or down, and there the right axis serves.
    Vector3 side = Vector3::Cross(direction, Vector3::up());
    if (side.sqrMagnitude() < 1e-6f) side = Vector3::right();
    const Quaternion tilt = Quaternion::AngleAxis(angle, side.normalized());
    const Quaternion roll = Quaternion::AngleAxis(b * 360.0f, direction);
    return (roll * (tilt * direction)).normalized();
}

void WeaponController::Launch() {
    const Transform& m = muzzle.alive() ? muzzle->transform() : transform();
    Launch(m.position(), m.forward());
}

// True when a shot was fired, also when it hit nothing. A refused call leaves the wait, the shot
// count and the sequence of draws as they were. The direction may have any length but zero.
bool WeaponController::Launch(const Vector3& origin, const Vector3& direction) {
    WeaponData* w = current();
    if (!w || !isActiveAndEnabled() || direction.sqrMagnitude() == 0) return false;
    const double now = Time::time();
    if (now < nextShot_) return false;
    if (!w->ammo.infinite) {
        // An empty clip refills within the same call, so the shot is refused when the reserve has
        // nothing to give either.
        if (w->ammo.inClip <= 0) Reload();
        if (w->ammo.inClip <= 0) return false;
        --w->ammo.inClip;
    }
    // Shots per second turned into a wait: 10 gives 0.1 s, and zero or less gives none. It counts
    // from now, not from the previous due time, so shots missed are not made up for.
    nextShot_ = now + (w->rateOfFire > 0 ? 1.0 / double(w->rateOfFire) : 0.0);
    ++shots_;
    const Vector3 dir = Spread(direction.normalized(), w->spread);
    shotFrom_ = origin;
    shotDirection_ = dir;
    shotEnd_ = origin + dir * w->range;
    // Kept before effects and damage run: their handlers may switch weapons, and onShot must name
    // the one that fired.
    const int index = currentWeapon;
    DamageRecord damage;
    damage.damageValue = w->damage;
    damage.sender = Ref<GameObject>(&gameObject());
    damage.activeRagdoll = w->activeRagdoll;
    if (w->projectile) {
        lastHit_ = false;
        Ref<GameObject> round;
        if (auto pools = ObjectPoolManager::instance.get();
            pools.alive() && pools->IsPooled(w->projectile))
            round = pools->Spawn(w->projectile, origin, Quaternion::LookRotation(dir));
        else
            round = GameObject::Instantiate(w->projectile, origin, Quaternion::LookRotation(dir));
        // All settings are written at each launch, so a pooled round carries nothing over from its
        // last flight. Fire comes last, after the spawn, because OnEnabled clears the flying flag.
        // A round without a Projectile has still used up its ammunition, and onShot is still
        // invoked.
        if (auto p = round ? round->GetComponent<Projectile>() : Ref<Projectile>()) {
            p->speed = w->projectileSpeed;
            p->damage = w->damage;
            p->blastRadius = w->blastRadius;
            p->maxDistance = w->range;
            p->hitMask = w->hitMask;
            p->activeRagdoll = w->activeRagdoll;
            p->owner = Ref<GameObject>(&gameObject());
            p->Fire(dir);
        } else {
            Log::Warning("WeaponController: the projectile of " + w->name + " has no Projectile");
        }
    } else {
        lastHit_ = Physics::Raycast(origin, dir, hit_, w->range, w->hitMask);
        if (lastHit_) {
            shotEnd_ = hit_.point;
            damage.hitPosition = hit_.point;
            // Played before the damage, which may destroy the target whose parents are searched
            // for the effects.
            PlayHitEffect(*hit_.collider, HitKind::Bullet, hit_.point, hit_.normal);
            ApplyDamage(*hit_.collider, damage);
        }
    }
    onShot.Invoke(index);
    return true;
}

// ---- projectile ---------------------------------------------------------------------------

void Projectile::Fire(const Vector3& direction) {
    // A zero direction leaves the round as it was. Otherwise the distance starts from zero again,
    // so a reused round has its full range.
    if (direction.sqrMagnitude() == 0) return;
    direction_ = direction.normalized();
    travelled_ = 0;
    done_ = false;
    flying_ = true;
}

void Projectile::OnEnabled() {
    // A pooled round taken again waits for its next Fire.
    done_ = false;
    flying_ = false;
}

void Projectile::OnFixedStep() {
    if (!flying_ || done_) return;
    const float step = speed * Time::deltaTime();
    const Vector3 from = transform().position();
    RaycastHit hit;
    // The ray covers the whole step, so a fast round does not jump over thin things: at speed 100
    // and a step of 0.02 s it looks 2 units ahead.
    if (Physics::Raycast(from, direction_, hit, step, hitMask)) {
        GameObject* h = &hit.collider->gameObject();
        bool own = false;
        // Walks up from the collider that was hit, so a hit on the owner or on anything below it
        // in the hierarchy does not stop the round.
        for (GameObject* g = h; g; g = g->parent())
            if (owner && g == owner.get()) own = true;
        if (!own) {
            transform().setPosition(hit.point);
            Hit(hit);
            return;
        }
    }
    transform().setPosition(from + direction_ * step);
    travelled_ += step;
    // Tested after the move, so the last step may overshoot: with steps of 2 and a limit of 5 the
    // round ends at 6. It ends without Hit, hence without damage or blast.
    if (travelled_ >= maxDistance) Finish();
}

void Projectile::Hit(const RaycastHit& hit) {
    PlayHitEffect(*hit.collider, blastRadius > 0 ? HitKind::Explosion : HitKind::Bullet, hit.point,
                  hit.normal);
    DamageRecord d;
    d.damageValue = damage;
    d.hitPosition = hit.point;
    d.sender = owner;
    d.activeRagdoll = activeRagdoll;
    if (blastRadius > 0) {
        // Each receiver of the blast is damaged once, however many of its colliders it reaches.
        std::vector<Component*> done;
        for (const auto& c : Physics::OverlapSphere(hit.point, blastRadius, hitMask, false)) {
            // Found in the order ApplyDamage uses, receiver before prop. The pointers in the list
            // are compared and never followed. Each target gets the full damage, whatever its
            // distance from the centre.
            Component* who = c->gameObject().GetComponentInParent<DamageReceiver>().get();
            if (!who) who = c->gameObject().GetComponentInParent<DestructibleProp>().get();
            if (!who || std::find(done.begin(), done.end(), who) != done.end()) continue;
            done.push_back(who);
            ApplyDamage(*c, d);
        }
    } else {
        ApplyDamage(*hit.collider, d);
    }
    Finish();
}

void Projectile::Finish() {
    done_ = true;
    flying_ = false;
    if (auto p = GetComponent<PoolObject>(); p && p->pooled())
        p->ReturnToPool();
    else
        GameObject::Destroy(Ref<GameObject>(&gameObject()));
}

// ---- damage manager -----------------------------------------------------------------------

DamageManager::DeadHook DamageManager::SetDeadHook(DeadHook hook) {
    // Hands back the hook it replaces, so the caller can restore it later. An empty one brings
    // DefaultDead back.
    return std::exchange(DeadHookSlot(), std::move(hook));
}

void DamageManager::OnCreated() {
    instance = Ref<DamageManager>(this);
    pool = GetComponent<PoolObject>();
    // Remembered for OnEnabled, which restores it after a death. A target that was merely wounded
    // keeps its wounds when switched off and on.
    startHitPoints_ = hitPoints;
}

void DamageManager::OnEnabled() {
    // A pooled target taken again starts alive.
    if (dead_) {
        dead_ = false;
        hitPoints = startHitPoints_;
    }
}

void DamageManager::TakeDamage(const DamageRecord& damage) {
    if (dead_) return;
    // Listeners run before the subtraction and still see the old hit points. One that kills the
    // target itself does no double work, since Dead returns on its second call.
    onReceiveDamage.Invoke(damage);
    hitPoints -= float(damage.damageValue);
    if (hitPoints <= 0) Dead();
}

void DamageManager::Dead() {
    // A target dies once: a second kill (a volume, a projectile) of a dead one would pay again.
    if (dead_) return;
    // Set before the hook runs, so damage that comes back to this target meanwhile is ignored. A
    // hook replaces DefaultDead altogether: spawning the effect and releasing the target are then
    // up to it.
    dead_ = true;
    ++deaths_;
    if (const auto& hook = DeadHookSlot())
        hook(*this);
    else
        DefaultDead();
}

// Null tells DefaultDead to make a plain copy instead.
Ref<GameObject> DamageManager::SpawnPooledEffect() {
    if (!deathEffect) return nullptr;
    auto pools = ObjectPoolManager::instance.get();
    if (!pools.alive() || !pools->IsPooled(deathEffect)) return nullptr;
    return pools->Spawn(deathEffect, transform().position(), transform().rotation());
}

Ref<GameObject> DamageManager::SpawnEffectCopy() {
    if (!deathEffect) return nullptr;
    return GameObject::Instantiate(deathEffect, transform().position(), transform().rotation());
}

void DamageManager::ReleaseTarget() {
    if (pool && pool->pooled())
        pool->ReturnToPool();
    else
        GameObject::Destroy(Ref<GameObject>(&gameObject()));
}

void DamageManager::DefaultDead() {
    // The effect takes its place from the target's transform, so it is spawned before the target
    // is released. OnDead goes out last, when the target has already been returned or passed to
    // Destroy.
    if (deathEffect && !SpawnPooledEffect()) SpawnEffectCopy();
    ReleaseTarget();
    gameObject().SendMessage("OnDead");
}

}  // namespace host

// ---- registrations ------------------------------------------------------------------------

VYK_REGISTER_AS(WeaponController, host::WeaponController, "WeaponController") {
    using W = host::WeaponController;
    type.field("weapons", &W::weapons)
        .field("currentWeapon", &W::currentWeapon)
        .field("muzzle", &W::muzzle)
        .field("seed", &W::seed)
        .handler("Launch", static_cast<void (W::*)()>(&W::Launch))
        .handler("SwitchWeapon", &W::SwitchWeapon)
        .handler("SelectWeapon", &W::SelectWeapon)
        .handler("Reload", &W::Reload);
}

VYK_REGISTER_AS(Projectile, host::Projectile, "Projectile") {
    using P = host::Projectile;
    // WeaponController::Launch overwrites all of these, so the registered values count for rounds
    // fired in another way.
    type.field("speed", &P::speed)
        .field("damage", &P::damage)
        .field("blastRadius", &P::blastRadius)
        .field("maxDistance", &P::maxDistance)
        .field("hitMask", &P::hitMask)
        .field("activeRagdoll", &P::activeRagdoll);
}

VYK_REGISTER_AS(DamageManager, host::DamageManager, "DamageManager") {
    using D = host::DamageManager;
    type.field("hitPoints", &D::hitPoints)
        .field("deathEffect", &D::deathEffect)
        .handler("Dead", &D::Dead)
        .instance("instance", D::instance);
}
