/*
 * Saves the chosen story level in the preferences under the level setting, apart from the stunt
 * choice.
 */
#include "flow/LevelSelection.h"

#include "data/Preferences.h"
#include "host/registry.h"

namespace vyk {

void LevelSelection::StoreLevel(int levelNo) {
    Preferences::Instance().setLevel(levelNo);
}

}  // namespace vyk

VYK_REGISTER_AS(LevelSelection, vyk::LevelSelection, "LevelSelection") {
    vyk::DescribeLevelList(type);
}
