#pragma once
// The weapon kit: the weapon controller with its hit-scan guns and launched projectiles, and the
// damage manager of damage targets.
#include <functional>
#include <string>
#include <vector>

#include "host/destruction.h"
#include "host/layers.h"
#include "host/math.h"
#include "host/object.h"
#include "host/physics.h"
#include "host/ref.h"
#include "host/registry.h"
#include "host/shooter.h"
#include "host/statics.h"
#include "host/template.h"

namespace host {

class PoolObject;

// A weapon's ammunition: a clip, and a reserve that reloads it.
struct AmmoData {
    int clipSize = 30;
    // Rounds in the clip now.
    int inClip = 30;
    // Rounds in reserve.
    int reserve = 90;
    // Never runs out (a tank's gun).
    bool infinite = false;

    static void Fields(RecordBuilder<AmmoData>& r) {
        r.field("clipSize", &AmmoData::clipSize)
            .field("inClip", &AmmoData::inClip)
            .field("reserve", &AmmoData::reserve)
            .field("infinite", &AmmoData::infinite);
    }
};

struct WeaponData {
    std::string name;
    // Shots per second.
    float rateOfFire = 5;
    int damage = 10;
    float range = 100;
    // Degrees off the aimed line, at most, per shot.
    float spread = 1;
    // Scene files must give it: a weapon without ammunition data is an error of the scene.
    AmmoData ammo;
    // Empty: a hit-scan gun. Otherwise each shot launches a copy, which needs a Projectile.
    Template projectile;
    float projectileSpeed = 40;
    // Radius of a projectile's blast; 0: it damages what it hits only.
    float blastRadius = 0;
    LayerMask hitMask = Physics::DefaultRaycastLayers;
    // Its hits throw characters into their ragdolls.
    bool activeRagdoll = false;

    static void Fields(RecordBuilder<WeaponData>& r) {
        r.field("name", &WeaponData::name)
            .field("rateOfFire", &WeaponData::rateOfFire)
            .field("damage", &WeaponData::damage)
            .field("range", &WeaponData::range)
            .field("spread", &WeaponData::spread)
            .required("ammo", &WeaponData::ammo)
            .field("projectile", &WeaponData::projectile)
            .field("projectileSpeed", &WeaponData::projectileSpeed)
            .field("blastRadius", &WeaponData::blastRadius)
            .field("hitMask", &WeaponData::hitMask)
            .field("activeRagdoll", &WeaponData::activeRagdoll);
    }
};

// Damages what a ray or a blast reached: the nearest damage receiver on the collider's object or
// its parents, else a destructible prop there. False when nothing took it.
bool ApplyDamage(Collider& collider, const DamageRecord& damage);
// Plays the hit effects of the collider's object or its parents for a kind of hit, facing out
// of the surface; nothing when there are none.
void PlayHitEffect(Collider& collider, HitKind kind, const Vector3& point, const Vector3& normal);

// A character's or a vehicle's guns.
class WeaponController : public Component {
  public:
    std::vector<WeaponData> weapons;
    int currentWeapon = 0;
    // Where shots start and which way they go by default; empty: this object.
    Ref<GameObject> muzzle;
    // The seed of the spread; 0: drawn from the game's random numbers at creation.
    int seed = 0;

    // Raised for every shot fired, with the weapon's index.
    Event<int> onShot;

    // Fires the current weapon from the muzzle along its forward direction.
    void Launch();
    // Fires along a given line; false when it did not fire (no weapon, rate of fire, empty).
    bool Launch(const Vector3& origin, const Vector3& direction);
    // The next weapon of the list (wrapping); the shot timer starts again.
    void SwitchWeapon();
    void SelectWeapon(int index);
    // Fills the clip from the reserve.
    void Reload();
    const WeaponData* current() const;
    WeaponData* current();
    // The last hit of a hit-scan shot, for effects and tests.
    bool lastShotHit() const { return lastHit_; }
    // Shots fired since creation (a window's sounds count them).
    int shots() const { return shots_; }
    const RaycastHit& lastHit() const { return hit_; }
    // The line of the last shot, after its spread: where it started, which way it went and
    // where it ended (the hit, else its range along it; a round's is its range).
    const Vector3& lastShotFrom() const { return shotFrom_; }
    const Vector3& lastShotDirection() const { return shotDirection_; }
    const Vector3& lastShotEnd() const { return shotEnd_; }

    void OnCreated() override;
    void OnReleased() override;

  private:
    Vector3 Spread(const Vector3& direction, float degrees);
    double nextShot_ = -1e9;
    uint32_t state_ = 0;  // 0: not seeded yet
    bool lastHit_ = false;
    int shots_ = 0;
    RaycastHit hit_;
    Vector3 shotFrom_, shotDirection_ = Vector3::forward(), shotEnd_;
};

// A launched round: flies straight (ray-tested ahead every fixed step) until it hits something,
// then damages it (or everything in its blast) and goes away.
class Projectile : public Component {
  public:
    float speed = 40;
    int damage = 10;
    float blastRadius = 0;
    float maxDistance = 200;
    LayerMask hitMask = Physics::DefaultRaycastLayers;
    bool activeRagdoll = false;
    // Who fired it (not hit by its own round).
    Ref<GameObject> owner;

    // Starts a flight from where it is now along a direction.
    void Fire(const Vector3& direction);
    bool exploded() const { return done_; }

    void OnEnabled() override;
    void OnFixedStep() override;

  private:
    void Hit(const RaycastHit& hit);
    void Finish();
    Vector3 direction_ = Vector3::forward();
    float travelled_ = 0;
    bool done_ = false;
    bool flying_ = false;
};

// A damage target: hit points, a death effect, an optional pool copy to go back to, and the kill
// operation Dead(). The newest damage manager is the static instance.
class DamageManager : public DamageReceiver {
  public:
    static inline Static<Ref<DamageManager>> instance;

    float hitPoints = 100;
    Template deathEffect;
    // The object-pool component on the same object, found at creation; may be empty.
    Ref<PoolObject> pool;

    // The game's rules for a death, run by Dead() instead of the kit's own (DefaultDead).
    using DeadHook = std::function<void(DamageManager& target)>;
    // Registered once by the game; returns the hook it replaces.
    static DeadHook SetDeadHook(DeadHook hook);

    // Loses hit points; at 0 or less the target dies (once).
    void TakeDamage(const DamageRecord& damage) override;
    // The kill operation; a dead target does not die again until it is enabled anew.
    void Dead();
    // The kit's death: the effect (from a pool when the pool manager has one for it, else a new
    // copy), the target back to its pool or destroyed, then the message "OnDead".
    void DefaultDead();
    // Kit steps for a game's rules.
    // The death effect at the target, from its pool; null when not pooled (or no effect).
    Ref<GameObject> SpawnPooledEffect();
    // A new copy of the death effect at the target; null without an effect.
    Ref<GameObject> SpawnEffectCopy();
    // Hands the target back to its pool, or destroys its object.
    void ReleaseTarget();

    bool dead() const { return dead_; }
    int deaths() const { return deaths_; }

    void OnCreated() override;
    void OnEnabled() override;

  private:
    bool dead_ = false;
    int deaths_ = 0;
    float startHitPoints_ = 100;
};

}  // namespace host
