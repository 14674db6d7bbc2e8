/*
 * Turns command-line arguments into settings and opens what a launch needs before the game starts.
 * LaunchOptionList builds a table whose readers write straight into the caller's LaunchOptions,
 * ParseOptions runs the arguments through such a table, and Prepare then works from the filled
 * fields. The readers hold references to those fields, so the LaunchOptions must outlive the table
 * and stay in place while it is used.
 */
#include "app/launch/options.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "runtime/files.h"

namespace app {

namespace fs = std::filesystem;

// Stops at the first bad argument, and fields set by the ones before it keep their new values.
// Help does not end the reading, so a later mistake is still returned.
std::optional<std::string> ParseOptions(const Args& args, const std::vector<Option>& options,
                                        bool& help) {
    std::set<std::string> given;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            help = true;
            continue;
        }
        const Option* option = nullptr;
        for (const Option& o : options)
            if (o.name == a) option = &o;
        if (!option) return "unknown option '" + a + "'";
        std::string value;
        if (!option->needs.empty()) {
            // A value that starts with "--" is the next option, not a value.
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].rfind("--", 0) == 0)
                return a + " needs " + option->needs;
            value = args[++i];
            // Only options with a value are recorded, so a repeated flag is accepted.
            if (!given.insert(a).second) return a + " is given twice";
        }
        if (option->read)
            if (auto why = option->read(value)) return why;
    }
    return std::nullopt;
}

const char* HostPlatform() {
#if defined(__APPLE__)
    return "macos";
#elif defined(_WIN32)
    return "windows";
#else
    return "linux";
#endif
}

std::optional<std::string> ReadWhole(std::string_view name, const std::string& text, int64_t lo,
                                     int64_t hi, int64_t& out) {
    int64_t v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    // The end test refuses trailing characters such as "60x", and a number too large for 64 bits
    // arrives as an error code. `out` is written only after all tests pass, so a refused value
    // leaves it alone.
    if (text.empty() || ec != std::errc() || p != end || v < lo || v > hi)
        return std::string(name) + " takes a whole number from " + std::to_string(lo) + " to " +
               std::to_string(hi) + ", not '" + text + "'";
    out = v;
    return std::nullopt;
}

Option FlagOption(std::string name, bool& field) {
    return {std::move(name), "", [&field](const std::string&) -> std::optional<std::string> {
                field = true;
                return std::nullopt;
            }};
}

Option TextOption(std::string name, std::string needs, std::string& field) {
    return {std::move(name), std::move(needs),
            [&field](const std::string& v) -> std::optional<std::string> {
                field = v;
                return std::nullopt;
            }};
}

std::vector<Option> LaunchOptionList(LaunchOptions& out) {
    runtime::WorldOptions& w = out.world;
    // Set while the table is built, not while it is read: building the table again after parsing
    // would undo --platform.
    w.platform = HostPlatform();
    return {
        TextOption("--script", "a file", out.script),
        TextOption("--prefs", "a path", out.prefs),
        TextOption("--scenes", "a folder", out.scenes),
        WholeOption("--fps", 1, 1000, w.fps),
        WholeOption("--seed", 0, 4294967295LL, w.seed),
        {"--platform", "a name",
         [&w](const std::string& v) -> std::optional<std::string> {
             // The host's own name is the third choice, so "windows" is accepted on Windows and
             // refused elsewhere.
             if (v != "ios" && v != "android" && v != HostPlatform())
                 return "--platform takes ios, android or " + std::string(HostPlatform()) +
                        ", not '" + v + "'";
             w.platform = v;
             return std::nullopt;
         }},
        FlagOption("--dev", w.development),
        FlagOption("--log", w.echoLog),
    };
}

void UsageError(std::ostream& err, std::string_view command, std::string_view message) {
    err << "vyk " << command << ": " << scenario::Printable(message) << " (vyk " << command
        << " --help lists the options)\n";
}

namespace {

// A relative path given with a script is taken from the script's folder.
std::string FromScript(const std::string& script, const std::string& path) {
    fs::path p(path);
    if (p.is_absolute()) return path;
    return (fs::path(script).parent_path() / p).lexically_normal().string();
}

bool ReadScript(const std::string& file, std::string_view command, std::ostream& err,
                scenario::Script& out) {
    if (auto why = runtime::NotARegularFile(file)) {
        err << "vyk " << command << ": the script " << file << " " << *why
            << "; give a script file (docs/scenarios.md)\n";
        return false;
    }
    std::string text;
    if (auto why = runtime::ReadCappedFile(file, kMaxScriptBytes, text)) {
        err << "vyk " << command << ": the script " << file << " " << *why << '\n';
        return false;
    }
    if (auto e = scenario::ParseScript(text, file, out)) {
        err << file << ':' << e->line << ": " << e->message << '\n';
        return false;
    }
    // Includes can be expanded only in a parsed script. The error names its own file because it
    // may lie in an included one.
    if (auto e = scenario::ExpandIncludes(out)) {
        err << e->file << ':' << e->line << ": " << e->message << '\n';
        return false;
    }
    return true;
}

}  // namespace

// On false, `out` may be partly filled: a bad scene folder is found after the script and the store
// are already in it.
bool Prepare(const LaunchOptions& options, std::string_view command,
             const std::string& defaultStore, std::ostream& err, Launch& out) {
    out.hasScript = !options.script.empty();
    if (out.hasScript && !ReadScript(options.script, command, err, out.script)) return false;
    auto place = [&](const std::string& path) {
        return out.hasScript ? FromScript(options.script, path) : path;
    };
    // --prefs wins, then a script means no path and so a null store, and only a launch without
    // either uses `defaultStore`, which is taken as it stands.
    const std::string storePath =
        !options.prefs.empty() ? place(options.prefs) : (out.hasScript ? "" : defaultStore);
    if (!storePath.empty()) {
        try {
            out.store = runtime::PrefStore::Open(storePath);
        } catch (const std::exception& e) {
            err << "vyk " << command << ": " << e.what() << '\n';
            return false;
        }
    }
    const std::string sceneDir =
        options.scenes.empty() ? runtime::DefaultSceneDir() : place(options.scenes);
    if (auto why = runtime::NotAFolder(sceneDir)) {
        err << "vyk " << command << ": no scene folder at " << sceneDir << ": it " << *why
            << "; give the folder of the scene files with --scenes DIR\n";
        return false;
    }
    out.scenes = std::make_unique<runtime::SceneLibrary>(sceneDir);
    return true;
}

std::string PassedLine(const std::string& script, int expectations, int frames) {
    return script + ": passed: " + std::to_string(expectations) + " expectation" +
           (expectations == 1 ? "" : "s") + " held over " + std::to_string(frames) + " frame" +
           (frames == 1 ? "" : "s");
}

}  // namespace app
