#pragma once
// A rider that walks the path of the scene's "Waypoints" object, child by child, every fixed
// step, and is destroyed at the last point.
#include "host/object.h"

namespace vyk {

class WaypointRider : public host::Component {
  public:
    int _targetWaypoint = 0;
    host::Ref<host::GameObject> _waypoints;  // the path's object; its children are the points
    float movementSpeed = 0;                 // units per second

    void OnStart() override;
    void OnFixedStep() override;
};

}  // namespace vyk
