#pragma once
// The runtime side of player input: what the window or a script feeds in.
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "host/math.h"
#include "runtime/world.h"

namespace runtime {

class InputState : public Subsystem {
  public:
    static InputState& Of(World& w);

    void SetPointer(bool held, host::Vector2 position = {});
    // Holds a touch-input button for that many seconds of real time (0 releases it).
    void Hold(std::string_view name, double seconds);
    void SetHeld(std::string_view name, bool held);
    // A virtual button goes down in the next frame, for that frame only.
    void Tap(std::string_view name);
    // An axis (host::Controls::Tilt, Wheel) stands at `value` (-1..1) until set again.
    void SetAxis(std::string_view name, float value);

    bool pointerHeld() const { return pointerHeld_; }
    host::Vector2 pointer() const { return pointer_; }
    bool Held(std::string_view name) const;
    bool Down(std::string_view name) const;
    float Axis(std::string_view name) const;

    void EndOfFrame(World& w) override;

  private:
    bool pointerHeld_ = false;
    host::Vector2 pointer_;
    // name -> real time until which it is held (infinity: until released)
    std::map<std::string, double, std::less<>> held_;
    std::set<std::string, std::less<>> down_;
    std::map<std::string, float, std::less<>> axes_;
};

}  // namespace runtime
