#pragma once
// The zoom buttons with the shooter manager the scene gives: aiming switches always-aim on and
// keeps the zoom-in button shown (the zoom-out button is never shown by aiming).
#include "host/object.h"
#include "host/shooter.h"

namespace vyk {

class NewAiming : public host::Component {
  public:
    host::Ref<host::ShooterManager> shooterManager;
    host::Ref<host::GameObject> zoomin;
    host::Ref<host::GameObject> zoomout;

    void OnCreated() override;

    void Aim();
    void NotAim();
    // Looks nothing up: the scene's shooter manager is used.
    void Check();
};

}  // namespace vyk
