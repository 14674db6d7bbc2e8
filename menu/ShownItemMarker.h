#pragma once
// Keeps an object by the item a carousel shop shows: a marker on the gun shop's rack under the
// gun whose name, price and damage the panel gives (the rack holds every gun at once), or the
// showroom's camera in front of the car on show, so that the car stands in the middle of the
// screen, clear of the arrows, whichever display it is on.
#include "host/math.h"
#include "host/object.h"
#include "menu/CarouselShop.h"

namespace vyk {

class ShownItemMarker : public host::Component {
  public:
    host::Ref<CarouselShop> shop;
    // Where the object stands from the shown item's model, in world units.
    host::Vector3 offset{0, -0.6f, 0};
    // Turns the object to face this point above the item's model (a camera looking at it).
    bool facesItem = false;
    host::Vector3 facePoint{0, 1, 0};

    void OnLateUpdate() override;
};

}  // namespace vyk
