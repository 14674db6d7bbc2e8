/*
 * Runs a countdown as a timed sequence that writes the seconds left, then asks for an interstitial
 * and switches its own object off. OnEnabled and AddCalling start the same sequence on one shared
 * counter.
 */
#include "monetization/AddBreakTimer.h"

#include <string>

#include "host/registry.h"
#include "monetization/AdsManager.h"

namespace vyk {

void AddBreakTimer::OnEnabled() {
    StartSequence(CountdownStart());
}

void AddBreakTimer::AddCalling() {
    StartSequence(CountdownStart());
}

host::Sequence AddBreakTimer::CountdownStart() {
    while (Countdowntimer > 0) {
        CountdownText->text = std::to_string(Countdowntimer);
        co_await host::Wait(1.0f);
        --Countdowntimer;
    }
    CountdownText->text = "AD BREAK";
    // A negative scene value never reaches 0: the overlay then stays on.
    if (Countdowntimer == 0) {
        AdsManager::Instance->ShowInterstitial();
        co_await host::Wait(0.2f);
        // Set back before the object goes inactive, so the next run shows 3, 2, 1 again.
        Countdowntimer = 3;
        gameObject().SetActive(false);
    }
}

}  // namespace vyk

VYK_REGISTER_AS(AddBreakTimer, vyk::AddBreakTimer, "AddBreakTimer") {
    VYK_FIELDS(type, Countdowntimer, CountdownText);
    VYK_HANDLERS(type, AddCalling);
}
