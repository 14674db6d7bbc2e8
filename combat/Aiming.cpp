#include "combat/Aiming.h"

#include "combat/Characters.h"
#include "host/registry.h"

namespace vyk {

namespace {
void SetShown(const host::Ref<host::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}
}  // namespace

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
    SetShown(zoomin, false);
    SetShown(zoomout, true);
}

void Aiming::NotAim() {
    if (shooterManager.alive()) shooterManager->alwaysAim = false;
    SetShown(zoomin, true);
    SetShown(zoomout, false);
}

}  // namespace vyk

VYK_REGISTER_AS(Aiming, vyk::Aiming, "Aiming") {
    using T = vyk::Aiming;
    type.field("shooterManager", &T::shooterManager)
        .field("zoomin", &T::zoomin)
        .field("zoomout", &T::zoomout)
        .handler("Aim", &T::Aim)
        .handler("NotAim", &T::NotAim)
        .handler("Check", &T::Check);
}
