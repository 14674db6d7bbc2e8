#pragma once
// Keys for the kits' on-screen controls: each key stands for a named touch-input button (held
// while the key is down) or a named virtual button (down for the one frame after the key goes
// down). The names are the ones the scenes give their controls and that `hold NAME S` and
// `tap NAME` use in scenario scripts.
#include <SDL2/SDL_scancode.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class ControlKind { Hold, Tap };

struct KeyBinding {
    SDL_Scancode key;
    ControlKind kind;
    const char* name;
    const char* keyLabel;  // for --help and docs/window.md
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
};

class Controls {
  public:
    explicit Controls(ControlSink sink = {}) : sink_(std::move(sink)) {}
    void SetSink(ControlSink sink) { sink_ = std::move(sink); }
    // A key went down (repeat: a held key's auto-repeat, which is ignored) or up.
    void Key(SDL_Scancode key, bool down, bool repeat);
    // Lets go of everything (the window lost focus).
    void ReleaseAll();
    // What is held now and what was tapped since the last call, for the readout.
    std::string Describe();

  private:
    ControlSink sink_;
    std::map<std::string, int, std::less<>> held_;
    std::vector<std::string> tapped_;
};

}  // namespace app
