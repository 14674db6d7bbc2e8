#pragma once
// The options of `vyk play`: the shared launch options and the window's own, their help and the
// combinations refused. Headless, so that the command says what is wrong with its arguments
// before it looks for a display.
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "app/launch/commands.h"
#include "app/launch/options.h"

namespace app {

// The shared launch options and the window's own.
struct PlayOptions {
    LaunchOptions launch;
    bool stats = false;
    int width = 1280, height = 720;
    int frames = 0;  // 0: until the window closes
    std::string screenshot;
    bool watch = false;  // a script at the game's frame rate instead of as fast as it draws
    std::string record;  // --record FILE: the session written down as a script
    int untilMark = 0;   // with --script: stop at that mark
};

// The help of `vyk play`; `keyHelp` is the window's key table as --help prints it.
void PlayUsage(std::ostream& out, std::string_view keyHelp);

// WIDTHxHEIGHT in pixels, each from 64 to 16384, and nothing else.
std::optional<std::string> ReadSize(const std::string& s, int& w, int& h);

// Reads the arguments into `o`. Returns an exit code when they say to stop: 0 after printing the
// help (with `keyHelp`) to standard output, 2 after printing what is wrong to standard error.
std::optional<int> ParsePlayOptions(const Args& args, PlayOptions& o, std::string_view keyHelp);

}  // namespace app
