#pragma once
// Collects every waypoint of the loaded scenes before its first frame; nothing reads the list.
#include <vector>

#include "host/object.h"
#include "play/Waypoint.h"

namespace vyk {

class WaypointManager : public host::Component {
  public:
    std::vector<host::Ref<Waypoint>> Waypoints;

    void OnStart() override;
};

}  // namespace vyk
