#pragma once
// A waypoint marker: placed and seen in the editor, not drawn in play.
#include "host/object.h"

namespace vyk {

class Waypoint : public host::Component {
  public:
    void OnStart() override;
};

}  // namespace vyk
