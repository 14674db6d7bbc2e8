/*
 * Starts the level with the driving set-up on and the walking one off, then completes it through
 * GameManager when a collider tagged "Player" enters the volume.
 */
#include "world/CarDelievry.h"

#include "host/physics.h"
#include "host/registry.h"
#include "host/services.h"
#include "play/GameManager.h"
#include "world/SiitingCar.h"

namespace vyk {

void CarDelievry::OnStart() {
    if (CharacterList) CharacterList->SetActive(false);
    if (tpscam) tpscam->SetActive(false);
    if (carrig) carrig->SetActive(true);
    // The driving camera belongs to SiitingCar, so it is switched on only if that instance is
    // already published when this runs.
    if (SiitingCar::instance && SiitingCar::instance->drivecam)
        SiitingCar::instance->drivecam->SetActive(true);
}

void CarDelievry::OnTriggerEnter(host::Collider& other) {
    if (other.gameObject().tag() != "Player") return;
    host::Log::Write("CarDeleivered");
    if (GameManager::instance) GameManager::instance->LevelComplete();
}

}  // namespace vyk

VYK_REGISTER_AS(CarDelievry, vyk::CarDelievry, "CarDelievry") {
    VYK_FIELDS(type, CharacterList, tpscam, carrig);
}
