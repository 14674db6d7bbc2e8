#pragma once
// The city's sun: circles the world origin about the x axis, once every 36 s of game time,
// always facing the centre.
#include "host/object.h"

namespace vyk {

class Sun : public host::Component {
  public:
    void OnFixedStep() override;
};

}  // namespace vyk
