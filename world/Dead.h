#pragma once
// A volume that kills when an enemy touches it: the damage manager created last dies, whichever
// target that is.
#include "host/object.h"

namespace vyk {

class Dead : public host::Component {
  public:
    void OnCollisionEnter(const host::Collision& collision) override;
};

}  // namespace vyk
