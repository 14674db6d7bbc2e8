/*
 * Turns keys and fingers into named controls and UI actions. Keys go through the binding table to
 * Controls, which counts who holds each control and tells its sink only when a hold starts or
 * ends, or when a tap comes. Fingers go to a button, a touch pad, a slider, a scrollbar or the
 * camera, in that order, and keep that role until they are lifted. Steer is meant to run with the
 * elapsed seconds, easing the steering towards the held keys or following a finger on the wheel.
 */
#include "app/window/input.h"

#ifndef __EMSCRIPTEN__
#include <SDL2/SDL_keyboard.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/window/view.h"
#include "host/ui.h"
#include "host/vehicles.h"

namespace app {

const std::vector<KeyBinding>& KeyBindings() {
    namespace C = host::Controls;
    // Built on the first call and shared afterwards, so the returned reference stays good. Several
    // keys may name one control, and the order of the rows is the order in which KeyHelp lists its
    // keys.
    static const std::vector<KeyBinding> table = {
        Bind(SDL_SCANCODE_W, C::Forward, "W"),
        Bind(SDL_SCANCODE_UP, C::Forward, "Up"),
        Bind(SDL_SCANCODE_S, C::Backward, "S"),
        Bind(SDL_SCANCODE_DOWN, C::Backward, "Down"),
        Bind(SDL_SCANCODE_A, C::Left, "A"),
        Bind(SDL_SCANCODE_LEFT, C::Left, "Left"),
        Bind(SDL_SCANCODE_D, C::Right, "D"),
        Bind(SDL_SCANCODE_RIGHT, C::Right, "Right"),
        Bind(SDL_SCANCODE_LSHIFT, C::Nitro, "Left Shift"),
        Bind(SDL_SCANCODE_LALT, C::Run, "Left Alt"),
        Bind(SDL_SCANCODE_LCTRL, C::Brake, "Left Ctrl"),
        Bind(SDL_SCANCODE_F, C::Fire, "F"),
        Bind(SDL_SCANCODE_V, C::Aim, "V"),
        Bind(SDL_SCANCODE_RCTRL, C::Fire, "Right Ctrl"),
        Bind(SDL_SCANCODE_Z, C::Up, "Z"),
        Bind(SDL_SCANCODE_X, C::Down, "X"),
        Bind(SDL_SCANCODE_SPACE, C::Jump, "Space"),
        Bind(SDL_SCANCODE_E, C::Enter, "E"),
        Bind(SDL_SCANCODE_R, C::Reload, "R"),
        Bind(SDL_SCANCODE_C, C::Crouch, "C"),
        // The power characters' five attacks, as their power buttons tap them.
        Bind(SDL_SCANCODE_1, C::H, "1"),
        Bind(SDL_SCANCODE_2, C::U, "2"),
        Bind(SDL_SCANCODE_3, C::L, "3"),
        Bind(SDL_SCANCODE_4, C::K, "4"),
        Bind(SDL_SCANCODE_5, C::O, "5"),
        // The tank's guns: fire, and the next gun.
        Bind(SDL_SCANCODE_T, C::Fire1, "T"),
        Bind(SDL_SCANCODE_G, C::Fire2, "G"),
        // The helicopter turns on the spot.
        Bind(SDL_SCANCODE_Q, C::YawLeft, "Q"),
        Bind(SDL_SCANCODE_Y, C::YawRight, "Y"),
    };
    return table;
}

std::string KeyHelp() {
    std::string out;
    for (ControlKind kind : {ControlKind::Hold, ControlKind::Tap}) {
        out += kind == ControlKind::Hold ? "  held (touch-input buttons):\n"
                                         : "  tapped (virtual buttons):\n";
        // Gathers the keys under their control, sorted by its name, so two rows for one control
        // come out as one line such as "W, Up".
        std::map<std::string, std::string> byName;
        for (const KeyBinding& b : KeyBindings()) {
            if (b.kind != kind) continue;
            std::string& keys = byName[std::string(b.name)];
            keys += (keys.empty() ? "" : ", ") + std::string(b.keyLabel);
        }
        for (const auto& [name, keys] : byName) {
            std::string line = "    " + name;
            // Pads to column 20 so the keys line up; after the indent of four, a name has room for
            // 16 characters.
            line.resize(20, ' ');
            out += line + keys + "\n";
        }
    }
    return out;
}

// Gives nullopt for a name that is not in the controls' list.
std::optional<ControlKind> KindOfControl(std::string_view name) {
    if (const host::ControlName* c = host::Controls::Find(name)) return c->kind;
    return std::nullopt;
}

// A button is never a pad, even with a pad's sprite, so one touch cannot both press and hold. A
// disabled image does not count either.
bool IsTouchPad(const host::GameObject& g) {
    if (g.GetComponent<host::Button>()) return false;
    auto image = g.GetComponent<host::Image>();
    return image && image->enabled() && host::Controls::IsPadSprite(image->sprite);
}

host::Ref<host::GameObject> TouchPadAt(host::Vector2 point, host::Vector2 screen) {
    const host::Ref<host::GameObject> hit = host::Ui::ElementAt(point, screen);
    // Climbs from the topmost element to its parents, so a touch on a label inside a pad finds the
    // pad. A button met on the way ends the search, and a pad above it is not used.
    for (host::GameObject* g = hit.get(); g; g = g->parent()) {
        if (g->GetComponent<host::Button>()) return nullptr;
        if (IsTouchPad(*g)) return g;
    }
    return nullptr;
}

float WheelTurn(host::Vector2 centre, host::Vector2 from, host::Vector2 to) {
    // Angles round the wheel's centre, where the finger went down and where it is now. From
    // straight above the centre to straight right of it is -90 degrees, which gives 1, full lock
    // to the right; anything further is clamped.
    const float a0 = std::atan2(from.y - centre.y, from.x - centre.x);
    const float a1 = std::atan2(to.y - centre.y, to.x - centre.x);
    float d = a1 - a0;
    // The short way round: a finger crossing the left side is not a whole turn.
    while (d > host::Mathf::PI) d -= 2 * host::Mathf::PI;
    while (d < -host::Mathf::PI) d += 2 * host::Mathf::PI;
    // Screen y is up: counter-clockwise is a positive angle, a turn to the left.
    return std::clamp(-d / (host::Mathf::PI / 2), -1.0f, 1.0f);
}

void Controls::Hold(const std::string& name, bool down) {
    // Two keys, or a key and a finger, may hold one control: it is let go when the last is.
    auto it = held_.find(name);
    if (down) {
        if (it == held_.end()) it = held_.emplace(name, 0).first;
        // Only the step from 0 to 1 reaches the sink. With two keys on one control the count goes
        // 1, 2, 1, 0, and the sink hears one press and one release. A release without a hold finds
        // no entry and is ignored.
        if (it->second++ == 0 && sink_.hold) sink_.hold(name, true);
    } else if (it != held_.end()) {
        if (--it->second == 0) {
            held_.erase(it);
            if (sink_.hold) sink_.hold(name, false);
        }
    }
}

void Controls::Key(SDL_Scancode key, bool down, bool repeat) {
    // A repeat has no release of its own, so counting it would leave the control held for good.
    if (repeat) return;
    for (const KeyBinding& b : KeyBindings()) {
        if (b.key != key) continue;
        if (b.kind == ControlKind::Tap) {
            // A tap acts on the press alone; the key's release means nothing to it.
            if (!down) continue;
            tapped_.emplace_back(b.name);
            if (sink_.tap) sink_.tap(b.name);
            continue;
        }
        Hold(std::string(b.name), down);
    }
}

bool Controls::TouchDown(host::Vector2 point, host::Vector2 screen, long finger) {
    // A finger id still on record is let go first. Its entry is overwritten below, and the hold it
    // had would never be counted down.
    TouchUp(finger);
    host::Ref<host::GameObject> pad = TouchPadAt(point, screen);
    if (!pad.alive()) return false;
    Touch t;
    t.pad = pad;
    const std::string& name = pad->name();
    if (name == host::Controls::Wheel) {
        if (auto r = pad->GetComponent<host::UiRect>())
            t.wheelCentre = r->ScreenRect(screen).center();
        // The turn is measured from where the finger landed, so it does not matter which part of
        // the rim is grabbed.
        t.wheelFrom = point;
        t.onWheel = true;
    } else if (KindOfControl(name) == ControlKind::Tap) {
        tapped_.push_back(name);
        if (sink_.tap) sink_.tap(name);
    } else {
        // Whatever is not known as a tap is held, a pad with an unlisted name included, since
        // nullopt does not equal Tap.
        t.held = name;
        Hold(t.held, true);
    }
    touches_[finger] = std::move(t);
    return true;
}

void Controls::TouchMove(host::Vector2 point, long finger) {
    // Only a finger on the wheel is followed. A held pad stays held when the finger slides off it,
    // until TouchUp.
    auto it = touches_.find(finger);
    if (it != touches_.end() && it->second.onWheel)
        it->second.wheelTouch = WheelTurn(it->second.wheelCentre, it->second.wheelFrom, point);
}

void Controls::TouchUp(long finger) {
    auto it = touches_.find(finger);
    if (it == touches_.end()) return;
    // Empty for the wheel and for taps, which have nothing to let go. Hold reads the name from the
    // touch, so the touch is erased after it.
    if (!it->second.held.empty()) Hold(it->second.held, false);
    touches_.erase(it);
}

// The finger on the wheel; the latest when there are two.
const Controls::Touch* Controls::WheelTouch() const {
    // Null when no finger is on the wheel. It points into touches_, so it is good only until that
    // touch is erased.
    const Touch* on = nullptr;
    for (const auto& [id, t] : touches_)
        if (t.onWheel) on = &t;
    return on;
}

void Controls::Steer(float seconds) {
    const float keys = float(Holding(host::Controls::Right)) - float(Holding(host::Controls::Left));
    // Towards the keys' side at a steady pace, and back to the middle faster when let go.
    auto ease = [&](float& v, float target, float rate) {
        // At a rate of 3 and 1/60 of a second a step is 0.05, a third of a second from the middle
        // to full lock, and 0.1 on the way back.
        const float step = (target == 0 ? 2 * rate : rate) * seconds;
        // The last step lands on the target itself, so the value does not swing round it.
        v = std::abs(target - v) <= step ? target : v + (target > v ? step : -step);
    };
    if (const Touch* t = WheelTouch())
        wheel_ = t->wheelTouch;
    else
        ease(wheel_, keys, 3.0f);
    // Both values move on at each call, whichever scheme is in use, so a change of scheme carries
    // on from the current steering.
    ease(tilt_, keys, 2.0f);
    // Only the scheme in use is written: the others keep what a script or a sensor set.
    const int scheme = host::CarController::mobileController.get();
    if (!sink_.axis) return;
    if (scheme == 1) sink_.axis(host::Controls::Tilt, tilt_);
    if (scheme == 2) sink_.axis(host::Controls::Wheel, wheel_);
}

void Controls::ReleaseAll() {
    while (!touches_.empty()) TouchUp(touches_.begin()->first);
    // The fingers' holds are already counted down, so what remains belongs to keys. Each control
    // is let go once whatever its count, and a key released later finds no entry.
    for (const auto& [name, count] : held_)
        if (sink_.hold) sink_.hold(name, false);
    held_.clear();
}

// Held controls first, then taps marked with "!": holding a and tapping b gives "a b!". It empties
// the taps, so each is told once.
std::string Controls::Describe() {
    std::string out;
    for (const auto& [name, count] : held_) out += (out.empty() ? "" : " ") + name;
    for (const auto& t : tapped_) out += (out.empty() ? "" : " ") + t + "!";
    tapped_.clear();
    return out;
}

}  // namespace app

