#pragma once
// The end of a stunt course: the player reaching it completes the level.
#include "host/object.h"

namespace vyk {

class StuntsFinishing : public host::Component {
  public:
    void OnTriggerEnter(host::Collider& other) override;
};

}  // namespace vyk
