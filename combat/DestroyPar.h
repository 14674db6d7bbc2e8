#pragma once
// Removes its own object 1.5 s after it starts (a played-out particle effect).
#include "host/object.h"

namespace vyk {

class DestroyPar : public host::Component {
  public:
    void OnStart() override;
    void Destroy();
};

}  // namespace vyk
