#pragma once
// The shooter kit's equipped-item checker as the game sets it up: in the city level scene it
// watches the item manager of the selected character; in every other scene it watches nothing.
#include "host/shooter.h"

namespace vyk {

class PlayerEquippedItemChecker : public host::EquippedItemChecker {
  public:
    // The build index of the city level scene.
    static constexpr int kCityScene = 3;

    void Setup() override;
};

}  // namespace vyk
