#pragma once
// The vyk commands. Each takes the arguments after its name and returns the exit code.
#include <string>
#include <vector>

namespace app {

using Args = std::vector<std::string>;

// vyk run --script FILE [...]: plays a scenario script headless.
int Run(const Args& args);
// vyk check [--scenes DIR]: validates every scene and template.
int Check(const Args& args);
// vyk play [...]: the game in a window (only in builds with the window).
int Play(const Args& args);

}  // namespace app
