/*
 * Reads the stored cash balance at start and keeps the text component found then, which InitCash
 * later rewrites from a fresh read, leaving Score as it was.
 */
#include "data/ScoreManager.h"

#include <string>

#include "data/GameConfiguration.h"
#include "host/registry.h"

namespace vyk {

void ScoreManager::InitCash() {
    scoretext.get()->text =
        std::to_string(GameConfiguration::GetIntegerPrefsValue(GameConfiguration::gameCashKey));
}

void ScoreManager::OnStart() {
    scoretext = GetComponent<host::Text>();
    Score = GameConfiguration::GetIntegerPrefsValue(GameConfiguration::gameCashKey);
}

}  // namespace vyk

VYK_REGISTER_AS(ScoreManager, vyk::ScoreManager, "ScoreManager") {
    VYK_INSTANCE(type, scoretext);
}
