#include "flow/LevelSelection.h"

#include "data/Preferences.h"
#include "host/registry.h"

namespace vyk {

void LevelSelection::StoreLevel(int levelNo) {
    Preferences::Instance().setLevel(levelNo);
}

}  // namespace vyk

VYK_REGISTER_AS(LevelSelection, vyk::LevelSelection, "LevelSelection") {
    using T = vyk::LevelSelection;
    type.field("objectivepanel", &T::objectivepanel)
        .field("Levels", &T::Levels)
        .field("LevelsObjective", &T::LevelsObjective)
        .field("Missions", &T::Missions)
        .handler("PressLevel", &T::PressLevel)
        .handler("Level", &T::Level);
}
