// vyk: the game, headless or in a window.
#include <csignal>
#include <iostream>
#include <string>

#include "app/launch/commands.h"

namespace {
void Usage(std::ostream& out) {
    out << "usage: vyk <command> [options]\n"
           "\n"
           "commands:\n"
           "  run --script FILE   play a scenario script headless (see docs/scenarios.md)\n"
           "  check [--scenes DIR]  validate every scene and template\n"
           "  play                play the game in a window\n"
           "\n"
           "vyk <command> --help tells more.\n";
}
}  // namespace

int main(int argc, char** argv) {
    // Under a file size limit a write fails with an error the store reports, instead of the
    // signal ending the game before it could say that it cannot save.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc < 2) {
        Usage(std::cerr);
        return 2;
    }
    std::string command = argv[1];
    app::Args args(argv + 2, argv + argc);
    if (command == "--help" || command == "-h" || command == "help") {
        Usage(std::cout);
        return 0;
    }
    if (command == "run") return app::Run(args);
    if (command == "check") return app::Check(args);
    if (command == "play") {
#ifdef VYK_HAS_WINDOW
        return app::Play(args);
#else
        std::cerr << "vyk play: this build has no window (SDL2 and OpenGL were not found when it "
                     "was built); play headless with: vyk run --script FILE\n";
        return 2;
#endif
    }
    std::cerr << "vyk: unknown command '" << command << "'\n";
    Usage(std::cerr);
    return 2;
}
