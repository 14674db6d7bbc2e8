/*
 * Moves a canvas group's alpha towards a target on each update and keeps the logical visible flag
 * apart from the fade's progress. Show and Hide set the target, the flag, the pointer blocking and
 * the follow-up action, then raise the scene listeners at once. OnUpdate does the fading and runs
 * the action on arrival, so without a canvas group the action does not run.
 */
#include "menu/UIScreen.h"

#include <cmath>
#include <string>
#include <utility>

#include "host/math.h"
#include "host/registry.h"
#include "host/services.h"
#include "host/time.h"
#include "monetization/AdsManager.h"

namespace vyk {

void UIScreen::OnCreated() {
    canvasGroup = GetComponent<host::CanvasGroup>();
}

void UIScreen::OnStart() {
    host::Ref<UIScreen> self(this);
    if (backButton) backListener_ = backButton->AddListener([self] { self->BonusPanel(); });
}

void UIScreen::OnDestroyed() {
    // The back button's listener holds this screen.
    if (backButton) backButton->RemoveListener(backListener_);
}

void UIScreen::OnUpdate() {
    if (!isFading || !canvasGroup) return;
    // The speed is kept in currentVelocity between frames, so a fade reversed halfway turns
    // smoothly instead of restarting from rest.
    float a = host::Mathf::SmoothDamp(canvasGroup->alpha, targetAlpha, currentVelocity, timeToFade,
                                      host::Time::deltaTime());
    canvasGroup->alpha = a;
    // Damping only creeps towards its target, so a gap below 0.01 counts as arrival: 0.995 on the
    // way to 1 snaps to 1.
    if (!IsApproximately(a, targetAlpha, 0.01f)) return;
    canvasGroup->alpha = targetAlpha;
    isFading = false;
    // Kept after it ran: a later fade started through isVisible runs it again.
    if (_postFadeAction) _postFadeAction();
}

void UIScreen::StartFade(float target) {
    targetAlpha = target;
    isFading = true;
}

void UIScreen::setIsVisible(bool v) {
    visibility = v;
    StartFade(v ? 1.0f : 0.0f);
}

void UIScreen::Show(Action postFadeAction) {
    StartFade(1);
    visibility = true;
    ToggleInteractivity(true);
    // Replaces the action of an unfinished fade, which then does not run; the overload without
    // arguments clears it.
    _postFadeAction = std::move(postFadeAction);
    Raise(OnShow);
}

void UIScreen::Hide(Action postFadeAction) {
    StartFade(0);
    visibility = false;
    ToggleInteractivity(false);
    _postFadeAction = std::move(postFadeAction);
    Raise(OnHide);
}

void UIScreen::ToggleInteractivity(bool val) {
    if (!canvasGroup) {
        host::Log::Write(gameObject().name());
        return;
    }
    canvasGroup->blocksRaycasts = val;
}

bool UIScreen::IsApproximately(float a, float b, float tolerance) {
    return std::fabs(a - b) < tolerance;
}

void UIScreen::BonusPanel() {
    gameObject().SetActive(false);
    AdsManager::ShowInterstitialIfAny();
}

float UIScreen::alpha() const {
    return canvasGroup ? canvasGroup->alpha : 1.0f;
}

void UIScreen::Raise(const std::vector<host::ButtonBinding>& listeners) {
    // The scene's listeners, called through the registry as a button click calls them.
    const auto copy = listeners;
    for (const host::ButtonBinding& b : copy) {
        // An earlier handler in this loop may have destroyed a later target, so each one is
        // checked just before its call.
        if (!b.target.alive()) continue;
        host::Component& target = *b.target;
        const host::TypeInfo* type =
            target.typeInfo() ? target.typeInfo() : host::Registry::TypeOf(target);
        if (!type) continue;
        const host::ArgKind kind = b.argument.kind();
        if (const host::HandlerInfo* h = type->FindHandler(b.handler, kind)) {
            h->call(target, b.argument);
        } else {
            host::Log::Error("UIScreen " + gameObject().name() + ": no handler " + b.handler +
                             " on " + type->name);
        }
    }
}

}  // namespace vyk

VYK_REGISTER_AS(UIScreen, vyk::UIScreen, "UIScreen") {
    VYK_FIELDS(type, backButton, OnShow, OnHide);
    // Show is overloaded; the empty parameter list picks the version a scene binding can call.
    VYK_HANDLER_OF(type, Show, ());
    VYK_HANDLER_OF(type, Hide, ());
    VYK_HANDLERS(type, ToggleInteractivity, BonusPanel);
}
