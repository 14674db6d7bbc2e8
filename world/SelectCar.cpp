/*
 * Hides the shop camera at start, then waits for a collider on layer 8 to enter. That entry
 * switches the selected character and the on-foot view off and the car panel and shop camera on,
 * reaching them through statics that are tested for null first.
 */
#include "world/SelectCar.h"

#include <string>

#include "host/physics.h"
#include "host/registry.h"
#include "host/services.h"
#include "menu/FreeModeCars.h"
#include "play/GameManager.h"
#include "world/SiitingCar.h"

namespace vyk {

void SelectCar::OnStart() {
    // Skipped while FreeModeCars is unpublished, so this start has to come after that one; the
    // priority set at registration arranges it.
    if (auto& shop = FreeModeCars::_instance.get()) host::SetActive(shop->shopcam, false);
}

void SelectCar::OnTriggerEnter(host::Collider& other) {
    const int layer = other.gameObject().layer();
    if (layer != kPlayerLayer) return;
    host::Log::Write(std::to_string(layer));
    if (auto character = SiitingCar::SelectedCharacter()) character->SetActive(false);
    auto& shop = FreeModeCars::_instance.get();
    if (shop) host::SetActive(shop->carpanel, true);
    if (auto& seats = SiitingCar::instance.get()) {
        host::SetActive(seats->minimap, false);
        host::SetActive(seats->footcanvas, false);
    }
    if (auto& gm = GameManager::instance.get()) host::SetActive(gm->dailGamePlay, false);
    if (shop) host::SetActive(shop->shopcam, true);
    // Once: the shop arms the volume again some time after it is left.
    if (auto box = GetComponent<host::BoxCollider>()) box->setEnabled(false);
}

}  // namespace vyk

VYK_REGISTER_AS(SelectCar, vyk::SelectCar, "SelectCar") {
    // After the showroom has published itself.
    type.priority(5);
}
