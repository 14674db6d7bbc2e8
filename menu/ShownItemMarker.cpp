/*
 * Each late update keeps this object at offset from the shop's shown model and can also turn it
 * towards that model.
 */
#include "menu/ShownItemMarker.h"

#include "host/registry.h"

namespace vyk {

void ShownItemMarker::OnLateUpdate() {
    const host::Ref<host::GameObject> model = shop ? shop->ShownModel() : nullptr;
    if (!model) return;
    const host::Vector3 item = model->transform().position();
    const host::Vector3 at = item + offset;
    if (transform().position() != at) transform().setPosition(at);
    if (facesItem) {
        // The item's position cancels out: the default offset and facePoint give the direction (0,
        // 1.6, 0).
        const host::Quaternion turn = host::Quaternion::LookRotation(item + facePoint - at);
        if (transform().rotation() != turn) transform().setRotation(turn);
    }
}

}  // namespace vyk

VYK_REGISTER_AS(ShownItemMarker, vyk::ShownItemMarker, "ShownItemMarker") {
    VYK_FIELDS(type, shop, offset, facesItem, facePoint);
}
