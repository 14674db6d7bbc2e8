#pragma once
// Scenario scripts: the player behind `vyk run --script` and the table of its commands.
//
// Every command of the language is an entry in one table, filled by namespace-scope
// registrations. The engine's own commands (app/scenario/commands/engine.cpp) are registered
// exactly as a later subsystem registers its own from its own .cpp file:
//
//   #include "app/scenario/language/scenario.h"
//
//   // `ads NETWORK FORMAT fill|nofill`
//   static app::ScenarioCommand ads("ads", [](app::ScenarioContext& s) {
//       s.ArgCount(3);
//       size_t network = s.Choice(0, {"first", "second"});
//       size_t format = s.Choice(1, {"banner", "largebanner", "interstitial", "rewarded",
//       "appopen"}); bool fill = s.Choice(2, {"nofill", "fill"}) == 1;
//       s.world().Get<AdSandbox>()->SetFill(network, format, fill);
//   });
//
//   // `expect shown NETWORK FORMAT N`: the arguments start after "shown"
//   static app::ScenarioExpectation shown("shown", [](app::ScenarioContext& s) {
//       s.ArgCount(3);
//       int found = ...;
//       int n = s.Count(2);
//       if (found != n) s.Fail(std::to_string(n) + " shows", std::to_string(found));
//   });
//
//   // Runs for every new World of a run, before its first command: at the start and after
//   // every `restart`. Sandboxes that keep state outside the World start again here.
//   static app::ScenarioReset reset([](runtime::World& w) { ... });
//
// A command reads its arguments through the context (Int, Number, Bool, Text, Choice, Value,
// Target, Object: each one is a script error, exit 2, when the argument does not fit), runs
// frames through it (RunFrames, RunSeconds: they boot the game first), and ends with Fail
// (an expectation that did not hold: exit 1, the script stops) or Error (the script cannot run:
// exit 2). Messages come out as `FILE:LINE: COMMAND: expected ..., found ...`.
//
// Command names are checked before the script starts, so a script with an unknown command runs
// nothing. Registering one name twice is a programming error and stops the program at start.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/scenario/language/parse.h"
#include "host/object.h"
#include "host/registry.h"
#include "runtime/services/store.h"
#include "runtime/world.h"

namespace app {

namespace scenario {
class Session;
}

// Thrown by ScenarioContext::Fail: an expectation did not hold (exit 1).
// Both carry their message with its control bytes escaped (scenario::Printable).
class ScenarioFailure : public std::runtime_error {
  public:
    explicit ScenarioFailure(std::string_view message)
        : std::runtime_error(scenario::Printable(message)) {}
};
// Thrown by ScenarioContext::Error and the argument readers: the script cannot run (exit 2).
class ScenarioScriptError : public std::runtime_error {
  public:
    explicit ScenarioScriptError(std::string_view message)
        : std::runtime_error(scenario::Printable(message)) {}
};

// Thrown by a command to end the script early and well (`mark N` with --until-mark N): the run
// stops there, quits as at the end, and exits 0.
class ScenarioStop : public std::runtime_error {
  public:
    explicit ScenarioStop(std::string_view message) : std::runtime_error(std::string(message)) {}
};

// What a target names: an object, and the component when a component field named it (a
// field holding a UI text names that text, not just its object).
struct ScenarioTarget {
    host::Ref<host::GameObject> object;
    host::Ref<host::Component> component;

    // The component of type T the target means: the one its field held, else the first on the
    // object. Null when there is none.
    template <class T>
    host::Ref<T> Get() const {
        if (auto* c = dynamic_cast<T*>(component.get())) return host::Ref<T>(c);
        return object ? object->GetComponent<T>() : host::Ref<T>();
    }
};

class ScenarioContext {
  public:
    ScenarioContext(scenario::Session& session, const scenario::Line& line, size_t firstArg,
                    std::string command);

    // ---- where
    const std::string& file() const;
    int line() const { return line_.number; }
    // The command as messages name it: "wait", "expect shown", "expect Foo.bar".
    const std::string& command() const { return command_; }

