#include "world/GunsTrigger.h"

#include "host/physics.h"
#include "host/registry.h"
#include "world/SiitingCar.h"

namespace vyk {

namespace {
void SetShown(const host::Ref<host::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}
}  // namespace

void GunsTrigger::OnTriggerEnter(host::Collider& other) {
    if (other.gameObject().tag() != "Player") return;
    SetShown(Camera, true);
    SetShown(gunpanel, true);
    SetArmed(false);
    if (auto& seats = SiitingCar::instance.get()) {
        SetShown(seats->tpscam, false);
        SetShown(seats->footcanvas, false);
        SetShown(seats->minimap, false);
        SetShown(seats->shooters, false);
    }
}

void GunsTrigger::OnNext() {
    StartSequence(On());
    if (auto& seats = SiitingCar::instance.get()) {
        SetShown(seats->minimap, true);
        SetShown(seats->footcanvas, true);
        SetShown(seats->shooters, true);
        SetShown(seats->tpscam, true);
    }
}

host::Sequence GunsTrigger::On() {
    SetArmed(false);
    co_await host::Wait(15.0f);
    SetArmed(true);
}

void GunsTrigger::SetArmed(bool armed) {
    if (auto box = GetComponent<host::BoxCollider>()) box->setEnabled(armed);
}

}  // namespace vyk

VYK_REGISTER_AS(GunsTrigger, vyk::GunsTrigger, "GunsTrigger") {
    using T = vyk::GunsTrigger;
    type.field("Camera", &T::Camera).field("gunpanel", &T::gunpanel).handler("OnNext", &T::OnNext);
}
