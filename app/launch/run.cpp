// vyk run --script FILE: plays a scenario script headless (docs/scenarios.md).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/launch/commands.h"
#include "app/scenario/scenario.h"
#include "runtime/scene_files.h"
#include "runtime/store.h"

namespace app {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: vyk run --script FILE [--prefs PATH] [--scenes DIR] [--fps N] [--seed N] [--dev]\n"
    "               [--platform NAME] [--log]\n"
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
    "\n"
    "Relative --prefs and --scenes paths are taken from the script's folder.\n";

const char* HostPlatform() {
#if defined(__APPLE__)
    return "macos";
#elif defined(_WIN32)
    return "windows";
#else
    return "linux";
#endif
}

struct RunArgs {
    std::string script, prefs, scenes;
    runtime::WorldOptions world;
    bool help = false;
};

bool Usage(const std::string& message) {
    std::cerr << "vyk run: " << message << " (vyk run --help lists the options)\n";
    return false;
}

bool ParseArgs(const Args& args, RunArgs& out) {
    out.world.platform = HostPlatform();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return Usage(a + " needs a value");
            v = args[++i];
            return true;
        };
        auto number = [&](int64_t lo, int64_t hi, int64_t& v) {
            std::string s;
            if (!value(s)) return false;
            size_t used = 0;
            try {
                v = std::stoll(s, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used == 0 || used != s.size() || v < lo || v > hi)
                return Usage(a + " takes a whole number from " + std::to_string(lo) + " to " +
                             std::to_string(hi) + ", not '" + s + "'");
            return true;
        };
        int64_t n = 0;
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--script") {
            if (!value(out.script)) return false;
        } else if (a == "--prefs") {
            if (!value(out.prefs)) return false;
            if (out.prefs.empty()) return Usage("--prefs needs a path");
        } else if (a == "--scenes") {
            if (!value(out.scenes)) return false;
            if (out.scenes.empty()) return Usage("--scenes needs a folder");
        } else if (a == "--fps") {
            if (!number(1, 1000, n)) return false;
            out.world.fps = int(n);
        } else if (a == "--seed") {
            if (!number(0, 4294967295LL, n)) return false;
            out.world.seed = uint32_t(n);
        } else if (a == "--dev") {
            out.world.development = true;
        } else if (a == "--platform") {
            std::string p;
            if (!value(p)) return false;
            if (p != "ios" && p != "android" && p != HostPlatform())
                return Usage("--platform takes ios, android or " + std::string(HostPlatform()) +
                             ", not '" + p + "'");
            out.world.platform = p;
        } else if (a == "--log") {
            out.world.echoLog = true;
        } else {
            return Usage("unknown option '" + a + "'");
        }
    }
    if (out.help) return true;
    if (out.script.empty()) return Usage("--script FILE is required");
    return true;
}

// A relative path given with a script is taken from the script's folder.
std::string FromScript(const std::string& script, const std::string& path) {
    fs::path p(path);
    if (p.is_absolute()) return path;
    return (fs::path(script).parent_path() / p).lexically_normal().string();
}

}  // namespace

int Run(const Args& args) {
    RunArgs a;
    if (!ParseArgs(args, a)) return 2;
    if (a.help) {
        std::cout << kUsage;
        return 0;
    }

    std::ifstream in(a.script, std::ios::binary);
    if (!in) {
        std::cerr << "vyk run: cannot read the script " << a.script << '\n';
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    scenario::Script script;
    if (auto err = scenario::ParseScript(text.str(), a.script, script)) {
        std::cerr << a.script << ':' << err->line << ": " << err->message << '\n';
        return 2;
    }

    ScenarioOptions options;
    options.world = a.world;
    if (!a.prefs.empty()) {
        try {
            options.store = runtime::PrefStore::Open(FromScript(a.script, a.prefs));
        } catch (const runtime::StoreError& e) {
            std::cerr << "vyk run: " << e.what() << '\n';
            return 2;
        }
    }
    const std::string sceneDir =
        a.scenes.empty() ? runtime::DefaultSceneDir() : FromScript(a.script, a.scenes);
    std::error_code ec;
    if (!fs::is_directory(sceneDir, ec)) {
        std::cerr << "vyk run: no scene folder at " << sceneDir << '\n';
        return 2;
    }
    runtime::SceneLibrary library(sceneDir);
    options.prepare = [&library](runtime::World& w) { w.SetSceneSource(library.Source()); };

    ScenarioResult r = RunScenario(script, options);
    if (r.exitCode == 0)
        std::cout << a.script << ": passed: " << r.expectations << " expectation"
                  << (r.expectations == 1 ? "" : "s") << " held over " << r.frames << " frame"
                  << (r.frames == 1 ? "" : "s") << '\n';
    return r.exitCode;
}

}  // namespace app
