#pragma once
#include <string>
#include <utility>
#include <vector>
// The end of a checkpoint course: reached by the player or the helicopter, the level is complete.
#include "host/object.h"

namespace vyk {

class CheckpointComplete : public host::Component {
  public:
    void OnTriggerEnter(host::Collider& other) override;
    // For `vyk check`: a volume that nothing of its scene can enter.
    std::vector<std::pair<std::string, std::string>> Needs() const;
};

}  // namespace vyk
