#include "world/Helicpter.h"

#include "host/minimap.h"
#include "host/physics.h"
#include "host/registry.h"
#include "world/SiitingCar.h"

namespace vyk {

namespace {
void SetShown(const host::Ref<host::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}
}  // namespace

void Helicpter::OnTriggerEnter(host::Collider& other) {
    if (other.gameObject().tag() != "Player") return;
    SetShown(touchcanvas, true);
    SetShown(AimCanvas, false);
    if (auto& seats = SiitingCar::instance.get()) {
        SetShown(seats->tpscam, false);
        SetShown(seats->characters, false);
    }
    SetShown(footcanvas, false);
    if (auto map = host::Minimap::Find()) map->SetTarget(Helicop);
}

}  // namespace vyk

VYK_REGISTER_AS(Helicpter, vyk::Helicpter, "Helicpter") {
    using T = vyk::Helicpter;
    type.field("AimCanvas", &T::AimCanvas)
        .field("touchcanvas", &T::touchcanvas)
        .field("footcanvas", &T::footcanvas)
        .field("Helicop", &T::Helicop);
}
