#include "world/GamePlayCars.h"

#include "data/GameConfiguration.h"
#include "flow/GunSelection.h"
#include "host/registry.h"
#include "host/services.h"
#include "world/SiitingCar.h"

namespace vyk {

void GamePlayCars::OnStart() {
    // The stunt car shop stores its car under the selected character's key.
    index = GameConfiguration::GetIntegerPrefsValue(GameConfiguration::characterSelected);
    Cars.clear();
    for (const auto& child : gameObject().children()) Cars.push_back(child);
    for (const auto& car : Cars)
        if (car) car->SetActive(false);
    if (index >= 0 && index < int(Cars.size()) && Cars[size_t(index)])
        Cars[size_t(index)]->SetActive(true);
    const bool stunts = GunSelection::Mode() == 4;
    for (const auto& point : carpoints) {
        if (!stunts || !point || !point->activeInHierarchy()) continue;
        host::Log::Write("true");
        // The last active point wins.
        auto& seats = SiitingCar::instance.get();
        if (seats && seats->carselectst) {
            seats->carselectst->transform().setPosition(point->transform().position());
            seats->carselectst->transform().setRotation(point->transform().rotation());
        }
    }
}

}  // namespace vyk

VYK_REGISTER_AS(GamePlayCars, vyk::GamePlayCars, "GamePlayCars") {
    // After the city is arranged, so that the stand is there to be moved.
    type.priority(11);
    VYK_FIELDS(type, Cars, carpoints);
}
