#pragma once
// The minimap icon of a level object (a checkpoint, a pick-up point).
#include "host/object.h"

namespace vyk {

// Removes at once the icon of the minimap item on `object`, if it has one.
void RemoveMapIcon(host::GameObject& object);

}  // namespace vyk
