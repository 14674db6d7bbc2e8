// vyk play: the game in a window, on the real clock, with the mouse as a touch.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/launch/commands.h"
#include "app/launch/options.h"
#include "app/scenario/language/parse.h"
#include "app/scenario/language/scenario.h"
#include "app/scenario/recording/recorder.h"
#include "app/window/draw2d.h"
#include "app/window/draw3d.h"
#include "app/window/font.h"
#include "app/window/gl.h"
#include "app/window/hud.h"
#include "app/window/input.h"
#include "app/window/leave.h"
#include "app/window/platform.h"
#include "app/window/png.h"
#include "app/window/sound.h"
#include "app/window/stats.h"
#include "app/window/view.h"
#include "host/input.h"
#include "host/ui.h"
#include "host/vehicles.h"
#include "runtime/input.h"
#include "runtime/scene/files.h"
#include "runtime/services/sandboxes.h"
#include "runtime/services/store.h"
#include "runtime/world.h"

namespace app {

namespace {

// The shared launch options and the window's own.
struct PlayOptions {
    LaunchOptions launch;
    bool stats = false;
    int width = 1280, height = 720;
    int frames = 0;  // 0: until the window closes
    std::string screenshot;
    bool watch = false;  // a script at the game's frame rate instead of as fast as it draws
    std::string record;  // --record FILE: the session written down as a script
    int untilMark = 0;   // with --script: stop at that mark
};

void PlayUsage(std::ostream& out) {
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
        << KeyHelp()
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

// WIDTHxHEIGHT in pixels, each from 64 to 16384, and nothing else.
std::optional<std::string> ReadSize(const std::string& s, int& w, int& h) {
    const std::string why = "--size takes WIDTHxHEIGHT from 64x64 to 16384x16384, not '" + s + "'";
    const size_t x = s.find('x');
    if (x == std::string::npos) return why;
    int64_t a = 0, b = 0;
    if (ReadWhole("", s.substr(0, x), 64, 16384, a) || ReadWhole("", s.substr(x + 1), 64, 16384, b))
        return why;
    w = int(a);
    h = int(b);
    return std::nullopt;
}

// Returns an exit code when the arguments say to stop (help, or a bad one).
std::optional<int> ParseArgs(const Args& args, PlayOptions& o) {
    std::vector<Option> options = LaunchOptionList(o.launch);
    options.push_back(FlagOption("--stats", o.stats));
    options.push_back(FlagOption("--watch", o.watch));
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
    if (o.launch.help) {
        PlayUsage(std::cout);
        return 0;
    }
    if (o.watch && o.launch.script.empty()) {
        UsageError(std::cerr, "play",
                   "--watch goes with --script FILE: it holds a script's frame rate (the game "
                   "without a script always runs at its frame rate)");
        return 2;
    }
    if (!o.screenshot.empty() && o.launch.script.empty() && o.frames == 0) {
        UsageError(std::cerr, "play", "--screenshot goes with --script or --frames");
        return 2;
    }
    if (!o.record.empty() && !o.launch.script.empty()) {
        UsageError(std::cerr, "play",
                   "--record writes down a session played by hand, not a script");
        return 2;
    }
    if (o.untilMark > 0 && o.launch.script.empty()) {
        UsageError(std::cerr, "play", "--until-mark goes with --script");
        return 2;
    }
    // A font asked for by name must be there: falling back in silence hides a typo.
    if (const char* font = std::getenv("VYK_FONT"); font && *font) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(font, ec)) {
            std::cerr << "vyk play: VYK_FONT names no font file: " << font << "\n";
            return 2;
        }
    }
    return std::nullopt;
}

// The window and its GL context.
class Window {
  public:
    ~Window() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        if (video_) SDL_Quit();
    }

