#pragma once
#include <string>
#include <utility>
#include <vector>
// A finish volume: the player reaching it completes the level, and its marker stops and goes.
#include "host/object.h"

namespace vyk {

class LevelComplete : public host::Component {
  public:
    void OnTriggerEnter(host::Collider& other) override;
    // For `vyk check`: a volume that nothing of its scene can enter.
    std::vector<std::pair<std::string, std::string>> Needs() const;
};

}  // namespace vyk
