/*
 * Passes the aiming state to the shooter manager and the buttons. Each reference is tested on its
 * own, so a missing one does not stop the rest.
 */
#include "combat/NewAiming.h"

#include "host/registry.h"

namespace vyk {

void NewAiming::OnCreated() {
    Invoke("Check", 0.5f);
}

// The delayed call from OnCreated ends here.
void NewAiming::Check() {}

void NewAiming::Aim() {
    if (shooterManager.alive()) shooterManager->alwaysAim = true;
    if (zoomin) zoomin->SetActive(true);
}

void NewAiming::NotAim() {
    if (shooterManager.alive()) shooterManager->alwaysAim = false;
    if (zoomin) zoomin->SetActive(true);
    if (zoomout) zoomout->SetActive(false);
}

}  // namespace vyk

VYK_REGISTER_AS(NewAiming, vyk::NewAiming, "NewAiming") {
    VYK_FIELDS(type, shooterManager, zoomin, zoomout);
    VYK_HANDLERS(type, Aim, NotAim, Check);
}
