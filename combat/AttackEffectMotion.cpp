/*
 * Clears the attack bools before the base class's free-flight handling runs, and does so again on
 * each such call, without remembering earlier ones.
 */
#include "combat/AttackEffectMotion.h"

#include "combat/AttackEnd.h"
#include "host/registry.h"

namespace vyk {

void AttackEffectMotion::OnFreeFlight() {
    AttackEnd::ClearFlightBools();
    host::EffectMotion::OnFreeFlight();
}

}  // namespace vyk

VYK_REGISTER_AS(AttackEffectMotion, vyk::AttackEffectMotion, "AttackEffectMotion") {
    VYK_FIELDS(type, speed, maxDistance, radius, layers, hideOnHit, hitEffects, hitEffectLife, hue,
               returnToStart);
}
