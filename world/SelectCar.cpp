#include "world/SelectCar.h"

#include <string>

#include "host/physics.h"
#include "host/registry.h"
#include "host/services.h"
#include "menu/FreeModeCars.h"
#include "play/GameManager.h"
#include "world/SiitingCar.h"

namespace vyk {

namespace {
void SetShown(const host::Ref<host::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}
}  // namespace

void SelectCar::OnStart() {
    if (auto& shop = FreeModeCars::_instance.get()) SetShown(shop->shopcam, false);
}

void SelectCar::OnTriggerEnter(host::Collider& other) {
    const int layer = other.gameObject().layer();
    if (layer != kPlayerLayer) return;
    host::Log::Write(std::to_string(layer));
    if (auto character = SiitingCar::SelectedCharacter()) character->SetActive(false);
    auto& shop = FreeModeCars::_instance.get();
    if (shop) SetShown(shop->carpanel, true);
    if (auto& seats = SiitingCar::instance.get()) {
        SetShown(seats->minimap, false);
        SetShown(seats->footcanvas, false);
    }
    if (auto& gm = GameManager::instance.get()) SetShown(gm->dailGamePlay, false);
    if (shop) SetShown(shop->shopcam, true);
    // Once: the shop arms the volume again some time after it is left.
    if (auto box = GetComponent<host::BoxCollider>()) box->setEnabled(false);
}

}  // namespace vyk

VYK_REGISTER_AS(SelectCar, vyk::SelectCar, "SelectCar") {
    // After the showroom has published itself.
    type.priority(5);
}
