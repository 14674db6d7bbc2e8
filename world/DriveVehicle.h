#pragma once
// A drivable car's entry volume: standing in it shows the get-in button and makes the car the
// one the get-in button enters; walking out disables the car's controller.
#include "host/object.h"
#include "host/statics.h"

namespace vyk {

class DriveVehicle : public host::Component {
  public:
    static inline host::Static<host::Ref<DriveVehicle>> Instance;
    host::Ref<host::GameObject> car;
    host::Ref<host::GameObject> button;        // get in
    host::Ref<host::GameObject> AimCanvas;     // the on-foot aim canvas
    host::Ref<host::GameObject> Caroutbutton;  // get out

    void OnStart() override;
    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerExit(host::Collider& other) override;

  private:
    void DisableCar();
};

}  // namespace vyk
