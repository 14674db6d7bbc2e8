// vyk check [--scenes DIR] [--dump NAME]: loads every scene and template of the folder, checks
// its build list, and lists every error; or prints one file's compiled form.
#include <iostream>

#include "app/launch/commands.h"
#include "app/launch/options.h"
#include "runtime/files.h"
#include "runtime/scene/build_list.h"
#include "runtime/scene/files.h"

namespace app {

namespace {
void CheckUsage(std::ostream& out) {
    out << "usage: vyk check [--scenes DIR] [--dump NAME]\n"
           "\n"
           "Loads every scene (DIR/*.json) and template (DIR/templates/*.json) and prints every\n"
           "error as FILE:LINE: message; every scene of DIR/build-list.txt must have its file.\n"
           "Exits 1 when there is an error, 0 otherwise, 2 for bad usage or a folder that is\n"
           "missing or holds no scene file.\n"
           "DIR defaults to $VYK_SCENES, else the game's own scenes folder.\n"
           "\n"
           "--dump NAME prints what the scene NAME (or the template templates/NAME) builds "
           "instead:\n"
           "every object, component and field, the templates it places written out and the\n"
           "references resolved, one per line, the same for the same result (compare two\n"
           "versions with diff). Exits 1 when the file has errors.\n";
}
}  // namespace

int Check(const Args& args) {
    std::string dir, dump;
    bool help = false;
    // A bad argument wins over --help wherever the two stand: the parser's message is handled
    // first, so `help` counts only when every argument was accepted.
    if (auto why = ParseOptions(args,
                                {TextOption("--scenes", "a folder", dir),
                                 TextOption("--dump", "a scene or templates/NAME", dump)},
                                help)) {
        UsageError(std::cerr, "check", *why);
        return 2;
    }
    if (help) {
        CheckUsage(std::cout);
        return 0;
    }
    if (dir.empty()) dir = runtime::DefaultSceneDir();
    // Reached with the default folder as well as a given one, so a missing default also ends with
    // 2.
    if (auto why = runtime::NotAFolder(dir)) {
        std::cerr << "vyk check: no scenes folder '" << dir << "': it " << *why
                  << "; give the folder of the scene files with --scenes DIR\n";
        return 2;
    }
    runtime::SceneLibrary library(dir);
    // A dump replaces the check: the other files and the build list get no check of their own. Its
    // errors go to standard output just as the result does, so a script must go by the exit code
    // to tell them apart.
    if (!dump.empty()) {
        try {
            std::cout << library.Describe(dump);
        } catch (const runtime::SceneError& e) {
            std::cout << e.what() << '\n';
            return 1;
        }
        return 0;
    }
    auto report = library.Check();
    // A folder without a single scene checks nothing: most likely the wrong folder.
    if (report.scenes == 0) {
        std::cerr << "vyk check: no scene files (NAME.json) in '" << dir
                  << "'; give the folder of the scene files with --scenes DIR\n";
        return 2;
    }
    // Joined after the test for an empty folder, so a folder without scenes ends with 2 and does
    // not list its build list's errors. They land behind the library's errors in the same list, so
    // the lines and the total below cover both.
    for (auto& e : runtime::CheckBuildList(dir)) report.errors.push_back(std::move(e));
    for (const auto& e : report.errors) std::cout << e << '\n';
    const size_t k = report.errors.size();
    // Always this form, for scripts that read it.
    std::cout << report.scenes << " scenes and " << report.templates << " templates checked, " << k
              << " errors\n";
    // The count itself would not do as an exit code: on POSIX systems only its low eight bits
    // reach the caller, so 256 errors would read as 0, a success.
    return k ? 1 : 0;
}

}  // namespace app
