#pragma once
#include <string>
#include <utility>
#include <vector>
// One gate of a checkpoint course: the player passing it tells whoever subscribed, plays the
// checkpoint sound and removes its minimap icon.
#include "host/object.h"
#include "host/ui.h"

namespace vyk {

class Checkpoint : public host::Component {
  public:
    host::Event<> CheckpointActivated;

    void OnTriggerEnter(host::Collider& other) override;
    // For `vyk check`: a volume that nothing of its scene can enter.
    std::vector<std::pair<std::string, std::string>> Needs() const;
    void OnReleased() override;
};

}  // namespace vyk