    // Returns the reason when there is no window to be had.
    std::optional<std::string> Open(int width, int height, bool& noDisplay) {
        noDisplay = false;
        const char* requested = std::getenv("SDL_VIDEODRIVER");
        const bool chosen = requested && *requested;
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (!chosen && !(x11 && *x11) && !(wayland && *wayland)) {
            noDisplay = true;
            return std::string("no display to open a window on (DISPLAY is not set)");
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            noDisplay = true;
            return std::string("no display to open a window on (") + SDL_GetError() + ")";
        }
        video_ = true;
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (!chosen && (driver == "offscreen" || driver == "dummy")) {
            noDisplay = true;
            return "no display to open a window on (only SDL's " + driver + " driver started)";
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ =
            SDL_CreateWindow("vyk", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) return std::string("cannot open a window: ") + SDL_GetError();
        SDL_SetWindowMinimumSize(window_, 320, 180);
        context_ = SDL_GL_CreateContext(window_);
        if (!context_)
            return std::string("cannot get an OpenGL 3.3 core context: ") + SDL_GetError();
        std::string missing;
        if (!gl::Load(missing)) return "the OpenGL driver lacks " + missing;
        return std::nullopt;
    }

    SDL_Window* get() const { return window_; }
    // The drawable size in pixels, and the factor from window coordinates to it.
    void Size(int& w, int& h, float& pointScale) const {
        SDL_GL_GetDrawableSize(window_, &w, &h);
        // A minimised window may have no pixels at all.
        w = std::max(w, 1);
        h = std::max(h, 1);
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        pointScale = ww > 0 ? float(w) / float(ww) : 1.0f;
    }

  private:
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Over the game while saving fails: the player keeps playing, and knows that what is won now is
// not on disk yet.
void SaveNotice(Draw2D& d2, host::Vector2 screen, const std::string& cause) {
    const float u = std::max(1.0f, screen.y / 720.0f);
    const float h = 64 * u;
    d2.Fill({0, 0, screen.x, h}, {0.55f, 0.08f, 0.05f, 0.92f});
    TextStyle st;
    st.px = 20 * u;
    st.h = HAlign::Center;
    st.v = VAlign::Middle;
    d2.Text("The game cannot save: " + (cause.empty() ? std::string("the disk refuses") : cause) +
                ".\nWhat you win is kept and saved as soon as the game can.",
            {8 * u, 0, screen.x - 16 * u, h}, st);
}

// The window closed while a script played.
struct WindowClosed : std::runtime_error {
    WindowClosed() : std::runtime_error("the window was closed") {}
};

// Everything that turns the running World into pictures and the player's input into touches.
class Player {
  public:
    Player(Window& window, const std::string& fontFile, const PlayOptions& opt)
        : window_(window),
          platform_(opt.launch.script.empty()),
          opt_(opt),
          font_(fontFile),
          d2_(font_),
          view_(d2_, d3_),
          showStats_(opt.stats),
          period_(std::chrono::duration_cast<Clock::duration>(
              std::chrono::duration<double>(1.0 / opt.launch.world.fps))) {
        // Vsync holds the rate only when the display runs at it; otherwise the loop sleeps.
        SDL_DisplayMode mode{};
        const bool vsync = SDL_GetCurrentDisplayMode(0, &mode) == 0 &&
                           mode.refresh_rate == opt.launch.world.fps &&
                           SDL_GL_SetSwapInterval(1) == 0;
        if (!vsync) SDL_GL_SetSwapInterval(0);
        deadline_ = Clock::now() + period_;
        // The keys reach the game as the kits' named controls.
        ControlSink sink;
        sink.hold = [this](std::string_view name, bool down) {
            if (auto* in = Input()) {
                if (rec_) rec_->Hold(name, down);
                in->SetHeld(name, down);
            }
        };
        sink.tap = [this](std::string_view name) {
            if (auto* in = Input()) {
                if (rec_) rec_->Tap(name);
                in->Tap(name);
            }
        };
        sink.axis = [](std::string_view name, float value) {
            if (auto* in = Input()) in->SetAxis(name, value);
        };
        controls_.SetSink(std::move(sink));
        // Heard when played for a player, or a script held at the frame rate; a script run as
        // fast as it draws would only be noise.
        if (opt.launch.script.empty() || opt.watch) {
            sound_ = std::make_unique<Sound>();
            if (!sound_->open() && opt.stats) std::cerr << "vyk play: " << sound_->why() << "\n";
        }
    }
    ~Player() {
        if (sound_) sound_->StopAll();
    }

    // Takes the window's events; false once the player closed the window. With `game`, the
    // mouse and the keys go to the game (not while a script plays).
    bool Events(bool game) {
        UpdateSize();
        if (rec_ && game) rec_->Screen(screen_);
        SDL_Event ev;
        bool open = true;
        // A touch that begins and ends between two frames still holds for one of them.
        bool wentDown = false;
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
                case SDL_QUIT:
                    open = false;
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    const bool down = ev.type == SDL_KEYDOWN;
                    const bool repeat = ev.key.repeat != 0;
                    const SDL_Scancode sc = ev.key.keysym.scancode;
                    // Escape is a phone's back: it pauses and resumes a level, and elsewhere
                    // asks before leaving the game; P pauses and resumes. A script's window
                    // takes no input: Escape there stops it.
                    if (down && !repeat && game &&
                        (sc == SDL_SCANCODE_ESCAPE || sc == SDL_SCANCODE_P)) {
                        if (hud::FullMapOpen())
                            hud::CloseFullMap();
                        else if (!platform_.blocking())
                            leave_.Back(
                                sc == SDL_SCANCODE_ESCAPE ? BackKey::Escape : BackKey::Pause,
                                view_.index(), [this](host::Button& b) {
                                    // Recorded as the touch on the button it stands for.
                                    if (!rec_) return;
                                    host::Vector2 at{screen_.x / 2, screen_.y / 2};
                                    if (auto r = b.gameObject().GetComponent<host::UiRect>()) {
                                        const host::Rect s = r->ScreenRect(screen_);
                                        at = {s.x + s.width / 2, s.y + s.height / 2};
                                    }
                                    rec_->Press(at, b.gameObject().path());
                                });
                        break;
                    }
                    if (down && sc == SDL_SCANCODE_ESCAPE) open = false;
                    // While the question is up keys answer it (Enter quits) and reach no control;
                    // a key let go still lets its control go.
                    if (leave_.asking() && down) {
                        if (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) open = false;
                        break;
                    }
                    if (down && !repeat && sc == SDL_SCANCODE_F1) showStats_ = !showStats_;
                    if (down && !repeat && sc == SDL_SCANCODE_F12) shot_ = true;
                    if (game && rec_ && down && !repeat && sc == SDL_SCANCODE_F9) {
                        const int n = rec_->Mark();
                        markPicture_ = rec_->MarkPicture(n);
                        std::cout << "vyk play: mark " << n << " at frame " << rec_->frames()
                                  << " (" << markPicture_ << ")" << std::endl;
                    }
                    if (game && down && !repeat && sc == SDL_SCANCODE_F5)
                        if (auto* w = runtime::World::CurrentOrNull()) {
                            platform_.CycleViewer(*w);
                            if (rec_) rec_->Viewer(platform_.viewer() == runtime::Viewer::Earn);
                        }
                    if (game && down && !repeat && sc == SDL_SCANCODE_F6)
                        if (auto* w = runtime::World::CurrentOrNull()) {
                            platform_.CycleStore(*w);
                            if (rec_) rec_->StoreOutcome(OutcomeWord(platform_.storeOutcome()));
                        }
                    // Behind an overlay keys take no effect, but one let go is let go: it must not
                    // stay held once the overlay closes.
                    if (game && (!platform_.blocking() || !down)) controls_.Key(sc, down, repeat);
                    break;
                }
                case SDL_WINDOWEVENT:
                    if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                        fingers_.ReleaseAll();
                        controls_.ReleaseAll();
                    }
                    if (ev.window.event == SDL_WINDOWEVENT_LEAVE) pointer_.inside = false;
                    // Minimised, the app is in the background, as a phone's app behind another.
                    if (game && (ev.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                                 ev.window.event == SDL_WINDOWEVENT_RESTORED))
                        if (auto* w = runtime::World::CurrentOrNull())
                            if (auto* ads = w->Get<runtime::AdsSandbox>()) {
                                const bool back = ev.window.event == SDL_WINDOWEVENT_MINIMIZED;
                                if (rec_) rec_->App(!back);
                                ads->SetAppState(back ? host::ads::AppState::Background
                                                      : host::ads::AppState::Foreground);
                            }
                    break;
                // A touch screen: each finger on its own (SDL also turns touches into mouse
                // events, which are left out here so that no touch counts twice).
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP:
                    if (game) Finger(ev.type, ev.tfinger);
                    break;
                case SDL_MOUSEMOTION:
                    if (!game || ev.motion.which == SDL_TOUCH_MOUSEID) break;
                    Move(ev.motion.x, ev.motion.y);
                    controls_.TouchMove(pointer_.position);
                    if (pointer_.dragging && pointer_.dragging->gameObject().activeInHierarchy())
                        Slid(*pointer_.dragging,
                             View::DragSlider(*pointer_.dragging, pointer_.position, screen_));
                    if (pointer_.draggingBar &&
                        pointer_.draggingBar->gameObject().activeInHierarchy())
                        Slid(
                            *pointer_.draggingBar,
                            View::DragScrollbar(*pointer_.draggingBar, pointer_.position, screen_));
                    break;
                case SDL_MOUSEBUTTONDOWN: {
                    if (ev.button.which == SDL_TOUCH_MOUSEID) break;
                    // The right button only turns the camera, wherever it goes down.
                    if (game && ev.button.button == SDL_BUTTON_RIGHT && !platform_.blocking()) {
                        Move(ev.button.x, ev.button.y);
                        turning_ = wentDown = true;
                        break;
                    }
                    if (!game || ev.button.button != SDL_BUTTON_LEFT) break;
                    Move(ev.button.x, ev.button.y);
                    // The platform's views lie over the game: an overlay, a banner.
                    if (leave_.asking()) {
                        if (leave_.Click(WindowPoint(), screen_)) open = false;
                        break;
                    }
                    auto* w = runtime::World::CurrentOrNull();
                    if (w && platform_.Click(*w, WindowPoint(), screen_)) break;
                    // The minimap opens the full map; a tap closes it.
                    if (hud::TapMap(WindowPoint(), screen_, view_.index())) break;
                    pointer_.down = true;
                    wentDown = true;
                    pointer_.pressed = host::Ui::ButtonAt(pointer_.position, screen_);
                    // A finger on an on-screen pad holds its control and turns no camera.
                    onPad_ = !pointer_.pressed && controls_.TouchDown(pointer_.position, screen_);
                    if (!pointer_.pressed && !onPad_) {
                        pointer_.dragging = View::SliderAt(pointer_.position, screen_);
                        if (pointer_.dragging)
                            Slid(*pointer_.dragging,
                                 View::DragSlider(*pointer_.dragging, pointer_.position, screen_));
                        else
                            pointer_.draggingBar = View::ScrollbarAt(pointer_.position, screen_);
                        if (pointer_.draggingBar)
                            Slid(*pointer_.draggingBar,
                                 View::DragScrollbar(*pointer_.draggingBar, pointer_.position,
                                                     screen_));
                    }
                    break;
                }
                case SDL_MOUSEBUTTONUP: {
                    if (ev.button.which == SDL_TOUCH_MOUSEID) break;
                    if (game && ev.button.button == SDL_BUTTON_RIGHT) {
                        Move(ev.button.x, ev.button.y);
                        turning_ = false;
                        break;
                    }
                    if (!game || ev.button.button != SDL_BUTTON_LEFT) break;
                    Move(ev.button.x, ev.button.y);
                    controls_.TouchUp();
                    onPad_ = false;
                    // A click: let go over the button it went down on, as a touch ends.
                    if (pointer_.pressed && !platform_.blocking()) {
                        auto under = host::Ui::ButtonAt(pointer_.position, screen_);
                        if (under.get() == pointer_.pressed.get()) {
                            // Only a press that takes: a refused one does nothing to replay.
                            if (rec_ && under->PressRefusal().empty())
                                rec_->Press(pointer_.position, under->gameObject().path());
                            under->Press();
                        }
                    }
                    pointer_.down = false;
                    pointer_.pressed = {};
                    pointer_.dragging = {};
                    pointer_.draggingBar = {};
                    break;
                }
                default:
                    break;
            }
        }
        if (game) {
            FeedPointer(wentDown);
            const auto now = Clock::now();
            // Recording, the steering eases by the game's own frame step, as the replay sees it.
            controls_.Steer(rec_ ? float(1.0 / opt_.launch.world.fps)
                            : steered_ == Clock::time_point{}
                                ? 0.0f
                                : float(std::min(0.1, Ms(now - steered_) / 1000.0)));
            steered_ = now;
            if (rec_) {
                const int scheme = host::CarController::mobileController.get();
                rec_->Steering(scheme, host::Input::Axis(scheme == 1 ? host::Controls::Tilt
                                                                     : host::Controls::Wheel));
            }
        }
        return open;
    }

    // Draws the World as it is now and shows it. Into the offscreen target when keeping the
    // last frame (a script's screenshot is taken after its run), else straight to the window.
    void Draw(double logicMs, Clock::time_point frameStart) {
        if (sound_)
            if (auto* w = runtime::World::CurrentOrNull()) sound_->AfterFrame(*w);
        const auto drawStart = Clock::now();
        pointer_.hovered = pointer_.inside && !platform_.blocking()
                               ? host::Ui::ButtonAt(pointer_.position, screen_)
                               : host::Ref<host::Button>();
        if (keepFrame_) {
            target_.Bind(width_, height_);
        } else {
            gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
            gl::Viewport(0, 0, width_, height_);
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            d2_.Begin(width_, height_);
            view_.Draw(screen_, pointer_);
            platform_.Draw(d2_, screen_, pointer_.inside ? WindowPoint() : host::Vector2{-1, -1});
            leave_.Draw(d2_, screen_, pointer_.inside ? WindowPoint() : host::Vector2{-1, -1});
            if (showStats_) stats_.Draw(d2_, Readout());
            if (auto* w = runtime::World::CurrentOrNull(); w && w->sharedStore())
                if (const auto& failure = w->store().SaveFailure())
                    SaveNotice(d2_, screen_, failure->cause());
            if (!d2_.atlasReset()) break;
        }
        d2_.Flush();
        pointer_.hovered = {};
        drawn_ = true;
        if (shot_) {
            shot_ = false;
            const std::string name = "vyk-shot-" + std::to_string(++shots_) + ".png";
            std::string error;
            if (WritePng(name, Read(), error))
                std::cout << "vyk play: wrote " << name << std::endl;
            else
                std::cerr << "vyk play: " << error << "\n";
        }
        if (!markPicture_.empty()) {
            std::string error;
            if (!WritePng(markPicture_, Read(), error)) std::cerr << "vyk play: " << error << "\n";
            markPicture_.clear();
        }
        if (!saveTo_.empty()) {
            if (!WritePng(saveTo_, Read(), saveError_)) saveFailed_ = true;
            saveTo_.clear();
        }
        if (keepFrame_) target_.BlitToWindow();
        const auto drawEnd = Clock::now();
        SDL_GL_SwapWindow(window_.get());
        const auto presentEnd = Clock::now();
        if (pace_) Pace();
        stats_.Add(logicMs, Ms(drawEnd - drawStart), Ms(presentEnd - drawEnd),
                   Ms(Clock::now() - frameStart), view_.counts(), gl::TakeDrawCalls());
        if (opt_.stats && stats_.SecondDue()) std::cout << stats_.Line() << std::endl;
    }

    // The next Draw writes its frame to path.
    void SaveNext(const std::string& path) { saveTo_ = path; }
    // Whether a requested picture could not be written, and why.
    bool saveFailed(std::string& why) const {
        why = saveError_;
        return saveFailed_;
    }
    // Writes the last frame drawn (kept in the offscreen target).
    bool SaveLast(const std::string& path, std::string& error) {
        if (!drawn_ || !keepFrame_) {
            error = "no frame was drawn to write to " + path;
            return false;
        }
        target_.Bind(width_, height_);
        const bool ok = WritePng(path, Read(), error);
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        return ok;
    }

    void SetPacing(bool on) { pace_ = on; }
    // The quit question is up: the game waits for the answer.
    bool asking() const { return leave_.asking(); }
    // Writes down what the player does from now on.
    void SetRecorder(Recorder* rec) {
        rec_ = rec;
        platform_.SetAnswered([this](const char* how) {
            if (rec_) rec_->Answer(how);
        });
        // A finger's press and drag are written down as the mouse's are.
        fingers_.SetReport({[this](host::Vector2 at, host::Button& b) {
                                if (rec_) rec_->Press(at, b.gameObject().path());
                            },
                            [this](host::Component& c, float fraction) {
                                if (rec_) rec_->Slide(c.gameObject().path(), fraction);
                            }});
    }
    PlatformView& platform() { return platform_; }
    void KeepFrames(bool on) { keepFrame_ = on; }
    const FrameStats& stats() const { return stats_; }

  private:
    // The frame in the framebuffer being drawn, rows top to bottom.
    Picture Read() const {
        Picture pic;
        pic.width = width_;
        pic.height = height_;
        std::vector<uint8_t> raw(size_t(width_) * height_ * 3);
        gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
        if (!keepFrame_) gl::ReadBuffer(GL_BACK);
        gl::ReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, raw.data());
        pic.rgb.resize(raw.size());
        const size_t row = size_t(width_) * 3;
        for (int y = 0; y < height_; ++y)
            std::copy_n(raw.data() + size_t(height_ - 1 - y) * row, row,
                        pic.rgb.data() + size_t(y) * row);
        return pic;
    }
    static runtime::InputState* Input() {
        auto* w = runtime::World::CurrentOrNull();
        return w ? w->Get<runtime::InputState>() : nullptr;
    }
    // The primary pointer as game code reads it (host::Input): a finger turning the camera, else
    // the mouse.
    void FeedPointer(bool wentDown) {
        const bool held = ((pointer_.down || wentDown) && !onPad_) || turning_;
        const bool finger = fingers_.TakeCameraHeld();
        const host::Vector2 at = finger ? fingers_.cameraPosition() : pointer_.position;
        if (auto* in = Input()) {
            if (rec_) rec_->Pointer(held || finger, at);
            in->SetPointer(held || finger, at);
        }
    }
    void Finger(Uint32 type, const SDL_TouchFingerEvent& f) {
        const host::Vector2 p{f.x * screen_.x, screen_.y - f.y * screen_.y};
        const long id = long(f.fingerId);
        if (type == SDL_FINGERDOWN) {
            // The platform's views lie over the game: an overlay, a banner.
            auto* w = runtime::World::CurrentOrNull();
            if (w && platform_.Click(*w, {p.x, screen_.y - p.y}, screen_)) return;
            if (!platform_.blocking()) fingers_.Down(id, p, screen_);
        } else if (type == SDL_FINGERMOTION) {
            fingers_.Move(id, p, screen_);
        } else {
            fingers_.Up(id, p, screen_, platform_.blocking());
        }
    }
    // A drag moved a slider or scrollbar to that fraction of its length (below 0: it did not).
    template <class C>
    void Slid(C& c, float fraction) {
        if (rec_ && fraction >= 0) rec_->Slide(c.gameObject().path(), fraction);
    }
    static const char* OutcomeWord(runtime::StoreOutcome o) {
        return o == runtime::StoreOutcome::Succeed  ? "succeed"
               : o == runtime::StoreOutcome::Cancel ? "cancel"
                                                    : "fail";
    }
    host::Vector2 WindowPoint() const {
        return {pointer_.position.x, screen_.y - pointer_.position.y};
    }
    std::string Readout() {
        std::string out = controls_.Describe();
        if (auto* w = runtime::World::CurrentOrNull()) {
            const std::string p = platform_.Describe(*w);
            if (!p.empty()) out += (out.empty() ? "" : "\n") + p;
        }
        return out;
    }
    void UpdateSize() {
        window_.Size(width_, height_, pointScale_);
        screen_ = {float(width_), float(height_)};
    }
    void Move(int x, int y) {
        pointer_.position = {float(x) * pointScale_, screen_.y - float(y) * pointScale_};
        pointer_.inside = true;
    }
    // Holds the frame rate: sleeps to the next deadline; when behind, counts again from now
    // rather than rushing to catch up.
    void Pace() {
        const auto now = Clock::now();
        if (now < deadline_) {
            std::this_thread::sleep_until(deadline_);
            deadline_ += period_;
        } else {
            deadline_ = now + period_;
        }
    }

    Window& window_;
    PlatformView platform_;
    LeaveGuard leave_;
    const PlayOptions& opt_;
    Font font_;
    Draw2D d2_;
    Draw3D d3_;
    View view_;
    gl::Target target_;
    Controls controls_;
    Fingers fingers_{controls_};
    Pointer pointer_;
    FrameStats stats_;
    std::unique_ptr<Sound> sound_;
    bool showStats_;
    bool shot_ = false, drawn_ = false, pace_ = true, keepFrame_ = false;
    // The left button went down on an on-screen pad; the right button turns the camera.
    bool onPad_ = false, turning_ = false;
    Clock::time_point steered_{};
    std::string saveTo_, saveError_, markPicture_;
    Recorder* rec_ = nullptr;
    bool saveFailed_ = false;
    int shots_ = 0;
    int width_ = 1, height_ = 1;
    float pointScale_ = 1;
    host::Vector2 screen_{1, 1};
    Clock::duration period_;
    Clock::time_point deadline_;
};

