/*
 * Hands the saved level and a setter for it to the shared level-object choice at start, and the
 * same scene fields to the shared check.
 */
#include "play/LevelManager.h"

#include "data/Preferences.h"
#include "host/registry.h"
#include "play/LevelObjects.h"

namespace vyk {

void LevelManager::OnStart() {
    // In testing the saved level passed here is ignored, and the setter overwrites it with
    // TestLevel.
    ChooseLevelObject(Levels, isTesting, TestLevel, Preferences::Instance().Level(),
                      [](int level) { Preferences::Instance().setLevel(level); });
}

std::vector<std::pair<std::string, std::string>> LevelManager::Needs() const {
    return LevelObjectNeeds(Levels, isTesting, TestLevel);
}

}  // namespace vyk

VYK_REGISTER_AS(LevelManager, vyk::LevelManager, "LevelManager") {
    VYK_FIELDS(type, Levels, isTesting, TestLevel);
    type.needs(&vyk::LevelManager::Needs);
}