namespace app {

void Fingers::Down(long id, host::Vector2 point, host::Vector2 screen) {
    // Cancelled, so an id used again without a release does not press the button its old finger
    // was on.
    Up(id, point, screen, true);
    Finger f;
    f.at = point;
    f.pressed = host::Ui::ButtonAt(point, screen);
    if (!f.pressed) f.pad = controls_.TouchDown(point, screen, id);
    if (!f.pressed && !f.pad) {
        f.slider = View::SliderAt(point, screen);
        if (!f.slider) f.bar = View::ScrollbarAt(point, screen);
        // Dragged at once, so the handle goes to the touch before the finger moves. Without a
        // slider or a bar this does nothing.
        Drag(f, point, screen);
    }
    // The first finger on nothing turns the camera; another one does nothing until it is up.
    const bool cameraTaken = std::any_of(fingers_.begin(), fingers_.end(),
                                         [](const auto& kv) { return kv.second.camera; });
    if (!f.pressed && !f.pad && !f.slider && !f.bar && !cameraTaken) {
        f.camera = true;
        cameraAt_ = point;
        // Remembers the touch for TakeCameraHeld even if the finger is lifted before it asks.
        cameraWentDown_ = true;
    }
    fingers_[id] = std::move(f);
}

void Fingers::Move(long id, host::Vector2 point, host::Vector2 screen) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    Finger& f = it->second;
    f.at = point;
    if (f.pad) controls_.TouchMove(point, id);
    Drag(f, point, screen);
    if (f.camera) cameraAt_ = point;
}

