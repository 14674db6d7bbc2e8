#pragma once
// A tutorial step's button: advances the tutorial on its first press only.
#include "host/object.h"

namespace vyk {

class StatusCheck : public host::Component {
  public:
    bool status = false;

    void BtnFn();
};

}  // namespace vyk
