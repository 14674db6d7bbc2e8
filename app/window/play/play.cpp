// vyk play: the game in a window, on the real clock, with the mouse as a touch.
#include <iostream>
#include <memory>
#include <string>

#include "app/launch/commands.h"
#include "app/launch/options.h"
#include "app/launch/play_options.h"
#include "app/scenario/language/scenario.h"
#include "app/scenario/recording/recorder.h"
#include "app/window/font.h"
#include "app/window/input.h"
#include "app/window/play/player.h"
#include "app/window/play/window.h"
#include "runtime/scene/files.h"
#include "runtime/services/store.h"
#include "runtime/world.h"

namespace app {

namespace {

// While a script plays in the window, every frame of its World is drawn once it is over.
class ScriptFrames {
  public:
    explicit ScriptFrames(Player& p) : p_(p) {}
    // Hands one finished World frame through the window: input, then the platform's view of the
    // World, then the drawing. Passed to the scenario as afterFrame, so it runs between the
    // script's frames and must not outlive the player it refers to.
    void Frame(runtime::World& w) {
        const auto now = Clock::now();
        // The frame's own time: from its start (marked by the hand-off queue) to here, without
        // the script's commands between frames.
        const double logic = started_ ? Ms(now - start_) : 0.0;
        // The callback returns nothing, so a closed window can leave the script only by an
        // exception.
        if (!p_.Events(false)) throw WindowClosed();
        p_.platform().AfterFrame(w);
        p_.Draw(logic, now);
        // Posted after the drawing, so start_ is taken when the World runs its queue and the time
        // spent drawing here is not counted as logic. The posted function holds this object by its
        // address, so the object has to live as long as the World may run it.
        w.Post([this] {
            start_ = Clock::now();
            started_ = true;
        });
    }
    // What the last command did, for a script that ends without running another frame.
    void End(runtime::World& w) {
        // No World frame ran since the last drawing, so the logic time is given as zero. Events
        // are not read here, and a window closed at this point no longer changes the script's
        // result.
        p_.platform().AfterFrame(w);
        p_.Draw(0.0, Clock::now());
    }

