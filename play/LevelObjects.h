#pragma once
// The choice both level managers make at the start of the level scene.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/object.h"

namespace vyk {

// Logs the number of level objects; then, when testing, stores the test level and shows its
// object (the others keep their scene state); otherwise shows only the object of `chosen`
// (1-based; 0 shows none).
void ChooseLevelObject(const std::vector<host::Ref<host::GameObject>>& levels, bool isTesting,
                       int testLevel, int chosen, const std::function<void(int)>& storeLevel);

// What a level manager's scene data leaves out: level objects, or a test level among them.
std::vector<std::pair<std::string, std::string>> LevelObjectNeeds(
    const std::vector<host::Ref<host::GameObject>>& levels, bool isTesting, int testLevel);

}  // namespace vyk
