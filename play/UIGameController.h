#pragma once
// Holds the engine-force display; registers itself so that a vehicle readout can find it.
#include "host/object.h"
#include "host/statics.h"
#include "host/ui.h"

namespace vyk {

class UIGameController : public host::Component {
  public:
    host::Ref<host::Text> EngineForceView;
    static inline host::Static<host::Ref<UIGameController>> runtime;

    void OnCreated() override;
};

}  // namespace vyk
