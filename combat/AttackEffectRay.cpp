/*
 * Clears just one bool through Clear rather than ClearFlightBools, so the other attack bools keep
 * their values during the beam.
 */
#include "combat/AttackEffectRay.h"

#include "combat/AttackEnd.h"
#include "host/registry.h"

namespace vyk {

void AttackEffectRay::OnRayUpdate() {
    AttackEnd::Clear({"PinkAttack"});
    host::EffectRay::OnRayUpdate();
}

}  // namespace vyk

VYK_REGISTER_AS(AttackEffectRay, vyk::AttackEffectRay, "AttackEffectRay") {
    VYK_FIELDS(type, maxLength, interval, layers, impact);
    VYK_HANDLERS(type, UpdateRay);
}
