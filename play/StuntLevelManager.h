#pragma once
// Switches on the chosen stunt level's object when the level scene starts. The number of level
// objects also caps the unlock level.
#include <utility>
#include <vector>

#include "host/object.h"

namespace vyk {

class StuntLevelManager : public host::Component {
  public:
    std::vector<host::Ref<host::GameObject>> Levels;  // element 0 is stunt level 1
    bool isTesting = false;
    int TestLevel = 1;  // 1-based

    void OnStart() override;
    // What the scene leaves out that the rules need (`vyk check` names it).
    std::vector<std::pair<std::string, std::string>> Needs() const;
};

}  // namespace vyk
