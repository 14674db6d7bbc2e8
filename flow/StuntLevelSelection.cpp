#include "flow/StuntLevelSelection.h"

#include "data/Preferences.h"
#include "host/registry.h"

namespace vyk {

void StuntLevelSelection::StoreLevel(int levelNo) {
    Preferences::Instance().setStuntlevels(levelNo);
}

}  // namespace vyk

VYK_REGISTER_AS(StuntLevelSelection, vyk::StuntLevelSelection, "StuntLevelSelection") {
    using T = vyk::StuntLevelSelection;
    type.field("objectivepanel", &T::objectivepanel)
        .field("Levels", &T::Levels)
        .field("LevelsObjective", &T::LevelsObjective)
        .field("Missions", &T::Missions)
        .handler("PressLevel", &T::PressLevel)
        .handler("Level", &T::Level);
}
