/*
 * Keeps the pointer, the held and tapped controls and the axes, written through InputState and
 * read by game code through host::Input. Both sides reach the same state through Of. held_ maps a
 * name to the real time at which it lapses, while down_ lasts for one frame. EndOfFrame clears the
 * taps and lapsed holds, so it has to run after the frame's readers.
 */
#include "runtime/input.h"

#include <limits>

#include "host/input.h"
#include "host/registry.h"

namespace runtime {

namespace {
// Constructing this static hands over the factory before any InputState is needed.
SubsystemRegistration registration([]() -> std::unique_ptr<Subsystem> {
    return std::make_unique<InputState>();
});
}  // namespace

InputState& InputState::Of(World& w) {
    return *w.Get<InputState>();
}

void InputState::SetPointer(bool held, host::Vector2 position) {
    pointerHeld_ = held;
    pointer_ = position;
}

void InputState::Hold(std::string_view name, double seconds) {
    World& w = World::Current();
    // Zero or less releases the control. Otherwise the new deadline replaces the old one, even a
    // later one, and counts in real time, so the time scale does not stretch it.
    if (seconds <= 0)
        held_.erase(std::string(name));
    else
        held_[std::string(name)] = w.realTime() + seconds;
}

void InputState::SetHeld(std::string_view name, bool held) {
    // An infinite deadline never lapses, so the control stays held until it is released or Hold
    // replaces it.
    if (held)
        held_[std::string(name)] = std::numeric_limits<double>::infinity();
    else
        held_.erase(std::string(name));
}

void InputState::Tap(std::string_view name) {
    // Down asks only whether the name is present, so two taps in one frame read as one.
    down_.emplace(name);
}

void InputState::SetAxis(std::string_view name, float value) {
    axes_[std::string(name)] = value;
}

float InputState::Axis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

bool InputState::Held(std::string_view name) const {
    auto it = held_.find(name);
    // The margin keeps a frame that lands on the deadline held: half a second from 2.0 still
    // counts at 2.5, and EndOfFrame then drops it.
    return it != held_.end() && World::Current().realTime() < it->second + 1e-9;
}

bool InputState::Down(std::string_view name) const {
    return down_.count(name) > 0;
}

void InputState::EndOfFrame(World& w) {
    // A tap made between frames is down for the whole next frame, then up again.
    down_.clear();
    // erase returns the next entry; stepping on from the erased one would be invalid.
    for (auto it = held_.begin(); it != held_.end();) {
        if (w.realTime() >= it->second)
            it = held_.erase(it);
        else
            ++it;
    }
}

}  // namespace runtime

namespace host::Input {
using runtime::InputState;
using runtime::World;

bool PointerHeld() {
    return InputState::Of(World::Current()).pointerHeld();
}
Vector2 PointerPosition() {
    return InputState::Of(World::Current()).pointer();
}
bool ButtonHeld(std::string_view name) {
    return InputState::Of(World::Current()).Held(name);
}
bool ButtonDown(std::string_view name) {
    return InputState::Of(World::Current()).Down(name);
}
float Axis(std::string_view name) {
    return InputState::Of(World::Current()).Axis(name);
}
}  // namespace host::Input

namespace host {
void VirtualButton::Tap() {
    // A button without a name does nothing, so no empty name enters the taps.
    if (!buttonName.empty()) runtime::InputState::Of(runtime::World::Current()).Tap(buttonName);
}
}  // namespace host

VYK_REGISTER_AS(VirtualButton, host::VirtualButton, "VirtualButton") {
    using V = host::VirtualButton;
    // The field is declared with the Tap kind to match the handler, which taps the control and
    // never holds it.
    type.control("buttonName", &V::buttonName, host::ControlKind::Tap).handler("Tap", &V::Tap);
}
