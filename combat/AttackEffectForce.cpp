/*
 * Puts the clearing of the attack bools ahead of the base class's handling, so two bodies inside
 * clear them twice per step.
 */
#include "combat/AttackEffectForce.h"

#include "combat/AttackEnd.h"
#include "host/registry.h"

namespace vyk {

void AttackEffectForce::OnBodyInside(host::Collider& c, host::Rigidbody& body) {
    AttackEnd::ClearFlightBools();
    host::EffectForce::OnBodyInside(c, body);
}

}  // namespace vyk

VYK_REGISTER_AS(AttackEffectForce, vyk::AttackEffectForce, "AttackEffectForce") {
    VYK_FIELDS(type, radius, force, falloff, ignoreMass, layers);
}
