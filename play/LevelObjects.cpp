#include "play/LevelObjects.h"

#include <string>

#include "host/services.h"

namespace vyk {

void ChooseLevelObject(const std::vector<host::Ref<host::GameObject>>& levels, bool isTesting,
                       int testLevel, int chosen, const std::function<void(int)>& storeLevel) {
    host::Log::Write(".........Levels LEngth " + std::to_string(levels.size()));
    if (isTesting) {
        storeLevel(testLevel);
        const int i = testLevel - 1;
        if (i >= 0 && i < static_cast<int>(levels.size()) && levels[i]) levels[i]->SetActive(true);
        return;
    }
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i]) levels[i]->SetActive(chosen == static_cast<int>(i) + 1);
}

}  // namespace vyk
