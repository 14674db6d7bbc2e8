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
    using M = vyk::AttackEffectMotion;
    type.field("speed", &M::speed)
        .field("maxDistance", &M::maxDistance)
        .field("radius", &M::radius)
        .field("layers", &M::layers)
        .field("hideOnHit", &M::hideOnHit)
        .field("hitEffects", &M::hitEffects)
        .field("hitEffectLife", &M::hitEffectLife)
        .field("hue", &M::hue);
}
