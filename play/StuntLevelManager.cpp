/*
 * Runs the shared level-object choice on the stunt level preference when the scene starts, and the
 * shared scene check on the same three fields.
 */
#include "play/StuntLevelManager.h"

#include "data/Preferences.h"
#include "host/registry.h"
#include "play/LevelObjects.h"

namespace vyk {

void StuntLevelManager::OnStart() {
    // Only testing calls the setter; in normal play the saved stunt level is just read.
    ChooseLevelObject(Levels, isTesting, TestLevel, Preferences::Instance().Stuntlevels(),
                      [](int level) { Preferences::Instance().setStuntlevels(level); });
}

std::vector<std::pair<std::string, std::string>> StuntLevelManager::Needs() const {
    return LevelObjectNeeds(Levels, isTesting, TestLevel);
}

}  // namespace vyk

VYK_REGISTER_AS(StuntLevelManager, vyk::StuntLevelManager, "StuntLevelManager") {
    VYK_FIELDS(type, Levels, isTesting, TestLevel);
    type.needs(&vyk::StuntLevelManager::Needs);
}
