#pragma once
#include <string>
#include <utility>
#include <vector>
// A failure zone: the player entering it loses the level.
#include "host/object.h"

namespace vyk {

class MissionFailed : public host::Component {
  public:
    void OnTriggerEnter(host::Collider& other) override;
    // For `vyk check`: a volume that nothing of its scene can enter.
    std::vector<std::pair<std::string, std::string>> Needs() const;
};

}  // namespace vyk
