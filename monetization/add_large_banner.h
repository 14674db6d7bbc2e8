#pragma once
// Shows the large banner when its panel comes on; it stays until something else hides it.
#include "host/object.h"

namespace vyk {

class add_large_banner : public host::Component {
  public:
    void OnEnabled() override;
};

}  // namespace vyk
