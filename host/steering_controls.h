#pragma once
// The car control canvas's steering part, one of three by the vehicle kit's mobile-controller
// setting (CarController::mobileController): the Left and Right arrows, the device's tilt, or the
// on-screen steering wheel. The scheme picked on the control-scheme panel is the one shown.
#include "host/object.h"
#include "host/ref.h"

namespace host {

class SteeringControls final : public Component {
  public:
    Ref<GameObject> arrows;  // setting 0
    Ref<GameObject> tilt;    // setting 1
    Ref<GameObject> wheel;   // setting 2

    void OnEnabled() override { Show(); }
    void OnUpdate() override { Show(); }

  private:
    void Show();
};

}  // namespace host
