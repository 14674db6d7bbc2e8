#pragma once
// Keys for the kits' on-screen controls: each key stands for a named touch-input button (held
// while the key is down) or a named virtual button (down for the one frame after the key goes
// down). The names are the game's controls (host/controls.h), the ones the scenes give their
// pads and that `hold NAME S` and `tap NAME` use in scenario scripts.
#include <SDL2/SDL_scancode.h>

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

namespace app {

using ControlKind = host::ControlKind;

struct KeyBinding {
    SDL_Scancode key;
    ControlKind kind;       // the control's own kind in host/controls.h
    std::string_view name;  // a control of host/controls.h
    const char* keyLabel;   // for --help and docs/window.md
};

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
    // The pointer went down at a screen point (y up): true when it is on a pad, which it then
    // holds (or taps) until it goes up.
    bool TouchDown(host::Vector2 point, host::Vector2 screen);
    void TouchMove(host::Vector2 point);
    void TouchUp();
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

    ControlSink sink_;
    std::map<std::string, int, std::less<>> held_;
    std::vector<std::string> tapped_;
    // The pad under the pointer while it is down.
    host::Ref<host::GameObject> pad_;
    std::string padHeld_;  // the held control it holds, if any
    bool onWheel_ = false;
    host::Vector2 wheelCentre_, wheelFrom_;
    float wheelTouch_ = 0, wheel_ = 0, tilt_ = 0;
};

}  // namespace app
