#include "play/ReviveHealthController.h"

#include <string>

#include "host/registry.h"
#include "host/services.h"
#include "host/time.h"
#include "monetization/AdsManager.h"

namespace vyk {

void ReviveHealthController::OnCreated() {
    host::HealthController::OnCreated();
    host::Ref<ReviveHealthController> self(this);
    if (revive_btn) revive_btn->AddListener([self] { self->onclickrevive_btn(); });
    if (decline_btn) decline_btn->AddListener([self] { self->onclickdecline_btn(); });
}

void ReviveHealthController::setCurrentHealth(float v) {
    if (!OffersRevive()) return host::HealthController::setCurrentHealth(v);
    // The event needs a real change, but the death test below also runs when the same value is set
    // again.
    if (v != _currentHealth) {
        _currentHealth = v;
        RaiseChangeHealth(v);
    }
    if (!_isDead && _currentHealth <= 0) {
        // Written at once because the countdown first touches the text a second later.
        if (Timer) Timer->text = "10";
        revive();
        host::Log::Write("222222222222222222");
    } else if (isDead() && _currentHealth > 0) {
        _isDead = false;
    }
}

bool ReviveHealthController::isDead() {
    if (!OffersRevive()) return host::HealthController::isDead();
    if (_isDead) return true;
    if (_currentHealth > 0) return false;
    // Set when an earlier offer has ended; clearing it makes this query open one new offer, not
    // one per call.
    if (dead_) {
        revive();
        host::Log::Write("3333333333333");
        dead_ = false;
        return _isDead;
    }
    return false;
}

void ReviveHealthController::revive() {
    // One offer at a time: a second countdown beside the running one would let the player die
    // twice.
    if (offerRunning_) return;
    offerRunning_ = true;
    ++offer_;
    host::Time::setTimeScale(0);
    if (revive_panel) revive_panel->SetActive(true);
    StartSequence(check_timer());
    host::Log::Write("check_loop");
}

host::Sequence ReviveHealthController::check_timer() {
    const int offer = offer_;
    check_death = true;
    int count = 10;
    while (count >= 0) {
        co_await host::WaitRealtime(1.0f);
        // A revive ended this offer and a new drop started another: that one counts now.
        if (offer != offer_) co_return;
        if (Timer) Timer->text = std::to_string(count);
        count -= 1;
    }
    EndOffer();
}

void ReviveHealthController::EndOffer() {
    offerRunning_ = false;
    if (check_death) {
        _isDead = true;
        RaiseOnDead();
        host::Log::Write("check_death = true");
    }
    host::Log::Write("revive panel close");
    if (revive_panel) revive_panel->SetActive(false);
    host::Time::setTimeScale(1);
    dead_ = true;
}

void ReviveHealthController::onclickdecline_btn() {
    if (!offerRunning_) return;
    // The running countdown has no say from here on.
    ++offer_;
    EndOffer();
}

void ReviveHealthController::onclickrevive_btn() {
    if (!AdsManager::Instance) return;
    host::Ref<ReviveHealthController> self(this);
    AdsManager::Instance->ShowRewarded([self] { self->Reward(); });
}

void ReviveHealthController::Reward() {
    // Set directly: no event, and above the maximum until the next damage.
    _currentHealth = 300;
    // The offer is over: a drop to 0 from here on, while this countdown still runs, is a new
    // offer with its own countdown, not a player left walking at 0 or below.
    offerRunning_ = false;
    if (revive_panel) revive_panel->SetActive(false);
    host::Time::setTimeScale(1);
    check_death = false;
    dead_ = true;
}

}  // namespace vyk

VYK_REGISTER_AS(ReviveHealthController, vyk::ReviveHealthController, "ReviveHealthController") {
    VYK_FIELDS(type, maxHealth, _currentHealth, _isDead, onDead, revive_panel, revive_btn,
               decline_btn, Timer, check_death, dead_);
    VYK_HANDLERS(type, Damage, AddHealth, ResetHealth, revive, onclickrevive_btn,
                 onclickdecline_btn);
}
