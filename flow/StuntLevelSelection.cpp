/*
 * Saves the chosen stunt level under its own preference, so it never overwrites the story choice.
 */
#include "flow/StuntLevelSelection.h"

#include "data/Preferences.h"
#include "host/registry.h"

namespace vyk {

void StuntLevelSelection::StoreLevel(int levelNo) {
    Preferences::Instance().setStuntlevels(levelNo);
}

}  // namespace vyk

VYK_REGISTER_AS(StuntLevelSelection, vyk::StuntLevelSelection, "StuntLevelSelection") {
    vyk::DescribeLevelList(type);
}
