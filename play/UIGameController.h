#pragma once
// Holds the engine-force display; registers itself so that a vehicle readout can find it, and
// shows the speed of the car the player drives there, in km/h, while it is on.
#include "host/object.h"
#include "host/statics.h"
#include "host/ui.h"

namespace vyk {

class UIGameController : public host::Component {
  public:
    host::Ref<host::Text> EngineForceView;
    static inline host::Static<host::Ref<UIGameController>> runtime;

    void OnCreated() override;
    void OnUpdate() override;

  private:
    int shown_ = -1;
};

}  // namespace vyk
