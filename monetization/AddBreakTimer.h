#pragma once
// The ad-break overlay: each time it is switched on it counts down, shows "AD BREAK", asks for
// an interstitial and switches itself off.
#include <cstdint>

#include "host/object.h"
#include "host/sequence.h"
#include "host/ui.h"

namespace vyk {

class AddBreakTimer : public host::Component {
  public:
    // Seconds left; the first run starts from the scene's value, later runs from 3.
    int32_t Countdowntimer = 3;
    host::Ref<host::Text> CountdownText;

    void OnEnabled() override;
    // Starts a run of the countdown (for a button or an animation event).
    void AddCalling();

  private:
    host::Sequence CountdownStart();
};

}  // namespace vyk