  private:
    Player& p_;
    Clock::time_point start_{};
    // False until the first posted mark has run. Without it the first frame would be timed from
    // the clock's epoch, the value start_ begins with.
    bool started_ = false;
};

// Runs the launch's script with this window as its display. The scenario's own exit code is
// returned, and 2 stands for a player that could not be made or, when the script itself gave 0, a
// picture that could not be written.
int PlayScript(const PlayOptions& opt, Launch& launch, Window& window,
               const std::string& fontFile) {
    ScenarioOptions options;
    options.world = opt.launch.world;
    options.store = launch.store;
    runtime::SceneLibrary& library = *launch.scenes;
    // The library is captured by reference; the launch belongs to the caller and outlives the
    // scenario's run.
    options.prepare = [&library](runtime::World& w) { w.SetSceneSource(library.Source()); };

    std::unique_ptr<Player> player;
    try {
        player = std::make_unique<Player>(window, fontFile, opt);
    } catch (const std::exception& e) {
        std::cerr << "vyk play: " << e.what() << "\n";
        return 2;
    }
    // Only a watched script is held to the frame rate; otherwise each frame is drawn as soon as
    // the one before it is done.
    player->SetPacing(opt.watch);
    // Has to be set before the first Draw: SaveLast refuses to write unless frames are kept, since
    // a swapped back buffer can no longer be relied on.
    player->KeepFrames(!opt.screenshot.empty());
    ScriptFrames frames(*player);
    options.afterFrame = [&frames](runtime::World& w) { frames.Frame(w); };
    options.atEnd = [&frames](runtime::World& w) { frames.End(w); };
    options.untilMark = opt.untilMark;
    const ScenarioResult r = RunScenario(launch.script, options);
    int code = r.exitCode;
    if (code == 0 && r.stopped)
        std::cout << opt.launch.script << ": stopped at mark " << opt.untilMark << " after "
                  << r.frames << " frames" << std::endl;
    else if (code == 0)
        std::cout << PassedLine(opt.launch.script, r.expectations, r.frames) << std::endl;
    // Written for a failing script too, as the picture shows where it stopped. A failure to write
    // it replaces the code only when that was 0, so the script's own failure is never hidden.
    if (!opt.screenshot.empty()) {
        std::string error;
        if (!player->SaveLast(opt.screenshot, error)) {
            std::cerr << "vyk play: " << error << "\n";
            if (code == 0) code = 2;
        }
    }
    if (opt.stats) std::cout << "vyk play: " << player->stats().Summary() << std::endl;
    return code;
}

}  // namespace

// Prepares everything that can fail, then either hands over to PlayScript or runs the loop itself.
// Returns the parser's code when that ends the run, 2 for a failure of its own and 0 for a normal
// end.
int Play(const Args& args) {
    PlayOptions opt;
    if (auto code = ParsePlayOptions(args, opt, KeyHelp())) return *code;

    std::string fontFile;
    try {
        fontFile = FindFontFile();
    } catch (const std::exception& e) {
        std::cerr << "vyk play: " << e.what() << "\n";
        return 2;
    }
    // The script, the store and the scenes before the window: what is wrong is reported, and
    // a broken store file is left as it is.
    Launch launch;
    if (!Prepare(opt.launch, "play", runtime::DefaultStorePath(), std::cerr, launch)) return 2;

    Window window;
    bool noDisplay = false;
    if (auto why = window.Open(opt.width, opt.height, noDisplay)) {
        if (noDisplay)
            std::cerr << "vyk play: " << *why
                      << "; play headless with: vyk run --script FILE (or under a virtual "
                         "display: xvfb-run -a vyk play)\n";
        else
            std::cerr << "vyk play: " << *why << "\n";
        return 2;
    }
    if (launch.hasScript) return PlayScript(opt, launch, window, fontFile);

    // Declared so that the player, which holds references into the game, goes first (the
    // launch's scene library outlives both).
    Recorder recorder;
    std::unique_ptr<runtime::World> world;
    std::unique_ptr<Player> player;
    try {
        player = std::make_unique<Player>(window, fontFile, opt);
        runtime::WorldOptions wo = opt.launch.world;
        // Set on a copy of the options, for interactive play only; a script's World takes
        // opt.launch.world as it was parsed.
        wo.openUrls = true;
        wo.systemClock = true;
        if (!opt.record.empty()) {
            std::string why;
            if (!recorder.Open(opt.record, why)) {
                std::cerr << "vyk play: " << why << "\n";
                return 2;
            }
            // Begun before the World exists, so the recorder is given the store before Boot can
            // change anything in it.
            recorder.BeginSession(wo, launch.store.get());
            player->SetRecorder(&recorder);
        }
        world = std::make_unique<runtime::World>(wo);
        world->SetStore(launch.store);
        world->SetSceneSource(launch.scenes->Source());
        // Attached before Boot, so whatever the game does while booting already finds the platform
        // view in place.
        player->platform().Attach(*world);
        world->Boot();
    } catch (const std::exception& e) {
        std::cerr << "vyk play: " << e.what() << "\n";
        return 2;
    }

    int exitCode = 0;
    // One pass is input, a World frame unless the game has to wait, the platform's tick and a
    // drawing. Draw also does the pacing, so a pass that skips the World still takes its share of
    // time and does not spin.
    while (true) {
        const auto frameStart = Clock::now();
        // Input first, as touches arrive before the frame's updates.
        if (!player->Events(true)) break;
        // Behind a full-screen ad or the store's dialog the game waits.
        PlatformView& platform = player->platform();
        const bool ran = !platform.blocking() && !player->asking();
        Clock::time_point logicStart, logicEnd;
        if (ran) {
            try {
                logicStart = Clock::now();
                world->Frame();
                logicEnd = Clock::now();
                // Counted only after a World frame has returned: waiting passes and a frame that
                // threw are not recorded as frames.
                recorder.Frame();
            } catch (const std::exception& e) {
                std::cerr << "vyk play: the game stopped: " << e.what() << "\n";
                exitCode = 2;
                break;
            }
            if (world->quitting()) break;
            platform.AfterFrame(*world);
        }
        // Outside the check on ran, so the platform's side keeps moving while the game itself
        // waits.
        platform.Tick(*world);
        const double logic = ran ? Ms(logicEnd - logicStart) : 0.0;
        // Zero frames means no limit. With opt.frames at 3, the pass in which frameCount() reaches
        // 3 is still drawn and then ends the loop; passes in which the game waited cannot be the
        // last.
        const bool last = ran && opt.frames > 0 && world->frameCount() >= opt.frames;
        // Asked for before Draw, which writes the file from the finished frame ahead of the swap
        // and keeps any error for saveFailed below.
        if (last && !opt.screenshot.empty()) player->SaveNext(opt.screenshot);
        player->Draw(logic, frameStart);
        if (last) {
            std::string why;
            if (player->saveFailed(why)) {
                std::cerr << "vyk play: " << why << "\n";
                exitCode = 2;
            }
            break;
        }
    }
    if (recorder.open()) {
        // Detached first, so no input callback can write to the recording while it is being ended.
        player->SetRecorder(nullptr);
        try {
            // Finish reads the World, so it comes before Quit. After a game that stopped with an
            // error the recording is just closed, without asking that World for anything more.
            if (exitCode == 0)
                recorder.Finish(*world);
            else
                recorder.Close();
        } catch (const std::exception& e) {
            std::cerr << "vyk play: the recording's end: " << e.what() << "\n";
            recorder.Close();
        }
        // Looked at even when nothing was thrown, since the recorder also keeps failures to
        // itself. An exit code already set by the game stays.
        if (!recorder.failure().empty()) {
            std::cerr << "vyk play: " << recorder.failure() << "\n";
            if (exitCode == 0) exitCode = 2;
        } else {
            std::cout << "vyk play: recorded " << recorder.frames() << " frames in " << opt.record
                      << std::endl;
        }
    }
    world->Quit();
    if (opt.stats) std::cout << "vyk play: " << player->stats().Summary() << std::endl;
    // Asked after Quit, so that a save failing on the way out is reported and counted too.
    if (const auto& failure = launch.store->SaveFailure()) {
        std::cerr << "vyk play: the game could not save: " << failure->what() << "\n";
        if (exitCode == 0) exitCode = 2;
    }
    return exitCode;
}

}  // namespace app
