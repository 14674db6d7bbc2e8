#pragma once
// The tank's entry volume: standing in it shows the tank's get-in button.
#include "host/object.h"
#include "host/statics.h"
#include "host/ui.h"

namespace vyk {

class DriveTank : public host::Component {
  public:
    host::Ref<host::Button> TankIn;
    host::Ref<host::Button> TankOut;
    host::Ref<host::GameObject> Aimcanvas;  // hidden while driving the tank
    static inline host::Static<host::Ref<DriveTank>> _instnce;

    void OnStart() override;
    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerExit(host::Collider& other) override;
    void ButtonACTIVATION();
};

}  // namespace vyk
