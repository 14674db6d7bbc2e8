#pragma once
// Keeps its object across scene loads.
#include "host/object.h"

namespace vyk {

class Dont : public host::Component {
  public:
    void OnCreated() override;
};

}  // namespace vyk
