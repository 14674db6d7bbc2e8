/*
 * Turns the arguments of the play command into a PlayOptions, or into an exit code that ends the
 * command. One option list joins the shared launch options to the window's own, and ParseOptions
 * runs the arguments through it, filling the struct as it goes. Help is dealt with next, then the
 * combinations that single options cannot judge, and last the font named in the environment. The
 * first problem found is the only one reported.
 */
#include "app/launch/play_options.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "runtime/services/store.h"

namespace app {

// The key table goes in as it stands between the "Keys:" line and the "window:" heading, so
// keyHelp has to bring its own indentation and final newline. The default store path is asked for
// when the help is printed.
void PlayUsage(std::ostream& out, std::string_view keyHelp) {
    out << "usage: vyk play [--prefs PATH] [--scenes DIR] [--fps N] [--seed N] [--dev]\n"
           "                [--platform NAME] [--log] [--stats] [--size WxH] [--frames N]\n"
           "                [--script FILE [--watch] [--screenshot OUT.png] [--until-mark N]]\n"
           "                [--record FILE]\n"
           "\n"
           "Plays the game in a window from build index 0, on the real clock.\n"
           "\n"
           "  --prefs PATH       the preference store (default: "
        << runtime::DefaultStorePath()
        << ";\n"
           "                     with --script: one in memory)\n"
           "  --scenes DIR       read the scene files from DIR\n"
           "  --fps N            frames per second the game runs and the window holds (60)\n"
           "  --seed N           the random seed (1)\n"
           "  --dev              a development build\n"
           "  --platform NAME    the platform the game reports (linux; ios, android)\n"
           "  --log              echo the debug log to standard error\n"
           "  --stats            frame times on screen and, once a second, on standard output\n"
           "  --size WxH         the window's first size (1280x720)\n"
           "  --frames N         stop after N frames, as if the window were closed\n"
           "  --script FILE      play a scenario script in the window, as fast as it draws,\n"
           "                     and exit with its exit code (see docs/scenarios.md)\n"
           "  --watch            with --script: hold the game's frame rate\n"
           "  --screenshot OUT   with --script or --frames: write the last frame to OUT as a PNG\n"
           "  --until-mark N     with --script: stop at `mark N` of a recorded session\n"
           "  --record FILE      write the session as a scenario script that replays it exactly\n"
           "                     (vyk run --script FILE); F9 marks a moment in it\n"
           "\n"
           "Mouse: the left button is a touch; a click presses the topmost button under it,\n"
           "a touch pad holds its control while the button is down on it, the steering wheel\n"
           "turns as it is dragged round, and a drag elsewhere turns the camera; the right\n"
           "button turns the camera from anywhere.\n"
           "Keys:\n"
        << keyHelp
        << "  window:\n"
           "    F1              frame-time readout on and off\n"
           "    F5              how later rewarded videos end: earn or close (`viewer`)\n"
           "    F6              how later purchases end: succeed, cancel, fail (`store`)\n"
           "    F9              with --record: a mark in the recording, with a picture beside it\n"
           "    F12             a screenshot (vyk-shot-N.png in the current directory)\n"
           "    Escape          pause or resume a level; elsewhere asks whether to quit (as a\n"
           "                    player quits: quit handlers run, the store is saved)\n"
           "    P               pause or resume a level\n"
           "\n"
           "Without a display, play headless instead: vyk run --script FILE.\n";
}

// Splits at the first x and reads each side as a whole number: "1280x720" gives "1280" and "720".
// Returns nothing on success, otherwise the message to show.
std::optional<std::string> ReadSize(const std::string& s, int& w, int& h) {
    // Built before any check because both refusals below return this same text.
    const std::string why = "--size takes WIDTHxHEIGHT from 64x64 to 16384x16384, not '" + s + "'";
    const size_t x = s.find('x');
    if (x == std::string::npos) return why;
    int64_t a = 0, b = 0;
    // A result from ReadWhole means the number was refused. Its own message is dropped in favour
    // of the one that shows the full WIDTHxHEIGHT form.
    if (ReadWhole("", s.substr(0, x), 64, 16384, a) || ReadWhole("", s.substr(x + 1), 64, 16384, b))
        return why;
    // Written only after both halves pass, so a refused size such as "1280x10" leaves the caller's
    // width and height as they were.
    w = int(a);
    h = int(b);
    return std::nullopt;
}

// An empty result means carry on with `o`. After a refusal `o` may already hold some of the values
// read, so callers should use it only when nothing is returned.
std::optional<int> ParsePlayOptions(const Args& args, PlayOptions& o, std::string_view keyHelp) {
    std::vector<Option> options = LaunchOptionList(o.launch);
    options.push_back(FlagOption("--stats", o.stats));
    options.push_back(FlagOption("--watch", o.watch));
    // The reader keeps a reference to `o`, which is fine because the list lives no longer than
    // this call.
    options.push_back({"--size", "a size",
                       [&o](const std::string& v) { return ReadSize(v, o.width, o.height); }});
    options.push_back(WholeOption("--frames", 1, 100000000, o.frames));
    options.push_back(TextOption("--screenshot", "a file", o.screenshot));
    options.push_back(TextOption("--record", "a file", o.record));
    options.push_back(WholeOption("--until-mark", 1, 100000000, o.untilMark));
    if (auto why = ParseOptions(args, options, o.launch.help)) {
        UsageError(std::cerr, "play", *why);
        return 2;
    }
    // Help comes before the combination checks, so `--watch --help` prints the help and returns 0
    // even though --watch has no script.
    if (o.launch.help) {
        PlayUsage(std::cout, keyHelp);
        return 0;
    }
    if (o.watch && o.launch.script.empty()) {
        UsageError(std::cerr, "play",
                   "--watch goes with --script FILE: it holds a script's frame rate (the game "
                   "without a script always runs at its frame rate)");
        return 2;
    }
    // A frame count of 0 can stand for "not given" because --frames accepts nothing below 1. One
    // of the two options is enough: `--frames 1 --screenshot a.png` passes.
    if (!o.screenshot.empty() && o.launch.script.empty() && o.frames == 0) {
        UsageError(std::cerr, "play", "--screenshot goes with --script or --frames");
        return 2;
    }
    if (!o.record.empty() && !o.launch.script.empty()) {
        UsageError(std::cerr, "play",
                   "--record writes down a session played by hand, not a script");
        return 2;
    }
    // As with --frames, the lowest accepted mark is 1, so anything above 0 means the option was
    // given.
    if (o.untilMark > 0 && o.launch.script.empty()) {
        UsageError(std::cerr, "play", "--until-mark goes with --script");
        return 2;
    }
    // A font asked for by name must be there: falling back in silence hides a typo.
    if (const char* font = std::getenv("VYK_FONT"); font && *font) {
        // With an error code the file check returns false instead of throwing, so a path that
        // cannot be examined ends in the message below too. An unset or empty variable skips the
        // check.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(font, ec)) {
            std::cerr << "vyk play: VYK_FONT names no font file: " << font << "\n";
            return 2;
        }
    }
    return std::nullopt;
}

}  // namespace app
