#pragma once
// Asks for an interstitial when its object is created.
#include "host/object.h"

namespace vyk {

class call_ad : public host::Component {
  public:
    void OnCreated() override;
};

}  // namespace vyk
