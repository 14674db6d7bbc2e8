#pragma once
// One gate of a checkpoint course: the player passing it tells whoever subscribed, plays the
// checkpoint sound and removes its minimap icon.
#include "host/object.h"
#include "host/ui.h"

namespace vyk {

class Checkpoint : public host::Component {
  public:
    host::Event<> CheckpointActivated;

    void OnTriggerEnter(host::Collider& other) override;
    void OnReleased() override;
};

}  // namespace vyk
