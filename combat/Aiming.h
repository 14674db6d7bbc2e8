#pragma once
// The zoom buttons of the on-foot controls: aiming switches the selected character's shooter
// manager to always aim and swaps the zoom-in button for the zoom-out one.
#include "host/object.h"
#include "host/shooter.h"

namespace vyk {

class Aiming : public host::Component {
  public:
    // The selected character's, looked up 0.5 s after creation.
    host::Ref<host::ShooterManager> shooterManager;
    host::Ref<host::GameObject> zoomin;
    host::Ref<host::GameObject> zoomout;

    void OnCreated() override;

    void Aim();
    void NotAim();
    void Check();
};

}  // namespace vyk
