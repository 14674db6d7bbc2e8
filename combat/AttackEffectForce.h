#pragma once
// The effects kit's force script on a power attack's pushing or pulling effect: every fixed
// step, for each body inside its sphere and before its force, it ends the selected character's
// attacks ("IceAttack", "PunchAttack", "RedParticles", "Attack", "PinkAttack" false, in order).
#include "host/effects.h"

namespace vyk {

class AttackEffectForce : public host::EffectForce {
  protected:
    void OnBodyInside(host::Collider& c, host::Rigidbody& body) override;
};

}  // namespace vyk
