#pragma once
// Player input as game code reads it: the primary pointer (mouse button or touch), the named
// buttons of the touch-input kit (read while held), the virtual buttons (read for a press in
// the current frame) and the steering axes. The names are the controls of host/controls.h. The
// window feeds it from the mouse, touches and keys; scripts from `hold`, `tap` and `steering`.
#include <string>
#include <string_view>

#include "host/controls.h"
#include "host/math.h"
#include "host/object.h"

namespace host::Input {

// The primary pointer is down.
bool PointerHeld();
// Screen position of the primary pointer, in pixels from the lower left corner.
Vector2 PointerPosition();
// A touch-input button is held this frame.
bool ButtonHeld(std::string_view name);
// A virtual button went down in this frame.
bool ButtonDown(std::string_view name);
// Where an axis stands (Controls::Tilt, Controls::Wheel), -1 to 1; 0 until something sets it.
float Axis(std::string_view name);

}  // namespace host::Input

namespace host {

// An on-screen button of the virtual-button input: bound to a UI button's click (its handler
// Tap), it makes the named virtual button go down in the next frame, as the window's keys and a
// script's `tap` do.
class VirtualButton : public Component {
  public:
    std::string buttonName;

    void Tap();
};

}  // namespace host
