#pragma once
// A marker on the gun shop's rack under the gun the shop shows: the rack holds every gun at
// once, and the marker tells which of them the name, price and damage on the panel are of.
#include "host/math.h"
#include "host/object.h"

namespace vyk {

class ShownGunMarker : public host::Component {
  public:
    // Where the marker stands from the shown gun's model, in world units.
    host::Vector3 offset{0, -0.6f, 0};

    void OnLateUpdate() override;
};

}  // namespace vyk
