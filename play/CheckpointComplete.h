#pragma once
// The end of a checkpoint course: reached by the player or the helicopter, the level is complete.
#include "host/object.h"

namespace vyk {

class CheckpointComplete : public host::Component {
  public:
    void OnTriggerEnter(host::Collider& other) override;
};

}  // namespace vyk
