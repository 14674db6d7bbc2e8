#pragma once
// A failure zone: the player entering it loses the level.
#include "host/object.h"

namespace vyk {

class MissionFailed : public host::Component {
  public:
    void OnTriggerEnter(host::Collider& other) override;
};

}  // namespace vyk
