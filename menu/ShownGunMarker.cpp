/*
 * Each late update puts this object at the shown gun's model plus offset, reading the shop's index
 * afresh so that it follows every step.
 */
#include "menu/ShownGunMarker.h"

#include "host/registry.h"
#include "menu/GamePlayGunSelection.h"

namespace vyk {

void ShownGunMarker::OnLateUpdate() {
    const auto& shop = GamePlayGunSelection::Instance.get();
    // With no valid gun the marker stays where it last stood.
    if (!shop || shop->index < 0 || shop->index >= int(shop->GunModels.size())) return;
    const host::Ref<host::GameObject>& model = shop->GunModels[size_t(shop->index)].GunModel;
    if (!model) return;
    const host::Vector3 at = model->transform().position() + offset;
    if (transform().position() != at) transform().setPosition(at);
}

}  // namespace vyk

VYK_REGISTER_AS(ShownGunMarker, vyk::ShownGunMarker, "ShownGunMarker") {
    VYK_FIELDS(type, offset);
}
