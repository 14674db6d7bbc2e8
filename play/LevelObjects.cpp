/*
 * Turns a 1-based level number into active level objects, and lists the scene data that choice
 * lacks. The caller supplies the saved number and its setter, so this code needs no knowledge of
 * where either lives.
 */
#include "play/LevelObjects.h"

#include <string>

#include "host/services.h"

namespace vyk {

void ChooseLevelObject(const std::vector<host::Ref<host::GameObject>>& levels, bool isTesting,
                       int testLevel, int chosen, const std::function<void(int)>& storeLevel) {
    host::Log::Write(".........Levels LEngth " + std::to_string(levels.size()));
    if (isTesting) {
        // Saved before the range check: with 3 objects, testLevel 5 is stored, i becomes 4 and no
        // object is shown.
        storeLevel(testLevel);
        const int i = testLevel - 1;
        if (i >= 0 && i < static_cast<int>(levels.size()) && levels[i]) levels[i]->SetActive(true);
        return;
    }
    // Writes a state to each object present: chosen 2 turns index 1 on and the rest off.
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i]) levels[i]->SetActive(chosen == static_cast<int>(i) + 1);
}

std::vector<std::pair<std::string, std::string>> LevelObjectNeeds(
    const std::vector<host::Ref<host::GameObject>>& levels, bool isTesting, int testLevel) {
    std::vector<std::pair<std::string, std::string>> needs;
    if (levels.empty())
        needs.push_back(
            {"Levels", "no level objects: no level is switched on, and Next unlocks nothing"});
    // The key keeps the 0-based index and the message the level number: an empty Levels[2] is
    // level 3.
    for (size_t i = 0; i < levels.size(); ++i)
        if (!levels[i])
            needs.push_back(
                {"Levels[" + std::to_string(i) + "]",
                 "no level object: level " + std::to_string(i + 1) + " plays an empty city"});
    if (isTesting && (testLevel < 1 || testLevel > static_cast<int>(levels.size())))
        needs.push_back({"TestLevel", "no level object " + std::to_string(testLevel) + " to test"});
    return needs;
}

}  // namespace vyk
