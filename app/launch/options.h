#pragma once
// The launch path every command takes: one parser reads the options, and one preparation reads
// the script, opens the store and the scene folder before the game starts. `vyk run` and
// `vyk play` share their options through it, so they accept and refuse the same things with the
// same messages.
//
// The parser's rules, for every option that takes a value: the value is the next argument,
// unless that is missing, empty or starts with "--" (then the value is missing); an option given
// twice is refused, not replaced; numbers are plain decimal digits (no blanks, no '+').
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/launch/commands.h"
#include "app/scenario/language/parse.h"
#include "runtime/scene/files.h"
#include "runtime/services/store.h"
#include "runtime/world.h"

namespace app {

// One option of a command. A flag has an empty `needs`; an option with a value says what it
// needs ("a file", "a number") and reads it: `read` returns why the value is bad, or nothing.
struct Option {
    std::string name;
    std::string needs;
    std::function<std::optional<std::string>(const std::string& value)> read;
};

// A flag that sets `field`.
Option FlagOption(std::string name, bool& field);
// An option whose value is kept as given.
Option TextOption(std::string name, std::string needs, std::string& field);
// A whole number from lo to hi, stored into `field`.
template <class N>
Option WholeOption(std::string name, int64_t lo, int64_t hi, N& field);

// Reads the arguments against the options. Returns the message when one is wrong; sets `help`
// for --help or -h.
std::optional<std::string> ParseOptions(const Args& args, const std::vector<Option>& options,
                                        bool& help);

// What `vyk run` and `vyk play` both take.
struct LaunchOptions {
    std::string script;           // --script FILE
    std::string prefs;            // --prefs PATH
    std::string scenes;           // --scenes DIR
    runtime::WorldOptions world;  // --fps, --seed, --dev, --platform, --log
    bool help = false;
};

// The shared options, reading into `out`; its platform starts as the host's.
std::vector<Option> LaunchOptionList(LaunchOptions& out);

// The platform the game reports unless --platform says otherwise.
const char* HostPlatform();

// A whole number from lo to hi: an optional '-' and decimal digits, nothing else.
std::optional<std::string> ReadWhole(std::string_view name, const std::string& text, int64_t lo,
                                     int64_t hi, int64_t& out);

template <class N>
Option WholeOption(std::string name, int64_t lo, int64_t hi, N& field) {
    return {name, "a number", [name, lo, hi, &field](const std::string& v) {
                int64_t n = 0;
                auto why = ReadWhole(name, v, lo, hi, n);
                if (!why) field = N(n);
                return why;
            }};
}

// Prints the parser's message as a command's usage error: "vyk COMMAND: message (...)".
void UsageError(std::ostream& err, std::string_view command, std::string_view message);

// The largest script read: far beyond any real one, small enough to refuse a runaway file
// before it fills memory.
inline constexpr uint64_t kMaxScriptBytes = uint64_t(16) << 20;

// What a launch has read and opened before the game starts.
struct Launch {
    bool hasScript = false;
    scenario::Script script;
    // Null: a store in memory.
    std::shared_ptr<runtime::PrefStore> store;
    std::unique_ptr<runtime::SceneLibrary> scenes;
};

// Reads the script (when one is given), opens the store and checks the scene folder, in that
// order, so that a script that cannot run creates no store. With a script, relative --prefs
// and --scenes paths are taken from its folder, and without --prefs the store is in memory;
// without one, the store is at --prefs or else at `defaultStore` (empty: in memory). Prints
// what is wrong as "vyk COMMAND: ..." (a script's own errors as FILE:LINE: ...) and returns
// false.
bool Prepare(const LaunchOptions& options, std::string_view command,
             const std::string& defaultStore, std::ostream& err, Launch& out);

// The line a passed script ends with.
std::string PassedLine(const std::string& script, int expectations, int frames);

}  // namespace app
