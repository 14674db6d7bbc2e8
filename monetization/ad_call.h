#pragma once
// Shows the large banner while its panel is on, and hides it when the panel goes off.
#include "host/object.h"

namespace vyk {

class ad_call : public host::Component {
  public:
    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace vyk
