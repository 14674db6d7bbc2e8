#pragma once
// A menu screen that fades in and out through its canvas group's opacity, blocks pointer input
// while shown, raises show and hide events, runs a follow-up action when a fade ends, and closes
// from its back button with an interstitial.
#include <functional>
#include <vector>

#include "host/object.h"
#include "host/ui.h"

namespace vyk {

class UIScreen : public host::Component {
  public:
    using Action = std::function<void()>;

    host::Ref<host::Button> backButton;
    // Listeners bound in the scene, raised when a show or a hide starts.
    std::vector<host::ButtonBinding> OnShow;
    std::vector<host::ButtonBinding> OnHide;

    void OnCreated() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroyed() override;

    bool isVisible() const { return visibility; }
    // Retargets the fade only: pointer blocking, events and the follow-up action stay.
    void setIsVisible(bool v);

    void Show(Action postFadeAction);
    void Hide(Action postFadeAction);
    // For scene bindings: a show or hide without a follow-up action.
    void Show() { Show(nullptr); }
    void Hide() { Hide(nullptr); }
    void ToggleInteractivity(bool val);
    static bool IsApproximately(float a, float b, float tolerance);
    // The back button: closes the screen, then an interstitial.
    void BonusPanel();

    bool fading() const { return isFading; }
    float alpha() const;

  private:
    void StartFade(float target);
    void Raise(const std::vector<host::ButtonBinding>& listeners);

    bool visibility = true;
    bool isFading = false;
    float targetAlpha = 1;
    float currentVelocity = 0;
    float timeToFade = 0.15f;
    Action _postFadeAction;
    host::Ref<host::CanvasGroup> canvasGroup;
    host::ListenerId backListener_ = 0;
};

}  // namespace vyk
