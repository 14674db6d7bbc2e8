// vyk run --script FILE: plays a scenario script headless (docs/scenarios.md).
#include <iostream>

#include "app/launch/commands.h"
#include "app/launch/options.h"
#include "app/scenario/language/scenario.h"

namespace app {

namespace {

constexpr const char* kUsage =
    "usage: vyk run --script FILE [--prefs PATH] [--scenes DIR] [--fps N] [--seed N] [--dev]\n"
    "               [--platform NAME] [--log] [--until-mark N]\n"
    "\n"
    "Plays a scenario script headless (docs/scenarios.md) and exits 0 when every expectation\n"
    "held, 1 at the first that failed, 2 when the script cannot run.\n"
    "\n"
    "  --script FILE    the script\n"
    "  --prefs PATH     the preference store file (created when absent); default: one in memory\n"
    "  --scenes DIR     the scene folder; default: the game's own\n"
    "  --fps N          frames per second of simulated real time (default 60)\n"
    "  --seed N         the random seed (default 1)\n"
    "  --dev            a development build\n"
    "  --platform NAME  the platform the game reports: ios, android or the host's (default)\n"
    "  --log            echo the game's debug log to standard error\n"
    "  --until-mark N   stop at `mark N` of a recorded session, as if the script ended there\n"
    "\n"
    "Relative --prefs and --scenes paths are taken from the script's folder.\n";

}  // namespace

// Returns 2 for anything that keeps the script from starting; from then on the exit code is the
// one RunScenario reports.
int Run(const Args& args) {
    LaunchOptions o;
    int untilMark = 0;
    std::vector<Option> list = LaunchOptionList(o);
    // The mark stays 0 when the option is absent, since the lowest value accepted is 1.
    list.push_back(WholeOption("--until-mark", 1, 100000000, untilMark));
    if (auto why = ParseOptions(args, list, o.help)) {
        UsageError(std::cerr, "run", *why);
        return 2;
    }
    if (o.help) {
        std::cout << kUsage;
        return 0;
    }
    // Checked after help, so `vyk run --help` works without a script.
    if (o.script.empty()) {
        UsageError(std::cerr, "run", "--script FILE is required");
        return 2;
    }
    Launch launch;
    // Prepare fills `launch` with the script, the store and the scene library used below, and gets
    // standard error for its messages.
    if (!Prepare(o, "run", "", std::cerr, launch)) return 2;

    ScenarioOptions options;
    options.world = o.world;
    options.store = launch.store;
    // The callback below holds a reference to the library inside `launch`. Both must outlive
    // RunScenario, which may call it while setting up a world; here `launch` lasts until this
    // function returns.
    runtime::SceneLibrary& library = *launch.scenes;
    options.prepare = [&library](runtime::World& w) { w.SetSceneSource(library.Source()); };

    options.untilMark = untilMark;

    ScenarioResult r = RunScenario(launch.script, options);
    // A run cut short at the mark still counts as a success but gets its own line, so it is not
    // mistaken for a full pass. With a non-zero code nothing is added to standard output here, and
    // the code is simply passed on.
    if (r.exitCode == 0 && r.stopped)
        std::cout << o.script << ": stopped at mark " << untilMark << " after " << r.frames
                  << " frames; " << r.expectations << " expectations held\n";
    else if (r.exitCode == 0)
        std::cout << PassedLine(o.script, r.expectations, r.frames) << '\n';
    return r.exitCode;
}

}  // namespace app
