#pragma once
// Makes a destructible prop a target for the shooter kit's weapons: every solid collider of the
// prop (on its object and below) gets a DestructibleCollider with the prop's push strength.
#include "host/object.h"

namespace vyk {

class DestructibleTarget : public host::Component {
  public:
    float forceMultiplier = 0.5f;

    void OnCreated() override;
};

}  // namespace vyk
