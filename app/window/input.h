#pragma once
// Keys for the kits' on-screen controls: each key stands for a named touch-input button (held
// while the key is down) or a named virtual button (down for the one frame after the key goes
// down). The names are the game's controls (host/controls.h), the ones the scenes give their
// pads and that `hold NAME S` and `tap NAME` use in scenario scripts.
#ifdef __EMSCRIPTEN__
#include <SDL/SDL_scancode.h>  // emscripten's copy: the same key numbers, no SDL library
#else
#include <SDL2/SDL_scancode.h>
#endif

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/controls.h"
#include "host/math.h"
#include "host/object.h"
#include "host/ref.h"
#include "host/ui.h"

namespace app {

using ControlKind = host::ControlKind;

struct KeyBinding {
    SDL_Scancode key;
    ControlKind kind;       // the control's own kind in host/controls.h
    std::string_view name;  // a control of host/controls.h
    const char* keyLabel;   // for --help and docs/window.md
};

// A key for a button of host/controls.h, of the kind the list gives it: a name that is not in
// the list, or an axis, does not compile.
consteval KeyBinding Bind(SDL_Scancode key, std::string_view control, const char* label) {
    for (const host::ControlName& c : host::Controls::kAll)
        if (c.name == control && c.kind != ControlKind::Axis) return {key, c.kind, control, label};
    throw "a key stands for a button of host/controls.h";
}

// The default table (also what `vyk play --help` prints).
const std::vector<KeyBinding>& KeyBindings();
// The --help text for the keys.
std::string KeyHelp();

// Where the named controls go. The kits' input layers plug in here; until they do the controls
// are only tracked (the --stats readout shows them).
struct ControlSink {
    std::function<void(std::string_view name, bool down)> hold;
    std::function<void(std::string_view name)> tap;
    // An axis (host::Controls::Tilt, Wheel) stands at `value`, -1 to 1.
    std::function<void(std::string_view name, float value)> axis;
};

// The kind of a named control (host/controls.h): held while a key or a finger is on it, tapped,
// or an axis; none for a name that is no control.
std::optional<ControlKind> KindOfControl(std::string_view name);

// An on-screen pad of the kits' control canvases: a UI image whose sprite names a pad ("pad",
// "round pad"), on an object named after the control it stands for (Forward, Jump, Fire1). The
// pad named after the Wheel axis is the steering wheel, turned by dragging round its centre.
bool IsTouchPad(const host::GameObject& g);
// The pad under a screen point (y up): the topmost element there that takes raycasts, or a pad
// above it; null over a button, over nothing, or over an element of no pad.
host::Ref<host::GameObject> TouchPadAt(host::Vector2 point, host::Vector2 screen);
// The steering wheel's turn, -1 (left) to 1 (right), for a finger that went down at `from` and
// is now at `to`, round the wheel's centre: a quarter turn clockwise is full right.
float WheelTurn(host::Vector2 centre, host::Vector2 from, host::Vector2 to);

class Controls {
  public:
    explicit Controls(ControlSink sink = {}) : sink_(std::move(sink)) {}
    void SetSink(ControlSink sink) { sink_ = std::move(sink); }
    // A key went down (repeat: a held key's auto-repeat, which is ignored) or up.
    void Key(SDL_Scancode key, bool down, bool repeat);
    // A pointer went down at a screen point (y up): true when it is on a pad, which it then
    // holds (or taps) until it goes up. Several fingers hold pads at once, each by its own id
    // (the mouse is kMouse): one thumb on the throttle while the other steers.
    static constexpr long kMouse = -1;
    bool TouchDown(host::Vector2 point, host::Vector2 screen, long finger = kMouse);
    void TouchMove(host::Vector2 point, long finger = kMouse);
    void TouchUp(long finger = kMouse);
    // Once a frame, before the game's: the steering axis of the tilt or wheel scheme in use, from
    // the wheel under the finger or, on a desktop, the Left and Right keys (eased in and out).
    void Steer(float seconds);
    // The wheel's turn (-1..1) and the tilt this layer last set.
    float wheel() const { return wheel_; }
    float tilt() const { return tilt_; }
    // Lets go of everything (the window lost focus).
    void ReleaseAll();
    // What is held now and what was tapped since the last call, for the readout.
    std::string Describe();

  private:
    void Hold(const std::string& name, bool down);
    bool Holding(std::string_view name) const { return held_.count(name) > 0; }

    // A pointer on a pad, from the moment it went down on it until it comes up.
    struct Touch {
        host::Ref<host::GameObject> pad;
        std::string held;  // the held control it holds, if any
        bool onWheel = false;
        host::Vector2 wheelCentre, wheelFrom;
        float wheelTouch = 0;
    };
    const Touch* WheelTouch() const;

    ControlSink sink_;
    std::map<std::string, int, std::less<>> held_;
    std::vector<std::string> tapped_;
    std::map<long, Touch> touches_;
    float wheel_ = 0, tilt_ = 0;
};

// Several fingers on the screen at once, as a phone's player uses them: each finger that goes
// down on a button presses it when it comes up over it (as a click does), one on a pad holds
// its control (Controls), one on a slider or a scrollbar drags it, and the first on none of these
// turns the camera: the game reads it as the held pointer (host::Input) until it comes up.
class Fingers {
  public:
    explicit Fingers(Controls& controls) : controls_(controls) {}
    // What the fingers did to the UI, for a recording of the session: a press that took (at the
    // point it was let go) and a slider or scrollbar dragged to a fraction of its length. The
    // pads reach the controls' sink, and the camera's finger the pointer, on their own.
    struct Report {
        std::function<void(host::Vector2 at, host::Button& button)> press;
        std::function<void(host::Component& dragged, float fraction)> slide;
    };
    void SetReport(Report report) { report_ = std::move(report); }
    // Screen points, y up.
    void Down(long id, host::Vector2 point, host::Vector2 screen);
    void Move(long id, host::Vector2 point, host::Vector2 screen);
    // The finger came up (a press when it is over the button it went down on); cancelled: the
    // system took it (no press).
    void Up(long id, host::Vector2 point, host::Vector2 screen, bool cancelled = false);
    void ReleaseAll();
    bool any() const { return !fingers_.empty(); }
    // The camera's finger: held now or since the last call (one that came and went between two
    // frames still holds for one), and where it is.
    bool TakeCameraHeld();
    host::Vector2 cameraPosition() const { return cameraAt_; }

  private:
    struct Finger {
        host::Vector2 at;
        host::Ref<host::Button> pressed;
        host::Ref<host::Slider> slider;
        host::Ref<host::Scrollbar> bar;
        bool pad = false, camera = false;
    };
    void Drag(Finger& f, host::Vector2 point, host::Vector2 screen);

    Controls& controls_;
    Report report_;
    std::map<long, Finger> fingers_;
    host::Vector2 cameraAt_{-1, -1};
    bool cameraWentDown_ = false;
};

}  // namespace app
