/*
 * Fills the list once at start by a type search, replacing what it held before.
 */
#include "play/WaypointManager.h"

#include "host/registry.h"

namespace vyk {

void WaypointManager::OnStart() {
    Waypoints = host::GameObject::FindObjectsOfType<Waypoint>();
}

}  // namespace vyk

VYK_REGISTER_AS(WaypointManager, vyk::WaypointManager, "WaypointManager") {
    VYK_FIELDS(type, Waypoints);
}
