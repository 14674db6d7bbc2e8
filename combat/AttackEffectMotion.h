#pragma once
// The effects kit's motion script on a power attack's flying effect: every frame of free flight,
// after the move, it ends the selected character's attacks ("IceAttack", "PunchAttack",
// "RedParticles", "Attack", "PinkAttack" false, in this order).
#include "host/effects.h"

namespace vyk {

class AttackEffectMotion : public host::EffectMotion {
  protected:
    void OnFreeFlight() override;
};

}  // namespace vyk
