#pragma once
// The player's health controller with the revive offer: at 0 health the game pauses for ten
// seconds of real time with a revive button; a rewarded video brings the player back with 300
// health, the end of the countdown lets the player die, and so does the player's "no thanks" at
// once. A controller without a revive panel (an enemy's) is the kit's own.
#include "host/object.h"
#include "host/sequence.h"
#include "host/shooter.h"
#include "host/ui.h"

namespace vyk {

class ReviveHealthController : public host::HealthController {
  public:
    host::Ref<host::GameObject> revive_panel;
    host::Ref<host::Button> revive_btn;
    // The panel's "no thanks": the offer ends at once (none: only the countdown ends it).
    host::Ref<host::Button> decline_btn;
    host::Ref<host::Text> Timer;
    bool check_death = false;
    bool dead_ = false;

    void OnCreated() override;
    void setCurrentHealth(float v) override;
    bool isDead() override;
    void revive();
    void onclickrevive_btn();
    // The player declines the offer: it ends now as its countdown's end would.
    void onclickdecline_btn();

  private:
    host::Sequence check_timer();
    void Reward();
    // The end of the offer without a revive: the player dies when the offer still stands.
    void EndOffer();
    bool OffersRevive() const { return static_cast<bool>(revive_panel); }
    bool offerRunning_ = false;
    int offer_ = 0;  // counts the offers started: a countdown of an earlier one has no say
};

}  // namespace vyk
