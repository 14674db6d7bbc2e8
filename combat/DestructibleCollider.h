#pragma once
// A solid part of a destructible prop as a damage receiver of the shooter kit: a hit damages the
// prop, plays its axe hit effect and pushes the prop away from the hit, level with the ground.
// It tags its object "Enemy" on the layer "Default", so weapons and attack projectiles test it.
#include "host/destruction.h"
#include "host/physics.h"
#include "host/shooter.h"

namespace vyk {

class DestructibleCollider : public host::DamageReceiver {
  public:
    // Push strength per point of damage; 0 or less is taken as 0.5 at the next hit.
    float ForceMultiplier = 0;

    void OnCreated() override;
    void TakeDamage(const host::DamageRecord& damage) override;
    void OnReleased() override;

  private:
    host::Ref<host::Rigidbody> _rbody;
    host::Ref<host::DestructibleProp> _destObj;
};

}  // namespace vyk