void Fingers::Drag(Finger& f, host::Vector2 point, host::Vector2 screen) {
    // Stays negative when there is nothing to drag, or when the object has become inactive under
    // the finger, and then nothing is reported.
    float fraction = -1;
    host::Component* dragged = nullptr;
    if (f.slider && f.slider->gameObject().activeInHierarchy())
        fraction = View::DragSlider(*f.slider, point, screen), dragged = f.slider.get();
    else if (f.bar && f.bar->gameObject().activeInHierarchy())
        fraction = View::DragScrollbar(*f.bar, point, screen), dragged = f.bar.get();
    if (dragged && fraction >= 0 && report_.slide) report_.slide(*dragged, fraction);
}

void Fingers::Up(long id, host::Vector2 point, host::Vector2 screen, bool cancelled) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    // Taken out of the map before anything else runs, so code that Press starts finds this finger
    // already gone.
    Finger f = std::move(it->second);
    fingers_.erase(it);
    if (f.pad) controls_.TouchUp(id);
    if (f.camera) cameraAt_ = point;
    // A tap: let go over the button it went down on.
    if (f.pressed && !cancelled) {
        auto under = host::Ui::ButtonAt(point, screen);
        if (under.get() == f.pressed.get()) {
            // Only a press that takes: a refused one does nothing to replay.
            if (report_.press && under->PressRefusal().empty()) report_.press(point, *under);
            // Called for a refused press too; only the report is held back. The report comes
            // first, before the press can change the button or the screen.
            under->Press();
        }
    }
}

void Fingers::ReleaseAll() {
    while (!fingers_.empty()) {
        // Up erases the entry, so the id is copied and the loop starts from the beginning each
        // time. The size given is a filler: a cancelled Up never looks for a button.
        const long id = fingers_.begin()->first;
        Up(id, fingers_.begin()->second.at, {1, 1}, true);
    }
}

// True while a camera finger is down, and once more for one that came and went between two calls.
// Asking clears that memory.
bool Fingers::TakeCameraHeld() {
    bool held = cameraWentDown_;
    cameraWentDown_ = false;
    for (const auto& [id, f] : fingers_) held = held || f.camera;
    return held;
}

}  // namespace app
