#include "app/window/input.h"

#include <SDL2/SDL_keyboard.h>

namespace app {

const std::vector<KeyBinding>& KeyBindings() {
    static const std::vector<KeyBinding> table = {
        {SDL_SCANCODE_W, ControlKind::Hold, "Forward", "W"},
        {SDL_SCANCODE_UP, ControlKind::Hold, "Forward", "Up"},
        {SDL_SCANCODE_S, ControlKind::Hold, "Backward", "S"},
        {SDL_SCANCODE_DOWN, ControlKind::Hold, "Backward", "Down"},
        {SDL_SCANCODE_A, ControlKind::Hold, "Left", "A"},
        {SDL_SCANCODE_LEFT, ControlKind::Hold, "Left", "Left"},
        {SDL_SCANCODE_D, ControlKind::Hold, "Right", "D"},
        {SDL_SCANCODE_RIGHT, ControlKind::Hold, "Right", "Right"},
        {SDL_SCANCODE_LSHIFT, ControlKind::Hold, "Nitro", "Left Shift"},
        {SDL_SCANCODE_LALT, ControlKind::Hold, "Run", "Left Alt"},
        {SDL_SCANCODE_LCTRL, ControlKind::Hold, "Brake", "Left Ctrl"},
        {SDL_SCANCODE_F, ControlKind::Hold, "Fire", "F"},
        {SDL_SCANCODE_V, ControlKind::Hold, "Aim", "V"},
        {SDL_SCANCODE_RCTRL, ControlKind::Hold, "Fire", "Right Ctrl"},
        {SDL_SCANCODE_Z, ControlKind::Hold, "Up", "Z"},
        {SDL_SCANCODE_X, ControlKind::Hold, "Down", "X"},
        {SDL_SCANCODE_SPACE, ControlKind::Tap, "Jump", "Space"},
        {SDL_SCANCODE_E, ControlKind::Tap, "Enter", "E"},
        {SDL_SCANCODE_R, ControlKind::Tap, "Reload", "R"},
        {SDL_SCANCODE_C, ControlKind::Tap, "Crouch", "C"},
        // The power characters' five attacks, as their power buttons tap them.
        {SDL_SCANCODE_1, ControlKind::Tap, "H", "1"},
        {SDL_SCANCODE_2, ControlKind::Tap, "U", "2"},
        {SDL_SCANCODE_3, ControlKind::Tap, "L", "3"},
        {SDL_SCANCODE_4, ControlKind::Tap, "K", "4"},
        {SDL_SCANCODE_5, ControlKind::Tap, "O", "5"},
        // The tank's guns: fire, and the next gun.
        {SDL_SCANCODE_T, ControlKind::Hold, "Fire1", "T"},
        {SDL_SCANCODE_G, ControlKind::Hold, "Fire2", "G"},
        // The helicopter turns on the spot.
        {SDL_SCANCODE_Q, ControlKind::Hold, "YawLeft", "Q"},
        {SDL_SCANCODE_Y, ControlKind::Hold, "YawRight", "Y"},
    };
    return table;
}

std::string KeyHelp() {
    std::string out;
    for (ControlKind kind : {ControlKind::Hold, ControlKind::Tap}) {
        out += kind == ControlKind::Hold ? "  held (touch-input buttons):\n"
                                         : "  tapped (virtual buttons):\n";
        std::map<std::string, std::string> byName;
        for (const KeyBinding& b : KeyBindings()) {
            if (b.kind != kind) continue;
            std::string& keys = byName[b.name];
            keys += (keys.empty() ? "" : ", ") + std::string(b.keyLabel);
        }
        for (const auto& [name, keys] : byName) {
            std::string line = "    " + name;
            line.resize(20, ' ');
            out += line + keys + "\n";
        }
    }
    return out;
}

void Controls::Key(SDL_Scancode key, bool down, bool repeat) {
    if (repeat) return;
    for (const KeyBinding& b : KeyBindings()) {
        if (b.key != key) continue;
        if (b.kind == ControlKind::Tap) {
            if (!down) continue;
            tapped_.emplace_back(b.name);
            if (sink_.tap) sink_.tap(b.name);
            continue;
        }
        // Two keys may hold one control: it is let go when the last is.
        auto it = held_.find(b.name);
        if (down) {
            if (it == held_.end()) it = held_.emplace(b.name, 0).first;
            if (it->second++ == 0 && sink_.hold) sink_.hold(b.name, true);
        } else if (it != held_.end()) {
            if (--it->second == 0) {
                held_.erase(it);
                if (sink_.hold) sink_.hold(b.name, false);
            }
        }
    }
}

void Controls::ReleaseAll() {
    for (const auto& [name, count] : held_)
        if (sink_.hold) sink_.hold(name, false);
    held_.clear();
}

std::string Controls::Describe() {
    std::string out;
    for (const auto& [name, count] : held_) out += (out.empty() ? "" : " ") + name;
    for (const auto& t : tapped_) out += (out.empty() ? "" : " ") + t + "!";
    tapped_.clear();
    return out;
}

}  // namespace app
