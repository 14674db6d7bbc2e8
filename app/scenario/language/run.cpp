// The scenario player: the command table, the context that commands see, and the run itself.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>

#include "app/scenario/language/scenario.h"
#include "app/scenario/language/targets.h"
#include "runtime/scene/files.h"

namespace app {

namespace {

// Commands and expectations have separate maps, so one name may stand in both. The transparent
// comparison allows lookups by other string types without building a std::string.
struct Tables {
    std::map<std::string, ScenarioFn, std::less<>> commands;
    std::map<std::string, ScenarioFn, std::less<>> expectations;
    std::vector<ScenarioWorldFn> resets;
};
// The registering objects are built during static initialization, whose order across source files
// is not fixed. A function-local static exists from its first use, so whichever registers first
// finds the tables ready.
Tables& T() {
    static Tables t;
    return t;
}

// Runs during static initialization, where a thrown exception could not be caught and would end
// the program; printing the name before the abort shows which registration clashed.
[[noreturn]] void Duplicate(const char* what, const std::string& name) {
    std::fprintf(stderr, "vyk: two scenario %s are registered as '%s'\n", what, name.c_str());
    std::abort();
}

}  // namespace

// `expect` is reserved because RunScenario sends such lines to the expectations table and would
// never look for a command of that name.
ScenarioCommand::ScenarioCommand(std::string name, ScenarioFn fn) {
    if (name.empty() || name == "expect") Duplicate("commands", name);
    if (!T().commands.emplace(name, std::move(fn)).second) Duplicate("commands", name);
}

// The empty name is allowed here: RunScenario looks it up for an `expect` whose first word is no
// registered expectation, such as `expect Door.open true`.
ScenarioExpectation::ScenarioExpectation(std::string name, ScenarioFn fn) {
    if (!T().expectations.emplace(name, std::move(fn)).second) Duplicate("expectations", name);
}

// Resets run in order of registration for each new World, the first one included.
ScenarioReset::ScenarioReset(ScenarioWorldFn fn) {
    T().resets.push_back(std::move(fn));
}

// ---- the session ---------------------------------------------------------------------------

namespace scenario {

// Holds the one World of a run and replaces it on a restart, while the store and the frame total
// carry on. The World starts unbooted; game() boots it on first need, so commands that must come
// before the start can still act. The script and options are held by reference and must outlive
// the session.
class Session {
  public:
    Session(const Script& script, const ScenarioOptions& options)
        : script_(script), options_(options), worldOptions_(options.world), store_(options.store) {
        // Without a store from the caller, saves live in memory. The same store goes to each
        // World, so what the game saved before a Restart is there afterwards.
        if (!store_) store_ = std::shared_ptr<runtime::PrefStore>(runtime::PrefStore::InMemory());
        NewWorld();
    }

    const Script& script() const { return script_; }
    runtime::World& world() { return *world_; }
    // Boots the World if nothing has yet; world() returns it as it stands, possibly unbooted.
    runtime::World& game() {
        if (!world_->booted()) world_->Boot();
        return *world_;
    }
    // The order matters: Quit runs while the World is whole, the frame count is read before the
    // World goes, and the old World is destroyed before the next is built. After 100 frames, a
    // restart and 20 more, frames() gives 120.
    void Restart() {
        world_->Quit();
        framesBefore_ += world_->frameCount();
        world_.reset();  // ends the run: statics reset, memory freed
        NewWorld();
    }
    // Allowed only before the first boot, since the new options replace the World. They also stay
    // in force for later restarts.
    void Reopen(const runtime::WorldOptions& options) {
        if (world_->booted()) throw ScenarioScriptError("the game has started already");
        worldOptions_ = options;
        recorded_ = true;
        world_.reset();
        NewWorld();
    }
    // The script is a recorded session (it set the run's options with `session`).
    bool recorded() const { return recorded_; }
    const ScenarioOptions& options() const { return options_; }
    // Quits as a player would (the store is saved) and ends the World.
    void End(bool quit) {
        // A second call after the World has gone does nothing.
        if (!world_) return;
        // The atEnd callback sees the game before the quit handlers change it, and is skipped if
        // the game never booted.
        if (options_.atEnd && world_->booted()) options_.atEnd(*world_);
        if (quit) world_->Quit();
        framesBefore_ += world_->frameCount();
        world_.reset();
    }
    int frames() const { return framesBefore_ + (world_ ? world_->frameCount() : 0); }
    runtime::PrefStore& store() { return *store_; }

