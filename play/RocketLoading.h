#pragma once
// The loading screen's rocket ornament: placed at its resting depth once loaded, otherwise it
// plays its flight each time it comes on.
#include "host/object.h"

namespace vyk {

class RocketLoading : public host::Component {
  public:
    bool isLoaded = false;

    void OnEnabled() override;
};

}  // namespace vyk
