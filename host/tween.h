#pragma once
// Value animations driven by scaled game time, stepped after every frame's updates.
//
//   host::Tween::FillAmount(bar, 0.0f, 2.0f, [this] { Refill(); });
//
// A tween starts from the value it finds and moves linearly to the target, taking its first
// step in the next frame. Its completion callback runs exactly once, when it reaches the target
// (a duration of 0 completes at the next step, never at once). It never runs when the tween is
// killed, replaced by a new tween of the same value, or when the target was destroyed (the tween
// then ends silently).
#include <functional>
#include <memory>

#include "host/ref.h"

namespace host {

class Image;

namespace detail {
struct TweenState;
}

class TweenHandle {
  public:
    TweenHandle() = default;
    explicit TweenHandle(std::shared_ptr<detail::TweenState> s) : s_(std::move(s)) {}
    // Stops the tween where it is; its callback will not run. Harmless when already over.
    void Kill();
    // Not yet completed, killed or replaced.
    bool active() const;

  private:
    std::shared_ptr<detail::TweenState> s_;
};

namespace Tween {
// Moves the image's fillAmount to `to` over `duration` seconds of game time.
TweenHandle FillAmount(Ref<Image> image, float to, float duration,
                       std::function<void()> onComplete = {});
// Kills every tween of that image.
void KillAll(const Ref<Image>& image);
}  // namespace Tween

}  // namespace host
