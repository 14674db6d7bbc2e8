/*
 * On enabling, sets local z to 0.74 and keeps x and y if isLoaded is set; otherwise plays "Rocket
 * Loading" where an Animation exists.
 */
#include "play/RocketLoading.h"

#include "host/animation.h"
#include "host/registry.h"

namespace vyk {

void RocketLoading::OnEnabled() {
    if (isLoaded) {
        const host::Vector3 p = transform().localPosition();
        transform().setLocalPosition({p.x, p.y, 0.74f});
    } else if (auto animation = GetComponent<host::Animation>()) {
        animation->Play("Rocket Loading");
    }
}

}  // namespace vyk

VYK_REGISTER_AS(RocketLoading, vyk::RocketLoading, "RocketLoading") {
    VYK_FIELDS(type, isLoaded);
}
