#pragma once
// The effects kit's ray script on a power attack's beam: at every ray update it ends the
// selected character's pink attack ("PinkAttack" false).
#include "host/effects.h"

namespace vyk {

class AttackEffectRay : public host::EffectRay {
  protected:
    void OnRayUpdate() override;
};

}  // namespace vyk
