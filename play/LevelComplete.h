#pragma once
// A finish volume: the player reaching it completes the level, and its marker stops and goes.
#include "host/object.h"

namespace vyk {

class LevelComplete : public host::Component {
  public:
    void OnTriggerEnter(host::Collider& other) override;
};

}  // namespace vyk
