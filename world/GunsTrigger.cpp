/*
 * Opens the gun shop when a player on foot walks in, and brings the walking view back through
 * OnNext. The box collider is the lock between the two: it goes off on entry and comes back only
 * when the sequence started by OnNext has waited 15 seconds.
 */
#include "world/GunsTrigger.h"

#include "host/physics.h"
#include "host/registry.h"
#include "world/SiitingCar.h"

namespace vyk {

namespace {}  // namespace

void GunsTrigger::OnTriggerEnter(host::Collider& other) {
    if (!SiitingCar::OnFoot(other)) return;
    host::SetActive(Camera, true);
    host::SetActive(gunpanel, true);
    // Disarmed while the shop is open, so the volume cannot open it a second time.
    SetArmed(false);
    if (auto& seats = SiitingCar::instance.get()) {
        host::SetActive(seats->tpscam, false);
        host::SetActive(seats->footcanvas, false);
        host::SetActive(seats->minimap, false);
        host::SetActive(seats->shooters, false);
    }
}

void GunsTrigger::OnNext() {
    StartSequence(On());
    if (auto& seats = SiitingCar::instance.get()) {
        host::SetActive(seats->minimap, true);
        host::SetActive(seats->footcanvas, true);
        host::SetActive(seats->shooters, true);
        host::SetActive(seats->tpscam, true);
    }
}

host::Sequence GunsTrigger::On() {
    SetArmed(false);
    // The wait gives the player, who is still standing in the volume, time to walk out before it
    // can trigger again.
    co_await host::Wait(15.0f);
    SetArmed(true);
}

void GunsTrigger::SetArmed(bool armed) {
    if (auto box = GetComponent<host::BoxCollider>()) box->setEnabled(armed);
}

}  // namespace vyk

VYK_REGISTER_AS(GunsTrigger, vyk::GunsTrigger, "GunsTrigger") {
    VYK_FIELDS(type, Camera, gunpanel);
    VYK_HANDLERS(type, OnNext);
}
