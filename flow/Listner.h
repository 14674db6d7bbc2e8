#pragma once
// Switches on the audio listener of its own object.
#include "host/object.h"

namespace vyk {

class Listner : public host::Component {
  public:
    void OnStart() override;
};

}  // namespace vyk
