#pragma once
// Pause and quit as on a phone: Escape (a phone's back) and P pause a level and resume it, by
// pressing the level's own pause or resume button; elsewhere Escape asks whether to leave the
// game, and only a yes quits. The question is drawn by the window over everything; while it is
// up the game waits.
#include <functional>

#include "app/window/draw2d.h"
#include "host/math.h"
#include "host/ui.h"
#include "runtime/scene_index.h"

namespace app {

enum class BackKey { Escape, Pause };

class LeaveGuard {
  public:
    // A back key: presses the pause or resume button the scene shows and returns true, or
    // (Escape only, with no such button) puts the question up. False when it did nothing.
    // `pressing` hears of a button just before it is pressed (a recording writes it down).
    bool Back(BackKey key, runtime::SceneIndex& scene,
              const std::function<void(host::Button&)>& pressing = {});
    bool asking() const { return asking_; }
    // The question taken down without quitting.
    void Cancel() { asking_ = false; }
    // A click at `point` (window pixels, y down) while asking: the buttons answer, elsewhere
    // nothing. Returns true when the answer is to quit.
    bool Click(host::Vector2 point, host::Vector2 screen);
    void Draw(Draw2D& d2, host::Vector2 screen, host::Vector2 pointer) const;

    // The question's box and its two buttons.
    static host::Rect Box(host::Vector2 screen);
    static host::Rect QuitButton(host::Vector2 screen);
    static host::Rect StayButton(host::Vector2 screen);

  private:
    bool asking_ = false;
};

}  // namespace app
