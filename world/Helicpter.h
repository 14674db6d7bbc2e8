#pragma once
// A second way into a helicopter: walking into this volume hands the helicopter's controls to
// the player at once.
#include "host/object.h"

namespace vyk {

class Helicpter : public host::Component {
  public:
    host::Ref<host::GameObject> AimCanvas;
    host::Ref<host::GameObject> touchcanvas;  // the helicopter's touch controls
    host::Ref<host::GameObject> footcanvas;
    host::Ref<host::GameObject> Helicop;

    void OnTriggerEnter(host::Collider& other) override;
};

}  // namespace vyk
