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
    using R = vyk::AttackEffectRay;
    type.field("maxLength", &R::maxLength)
        .field("interval", &R::interval)
        .field("layers", &R::layers)
        .field("impact", &R::impact)
        .handler("UpdateRay", &R::UpdateRay);
}
