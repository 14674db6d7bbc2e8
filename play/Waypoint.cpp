/*
 * Switches off the object's shape renderer at start, if it has one.
 */
#include "play/Waypoint.h"

#include "host/registry.h"
#include "host/render.h"

namespace vyk {

void Waypoint::OnStart() {
    if (auto renderer = GetComponent<host::ShapeRenderer>()) renderer->setEnabled(false);
}

}  // namespace vyk

VYK_REGISTER_AS(Waypoint, vyk::Waypoint, "Waypoint") {}