  private:
    // Callers release the old World first: the assignment below would otherwise build the new one
    // while the old still lives. The store is set before `prepare`, and the resets come last, all
    // before the boot.
    void NewWorld() {
        world_ = std::make_unique<runtime::World>(worldOptions_);
        world_->SetStore(store_);
        if (options_.prepare) options_.prepare(*world_);
        // The observer captures `this`, so the session must stay at its address while the World
        // lives.
        if (options_.afterFrame)
            world_->SetFrameObserver([this](runtime::World& w) { options_.afterFrame(w); });
        for (const auto& reset : T().resets) reset(*world_);
    }

    const Script& script_;
    const ScenarioOptions& options_;
    runtime::WorldOptions worldOptions_;
    bool recorded_ = false;
    std::shared_ptr<runtime::PrefStore> store_;
    // Declared after the store, so it is destroyed before the session lets go of the store.
    std::unique_ptr<runtime::World> world_;
    // Frames of the Worlds already ended; frames() adds those of the current one.
    int framesBefore_ = 0;
};

}  // namespace scenario

// ---- the context ---------------------------------------------------------------------------

using scenario::Word;

// `firstArg` is the word that becomes argument 0. It is 1 for a command and for a field
// expectation, whose target is itself an argument, and 2 for a named expectation: in `expect
// played "Win" 2`, argument 0 is "Win".
ScenarioContext::ScenarioContext(scenario::Session& session, const scenario::Line& line,
                                 size_t firstArg, std::string command)
    : session_(session), line_(line), first_(firstArg), command_(std::move(command)) {}

// Gives the main script's file even when the current line came from an include.
const std::string& ScenarioContext::file() const {
    return session_.script().file;
}
runtime::World& ScenarioContext::world() {
    return session_.world();
}
runtime::World& ScenarioContext::game() {
    return session_.game();
}
void ScenarioContext::RunFrames(int n) {
    game().RunFrames(n);
}
void ScenarioContext::RunSeconds(double seconds) {
    game().RunSeconds(seconds);
}
void ScenarioContext::Restart() {
    session_.Restart();
}
void ScenarioContext::Reopen(const runtime::WorldOptions& options) {
    session_.Reopen(options);
}
int ScenarioContext::untilMark() const {
    return session_.options().untilMark;
}

// Arguments count from 0 here and from 1 in messages. Error throws, so a missing argument never
// reaches the indexing below.
const Word& ScenarioContext::arg(size_t i) const {
    if (i >= count()) Error("argument " + std::to_string(i + 1) + " is missing");
    return line_.words[first_ + i];
}

namespace {
// Puts the quotes back on a quoted word, so a message can tell the text "3" from the number 3.
std::string Shown(const Word& w) {
    return scenario::Printable(w.quoted ? scenario::Quote(w.text) : w.text);
}
std::string Plural(size_t n, const char* one) {
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}
}  // namespace

void ScenarioContext::ArgCount(size_t n) const {
    ArgCount(n, n);
}

// Both bounds are included. ArgCount(1, 2) on a bare command reports `takes 1 to 2 arguments,
// found 0`.
void ScenarioContext::ArgCount(size_t min, size_t max) const {
    const size_t n = count();
    if (n >= min && n <= max) return;
    std::string want = min == max ? Plural(min, "argument")
                                  : std::to_string(min) + " to " + Plural(max, "argument");
    if (max == 0) want = "no argument";
    Error("takes " + want + ", found " + std::to_string(n));
}

// A quoted number is refused: quotes make a text, even around digits.
int32_t ScenarioContext::Int(size_t i) const {
    const Word& w = arg(i);
    int32_t v = 0;
    if (w.quoted || !scenario::ParseInt(w.text, v))
        Error("argument " + std::to_string(i + 1) + ": " + Shown(w) + " is not a whole number");
    return v;
}

// Zero is accepted. The word can go into the message raw, because Int has already limited it to
// digits and a sign.
int32_t ScenarioContext::Count(size_t i) const {
    int32_t v = Int(i);
    if (v < 0) Error("argument " + std::to_string(i + 1) + ": " + arg(i).text + " is negative");
    return v;
}

// A value such as 1e39 is a finite double and passes ParseNumber, but is refused by the range
// check below.
double ScenarioContext::Number(size_t i) const {
    const Word& w = arg(i);
    double v = 0;
    if (w.quoted || !scenario::ParseNumber(w.text, v))
        Error("argument " + std::to_string(i + 1) + ": " + Shown(w) + " is not a number");
    // Every number of the game is a 32-bit float: a larger one would become infinity.
    if (std::fabs(v) > double(FLT_MAX))
        Error("argument " + std::to_string(i + 1) + ": " + w.text + " is out of range for a float");
    return v;
}

bool ScenarioContext::Bool(size_t i) const {
    const Word& w = arg(i);
    if (!w.quoted && w.text == "true") return true;
    if (!w.quoted && w.text == "false") return false;
    Error("argument " + std::to_string(i + 1) + ": " + Shown(w) + " is not true or false");
}

// The reference points into the script's line, so it stays valid as long as the script does.
const std::string& ScenarioContext::Text(size_t i) const {
    const Word& w = arg(i);
    if (!w.quoted)
        Error("argument " + std::to_string(i + 1) + ": a text is written in quotes: \"" + w.text +
              "\"");
    return w.text;
}

// Takes a bare or a quoted word, so a name with blanks can be given in quotes.
const std::string& ScenarioContext::Name(size_t i) const {
    return arg(i).text;
}

// Returns the position of the match in `options`, so a caller's list order is part of its meaning.
// A quoted word matches nothing.
size_t ScenarioContext::Choice(size_t i, std::initializer_list<std::string_view> options) const {
    const Word& w = arg(i);
    size_t k = 0;
    for (std::string_view o : options) {
        if (!w.quoted && w.text == o) return k;
        ++k;
    }
    std::string list;
    k = 0;
    for (std::string_view o : options) list += (k++ ? ", " : "") + std::string(o);
    Error("argument " + std::to_string(i + 1) + ": " + Shown(w) + " is not one of " + list);
}

// The order of the tests decides the type: "true" in quotes stays a text, `3` is an integer, `3.0`
// a float. `2147483648` does not fit 32 bits and so becomes a float as well. Targets come last,
// and resolving one boots the game.
host::Value ScenarioContext::Value(size_t i) {
    const Word& w = arg(i);
    if (w.quoted) return host::Value(w.text);
    if (w.text == "true") return host::Value(true);
    if (w.text == "false") return host::Value(false);
    int32_t n = 0;
    if (scenario::ParseInt(w.text, n)) return host::Value(n);
    double d = 0;
    // Number reads the word again for its range check, which keeps the narrowing to float in
    // range.
    if (scenario::ParseNumber(w.text, d)) return host::Value(float(Number(i)));
    if (scenario::LooksLikeTarget(w.text)) return host::Value(Target(i).object);
    Error("argument " + std::to_string(i + 1) + ": " + w.text +
          " is not a number, true/false, a quoted text or a target");
}

// Quotes are allowed, since a bare word cannot hold an object name with blanks, as in "/Main
// Menu/Play". The syntax is checked before game(), so a malformed target is reported without
// booting.
ScenarioTarget ScenarioContext::Target(size_t i) {
    const Word& w = arg(i);
    scenario::TargetSyntax syntax;
    if (auto err = scenario::ParseTarget(w.text, syntax)) Error(*err);
    return scenario::ResolveObject(game(), syntax);
}

host::GameObject& ScenarioContext::Object(size_t i) {
    return *Target(i).object;
}

// Signals that the game did not do what the script expects; RunScenario turns it into exit code 1.
void ScenarioContext::Fail(std::string_view expected, std::string_view found) const {
    throw ScenarioFailure("expected " + std::string(expected) + ", found " + std::string(found));
}

// Signals that the script itself cannot be followed, which gives exit code 2. It always throws, so
// callers need no return after it.
void ScenarioContext::Error(std::string_view message) const {
    throw ScenarioScriptError(std::string(message));
}

// ---- the run -------------------------------------------------------------------------------

namespace {

// Every command name known before anything runs: a typo at the end stops the script at once.
bool CheckNames(const scenario::Script& script, std::ostream& err) {
    const Tables& t = T();
    for (const auto& line : script.lines) {
        const Word& first = line.words[0];
        std::string where = (line.file.empty() ? script.file : line.file) + ":" +
                            std::to_string(line.number) + ": ";
        // A quoted word is never a command. Only names are checked here; arguments are read when
        // the line runs.
        if (first.quoted || (first.text != "expect" && !t.commands.count(first.text))) {
            err << where << "unknown command " << Shown(first) << '\n';
            return false;
        }
        if (first.text != "expect") continue;
        if (line.words.size() < 2) {
            err << where << "expect: what to expect is missing\n";
            return false;
        }
        const Word& kind = line.words[1];
        // A word that looks like a target is let through for the field expectation. Whether the
        // target exists shows only when the line runs.
        if (kind.quoted ||
            (!t.expectations.count(kind.text) && !scenario::LooksLikeTarget(kind.text))) {
            err << where << "expect: unknown expectation " << Shown(kind) << '\n';
            return false;
        }
    }
    return true;
}

}  // namespace

// Plays the lines in order and stops at the first that goes wrong. Exit code 1 means a failed
// expectation, 2 a script, game or save error. Names and the wanted mark are checked before a
// Session exists, so a script refused there starts no World.
ScenarioResult RunScenario(const scenario::Script& script, const ScenarioOptions& options) {
    std::ostream& err = options.errors ? *options.errors : std::cerr;
    ScenarioResult result;
    if (!CheckNames(script, err)) {
        result.exitCode = 2;
        return result;
    }
    // The mark to stop at must be there: a run that never stops would pass for the wrong reason.
    if (options.untilMark > 0) {
        const std::string n = std::to_string(options.untilMark);
        bool found = false;
        // The number is compared as text, so `mark 03` does not count as mark 3.
        for (const auto& line : script.lines)
            found |=
                line.words.size() == 2 && line.words[0].text == "mark" && line.words[1].text == n;
        if (!found) {
            err << script.file << ": --until-mark " << n << ": the script has no mark " << n
                << '\n';
            result.exitCode = 2;
            return result;
        }
    }
    scenario::Session session(script, options);
    bool broken = false;   // the World threw out of a frame: quit handlers are not run
    std::string reported;  // the save failure that ended the run
    const Tables& t = T();
    for (const auto& line : script.lines) {
        const std::string& name = line.words[0].text;
        std::string command = name;
        if (name == "expect") command += " " + line.words[1].text;
        auto report = [&](const char* what) {
            err << (line.file.empty() ? script.file : line.file) << ':' << line.number << ": "
                << scenario::Printable(command) << ": " << what << '\n';
        };
        // Each kind of exception decides the exit code and whether the World may still quit
        // normally. The std::exception handler must stay last, or it would take the kinds derived
        // from it.
        try {
            if (name == "expect") {
                auto it = t.expectations.find(line.words[1].text);
                if (it != t.expectations.end()) {
                    ScenarioContext ctx(session, line, 2, command);
                    it->second(ctx);
                } else {
                    // The unnamed expectation gets the target as its argument 0, hence first word
                    // 1 below instead of 2.
                    auto field = t.expectations.find("");
                    if (field == t.expectations.end())
                        throw ScenarioScriptError("field expectations are not available");
                    ScenarioContext ctx(session, line, 1, command);
                    field->second(ctx);
                }
                // A failing expectation throws before this line, so only those that passed are
                // counted.
                ++result.expectations;
            } else {
                ScenarioContext ctx(session, line, 1, command);
                // The lookup needs no check, since CheckNames has found each command name in this
                // table.
                t.commands.find(name)->second(ctx);
            }
        } catch (const ScenarioStop&) {
            // A stop is no error: the exit code is left alone and the session still quits normally
            // below.
            result.stopped = true;
            break;
        } catch (const ScenarioFailure& e) {
            // A recorded session tells the frame it broke at: where to look in the recording.
            if (session.recorded())
                report(
                    (std::string(e.what()) + " (at frame " + std::to_string(session.frames()) + ")")
                        .c_str());
            else
                report(e.what());
            result.exitCode = 1;
        } catch (const ScenarioScriptError& e) {
            report(e.what());
            // The World did not fail here, so `broken` stays false and the game still quits and
            // saves.
            result.exitCode = 2;
        } catch (const runtime::SceneError& e) {
            report(e.what());
            result.exitCode = 2;
            broken = true;
        } catch (const runtime::StoreError& e) {
            report(e.what());
            result.exitCode = 2;
        } catch (const std::exception& e) {
            report((std::string("the game stopped: ") + e.what()).c_str());
            result.exitCode = 2;
            broken = true;
        }
        // A save that failed ends the run: what the script checks next may not be on disk.
        if (!result.exitCode && session.store().SaveFailure()) {
            // Kept so that the check after the end does not print the same failure again.
            reported = session.store().SaveFailure()->what();
            report(("the game cannot save: " + reported).c_str());
            result.exitCode = 2;
        }
        if (result.exitCode) break;
    }
    try {
        session.End(!broken);
    } catch (const std::exception& e) {
        err << script.file << ": at the end: " << e.what() << '\n';
        // An exit code already set is kept, so a failed expectation stays 1 even if quitting goes
        // wrong too.
        if (!result.exitCode) result.exitCode = 2;
        // When Quit threw, the session still holds the World; this second call skips Quit, adds
        // its frames and releases it.
        session.End(false);
    }
    // Checked after End because quitting saves once more, and that save can fail as well.
    if (const auto& failure = session.store().SaveFailure();
        failure && reported != failure->what()) {
        err << script.file << ": at the end: the game cannot save: " << failure->what() << '\n';
        if (!result.exitCode) result.exitCode = 2;
    }
    result.frames = session.frames();
    return result;
}

}  // namespace app
