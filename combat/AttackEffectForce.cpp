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
    using F = vyk::AttackEffectForce;
    type.field("radius", &F::radius)
        .field("force", &F::force)
        .field("falloff", &F::falloff)
        .field("ignoreMass", &F::ignoreMass)
        .field("layers", &F::layers);
}