// While a script plays in the window, every frame of its World is drawn once it is over.
class ScriptFrames {
  public:
    explicit ScriptFrames(Player& p) : p_(p) {}
    void Frame(runtime::World& w) {
        const auto now = Clock::now();
        // The frame's own time: from its start (marked by the hand-off queue) to here, without
        // the script's commands between frames.
        const double logic = started_ ? Ms(now - start_) : 0.0;
        if (!p_.Events(false)) throw WindowClosed();
        p_.platform().AfterFrame(w);
        p_.Draw(logic, now);
        w.Post([this] {
            start_ = Clock::now();
            started_ = true;
        });
    }
    // What the last command did, for a script that ends without running another frame.
    void End(runtime::World& w) {
        p_.platform().AfterFrame(w);
        p_.Draw(0.0, Clock::now());
    }

  private:
    Player& p_;
    Clock::time_point start_{};
    bool started_ = false;
};

int PlayScript(const PlayOptions& opt, Launch& launch, Window& window,
               const std::string& fontFile) {
    ScenarioOptions options;
    options.world = opt.launch.world;
    options.store = launch.store;
    runtime::SceneLibrary& library = *launch.scenes;
    options.prepare = [&library](runtime::World& w) { w.SetSceneSource(library.Source()); };

    std::unique_ptr<Player> player;
    try {
        player = std::make_unique<Player>(window, fontFile, opt);
    } catch (const std::exception& e) {
        std::cerr << "vyk play: " << e.what() << "\n";
        return 2;
    }
    player->SetPacing(opt.watch);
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

int Play(const Args& args) {
    PlayOptions opt;
    if (auto code = ParseArgs(args, opt)) return *code;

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
        wo.openUrls = true;
        wo.systemClock = true;
        if (!opt.record.empty()) {
            std::string why;
            if (!recorder.Open(opt.record, why)) {
                std::cerr << "vyk play: " << why << "\n";
                return 2;
            }
            recorder.BeginSession(wo, launch.store.get());
            player->SetRecorder(&recorder);
        }
        world = std::make_unique<runtime::World>(wo);
        world->SetStore(launch.store);
        world->SetSceneSource(launch.scenes->Source());
        player->platform().Attach(*world);
        world->Boot();
    } catch (const std::exception& e) {
        std::cerr << "vyk play: " << e.what() << "\n";
        return 2;
    }

    int exitCode = 0;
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
                recorder.Frame();
            } catch (const std::exception& e) {
                std::cerr << "vyk play: the game stopped: " << e.what() << "\n";
                exitCode = 2;
                break;
            }
            if (world->quitting()) break;
            platform.AfterFrame(*world);
        }
        platform.Tick(*world);
        const double logic = ran ? Ms(logicEnd - logicStart) : 0.0;
        const bool last = ran && opt.frames > 0 && world->frameCount() >= opt.frames;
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
        player->SetRecorder(nullptr);
        try {
            if (exitCode == 0)
                recorder.Finish(*world);
            else
                recorder.Close();
        } catch (const std::exception& e) {
            std::cerr << "vyk play: the recording's end: " << e.what() << "\n";
            recorder.Close();
        }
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
    if (const auto& failure = launch.store->SaveFailure()) {
        std::cerr << "vyk play: the game could not save: " << failure->what() << "\n";
        if (exitCode == 0) exitCode = 2;
    }
    return exitCode;
}

}  // namespace app