    // ---- the game
    // The World of the run (it changes at `restart`); it may not have booted yet.
    runtime::World& world();
    // The World, booted first when it has not booted.
    runtime::World& game();
    // Run frames (booting first when needed).
    void RunFrames(int n);
    void RunSeconds(double seconds);
    // Quits as a player would and starts a new World with the same store (`restart`); the
    // next command that needs the game boots it.
    void Restart();
    // Replaces the World, which has not booted yet, by one made with these options (a recorded
    // session's frame rate, seed and platform); later restarts keep them. A failed expectation
    // of such a script tells the frame it broke at.
    void Reopen(const runtime::WorldOptions& options);
    // The mark the run stops at (--until-mark N); 0: none.
    int untilMark() const;

    // ---- arguments (after the command's name; for `expect X`, after X)
    size_t count() const { return line_.words.size() - first_; }
    const scenario::Word& arg(size_t i) const;
    void ArgCount(size_t n) const;
    void ArgCount(size_t min, size_t max) const;
    int32_t Int(size_t i) const;
    // A whole number >= 0.
    int32_t Count(size_t i) const;
    // A number within the range of a 32-bit float, as every number of the game is.
    double Number(size_t i) const;
    bool Bool(size_t i) const;
    // A quoted text.
    const std::string& Text(size_t i) const;
    // A bare word or a quoted text (keys, names).
    const std::string& Name(size_t i) const;
    // The position of the bare word among the options.
    size_t Choice(size_t i, std::initializer_list<std::string_view> options) const;
    // A handler argument: a number (whole: an integer), true/false, a quoted text or a target.
    host::Value Value(size_t i);
    // The argument read as a target (a bare word, or a quoted path with blanks); boots the game.
    ScenarioTarget Target(size_t i);
    host::GameObject& Object(size_t i);

    // ---- outcomes
    [[noreturn]] void Fail(std::string_view expected, std::string_view found) const;
    [[noreturn]] void Error(std::string_view message) const;

  private:
    scenario::Session& session_;
    const scenario::Line& line_;
    size_t first_;
    std::string command_;
};

using ScenarioFn = std::function<void(ScenarioContext&)>;
using ScenarioWorldFn = std::function<void(runtime::World&)>;

// `NAME args...`
struct ScenarioCommand {
    ScenarioCommand(std::string name, ScenarioFn fn);
};
// `expect NAME args...`. The empty name is the engine's `expect Type.field VALUE`, whose
// arguments start with the target.
struct ScenarioExpectation {
    ScenarioExpectation(std::string name, ScenarioFn fn);
};
// For every new World of a run, in registration order, after its store and scenes are set.
struct ScenarioReset {
    explicit ScenarioReset(ScenarioWorldFn fn);
};

// ---- running a script ----------------------------------------------------------------------

struct ScenarioOptions {
    runtime::WorldOptions world;
    // The store the game finds (kept across `restart`); null: an empty store in memory.
    std::shared_ptr<runtime::PrefStore> store;
    // Sets up every new World before the reset hooks (the scene source, the build list).
    ScenarioWorldFn prepare;
    // Where messages go; null: standard error.
    std::ostream* errors = nullptr;
    // Called after every frame of every World of the run (a window draws it).
    ScenarioWorldFn afterFrame;
    // Called once the script is over, before the game quits, with the World still running.
    ScenarioWorldFn atEnd;
    // Stop at `mark N` (--until-mark N), as if the script ended there; 0: run to the end.
    int untilMark = 0;
};

struct ScenarioResult {
    int exitCode = 0;      // 0 every expectation held, 1 one failed, 2 the script cannot run
    int frames = 0;        // over every World of the run
    int expectations = 0;  // that held
    bool stopped = false;  // ended at the mark of --until-mark
};

// Plays a script to its end or its first failure, then quits the game as a player would (the
// store is saved).
ScenarioResult RunScenario(const scenario::Script& script, const ScenarioOptions& options);

}  // namespace app
