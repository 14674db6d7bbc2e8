#include "combat/Aiming.h"

#include "combat/Characters.h"
#include "host/registry.h"

namespace vyk {

namespace {}  // namespace

void Aiming::OnCreated() {
    // The characters switch the selected one on before their first frame; look it up after.
    Invoke("Check", 0.5f);
}

void Aiming::Check() {
    // Without a character to look at, the scene's value stays.
    const host::Ref<Characters> characters = Characters::_instance.get();
    if (!characters.alive()) return;
    if (const auto character = characters->Selected(); character.alive())
        shooterManager = character->GetComponent<host::ShooterManager>();
}

void Aiming::Aim() {
    if (shooterManager.alive()) shooterManager->alwaysAim = true;
    host::SetActive(zoomin, false);
    host::SetActive(zoomout, true);
}

void Aiming::NotAim() {
    if (shooterManager.alive()) shooterManager->alwaysAim = false;
    host::SetActive(zoomin, true);
    host::SetActive(zoomout, false);
}

}  // namespace vyk

VYK_REGISTER_AS(Aiming, vyk::Aiming, "Aiming") {
    VYK_FIELDS(type, shooterManager, zoomin, zoomout);
    VYK_HANDLERS(type, Aim, NotAim, Check);
}
