// vyk play: the game in a window, on the real clock, with the mouse as a touch.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/commands.h"
#include "app/window_draw2d.h"
#include "app/window_draw3d.h"
#include "app/window_font.h"
#include "app/window_gl.h"
#include "app/window_input.h"
#include "app/window_png.h"
#include "app/window_stats.h"
#include "app/window_view.h"
#include "host/ui.h"
#include "runtime/scene_files.h"
#include "runtime/store.h"
#include "runtime/world.h"

namespace app {

namespace {

// The defaults are what a bare "vyk play" runs with. An empty prefs or scenes stands for the
// default path, which Play looks up when it opens them.
struct PlayOptions {
    std::string prefs;
    std::string scenes;
    int fps = 60;
    uint32_t seed = 1;
    bool dev = false;
    std::string platform = "linux";
    bool log = false;
    bool stats = false;
    int width = 1280, height = 720;
    int frames = 0;  // 0: until the window closes
    std::string script;
    std::string screenshot;
};

// The stream is a parameter because --help prints to standard output with exit code 0, while an
// unknown option prints the same text to standard error with code 2.
void PlayUsage(std::ostream& out) {
    out << "usage: vyk play [--prefs PATH] [--scenes DIR] [--fps N] [--seed N] [--dev]\n"
           "                [--platform NAME] [--log] [--stats] [--size WxH] [--frames N]\n"
           "                [--script FILE [--screenshot OUT.png]]\n"
           "\n"
           "Plays the game in a window from build index 0, on the real clock.\n"
           "\n"
           "  --prefs PATH       the preference store (default: "
        << runtime::DefaultStorePath()
        << ")\n"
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
           "  --screenshot OUT   with --script: write the last frame to OUT as a PNG\n"
           "\n"
           "Mouse: the left button is a touch; a click presses the topmost button under it.\n"
           "Keys:\n"
        << KeyHelp()
        << "  window:\n"
           "    F1              frame-time readout on and off\n"
           "    F12             a screenshot (vyk-shot-N.png in the current directory)\n"
           "    Escape          quit (as a player quits: quit handlers run, the store is saved)\n"
           "\n"
           "Without a display, play headless instead: vyk run --script FILE.\n";
}

// "1280x720" splits at index 4 into 1280 and 720. A missing x, a side without leading digits
// ("x720") or a number too large for int gives false, as does a side outside 64 to 16384. w and h
// may already be overwritten then, so the caller must not use them after a failure.
bool ParseSize(const std::string& s, int& w, int& h) {
    const size_t x = s.find('x');
    if (x == std::string::npos) return false;
    try {
        w = std::stoi(s.substr(0, x));
        h = std::stoi(s.substr(x + 1));
    } catch (...) {
        return false;
    }
    return w >= 64 && h >= 64 && w <= 16384 && h <= 16384;
}

// Returns an exit code when the arguments say to stop (help, or a bad one).
std::optional<int> ParseArgs(const Args& args, PlayOptions& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        const std::string v = hasValue ? args[i + 1] : std::string();
        // Accepts only a whole decimal number from lo to hi: "60" passes, while "60fps" stops at
        // the f and fails, and an empty value fails too. out is written even on failure; the check
        // after the option chain returns before such a value can be used.
        auto number = [&](long lo, long hi, long& out) {
            char* end = nullptr;
            out = std::strtol(v.c_str(), &end, 10);
            return !v.empty() && *end == 0 && out >= lo && out <= hi;
        };
        long n = 0;
        // ok is the verdict on the value and takes says whether the option has one. A plain switch
        // clears takes, so it may stand last on the line and the next argument is read as an
        // option.
        bool ok = true, takes = true;
        if (a == "--help" || a == "-h") {
            PlayUsage(std::cout);
            return 0;
        } else if (a == "--prefs") {
            o.prefs = v;
        } else if (a == "--scenes") {
            o.scenes = v;
        } else if (a == "--script") {
            o.script = v;
        } else if (a == "--screenshot") {
            o.screenshot = v;
        } else if (a == "--platform") {
            o.platform = v;
        } else if (a == "--fps") {
            ok = number(1, 1000, n);
            o.fps = int(n);
        } else if (a == "--seed") {
            ok = number(0, 4294967295L, n);
            o.seed = uint32_t(n);
        } else if (a == "--frames") {
            ok = number(1, 100000000, n);
            o.frames = int(n);
        } else if (a == "--size") {
            ok = ParseSize(v, o.width, o.height);
        } else if (a == "--dev" || a == "--log" || a == "--stats") {
            takes = false;
            (a == "--dev" ? o.dev : a == "--log" ? o.log : o.stats) = true;
        } else {
            std::cerr << "vyk play: unknown option '" << a << "'\n";
            PlayUsage(std::cerr);
            return 2;
        }
        // One check serves every option with a value: it tells a missing value from a bad one, and
        // both end with exit code 2.
        if (takes && (!hasValue || v.empty() || !ok)) {
            std::cerr << "vyk play: " << a
                      << (hasValue ? " has a bad value '" + v + "'" : " needs a value") << "\n";
            return 2;
        }
        // Steps over the value just used: in "--fps 30 --log", i goes from 0 to 1 here and the
        // loop moves it on to --log at 2.
        if (takes) ++i;
    }
    if (!o.screenshot.empty() && o.script.empty() && o.frames == 0) {
        std::cerr << "vyk play: --screenshot goes with --script or --frames\n";
        return 2;
    }
    return std::nullopt;
}

// The window and its GL context.
class Window {
  public:
    // Undoes Open in reverse order: the context goes before its window, and the window before the
    // video subsystem. Each member is set only once its step has succeeded, so this also cleans up
    // after an Open that returned early.
    ~Window() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Returns the reason when there is no window to be had.
    std::optional<std::string> Open(int width, int height, bool& noDisplay) {
        noDisplay = false;
        // A driver named in SDL_VIDEODRIVER counts as the user's own choice and skips both display
        // checks below, so a run on the offscreen driver is possible when asked for.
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
        // SDL can start a driver that shows nothing when no real one works. Unless it was asked
        // for, that is reported as having no display instead of playing in a window nobody can
        // see.
        if (!chosen && (driver == "offscreen" || driver == "dummy")) {
            noDisplay = true;
            return "no display to open a window on (only SDL's " + driver + " driver started)";
        }
        // The attributes must be set before the window is created, since SDL picks the window's
        // pixel format from them.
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
        // SDL makes a new context current when it creates it, and the function lookup relies on
        // that, so loading comes last.
        if (!gl::Load(missing)) return "the OpenGL driver lacks " + missing;
        return std::nullopt;
    }

    SDL_Window* get() const { return window_; }
    // The drawable size in pixels, and the factor from window coordinates to it.
    void Size(int& w, int& h, float& pointScale) const {
        SDL_GL_GetDrawableSize(window_, &w, &h);
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        // On a high-density display a 1280 wide window may have 2560 drawable pixels, which gives
        // 2. Mouse events come in window coordinates and are multiplied by this; a zero width
        // falls back to 1 rather than dividing by zero.
        pointScale = ww > 0 ? float(w) / float(ww) : 1.0f;
    }

  private:
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

// Copies the back buffer into a picture whose first row is the top one. It has to run after the 2D
// batch is flushed and before the buffers are swapped, because the back buffer's contents are
// undefined after a swap.
Picture ReadFrame(int w, int h) {
    Picture pic;
    pic.width = w;
    pic.height = h;
    std::vector<uint8_t> raw(size_t(w) * h * 3);
    // Rows must be packed without padding to fit raw: at width 1281 a row is 3843 bytes, and GL's
    // default alignment of 4 would write 3844 and run past the end.
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadBuffer(GL_BACK);
    gl::ReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, raw.data());
    pic.rgb.resize(raw.size());
    const size_t row = size_t(w) * 3;
    // GL returns the bottom row first, so the rows are turned over: with h = 720, picture row 0
    // comes from raw row 719.
    for (int y = 0; y < h; ++y)
        std::copy_n(raw.data() + size_t(h - 1 - y) * row, row, pic.rgb.data() + size_t(y) * row);
    return pic;
}

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

// Sets up in order of dependence: options, store, font file, window, drawing, world. A failure in
// any of these steps prints its reason and returns 2 before the loop starts. Once the loop has
// begun, every way out of it by break passes through world->Quit() at the end.
int Play(const Args& args) {
    PlayOptions opt;
    if (auto code = ParseArgs(args, opt)) return *code;

    // The store first: a broken file is reported and left as it is.
    std::shared_ptr<runtime::PrefStore> store;
    try {
        store =
            runtime::PrefStore::Open(opt.prefs.empty() ? runtime::DefaultStorePath() : opt.prefs);
    } catch (const std::exception& e) {
        std::cerr << "vyk play: " << e.what() << "\n";
        return 2;
    }
    std::string fontFile;
    // The font file is looked for before the window opens, so a missing font is reported without a
    // window flashing up.
    try {
        fontFile = FindFontFile();
    } catch (const std::exception& e) {
        std::cerr << "vyk play: " << e.what() << "\n";
        return 2;
    }

    // Locals are destroyed in reverse order, so declaring the window ahead of the font, the
    // drawing objects and the world keeps the GL context alive until they are gone.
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

    std::unique_ptr<Font> font;
    std::unique_ptr<Draw2D> d2;
    std::unique_ptr<Draw3D> d3;
    // These are built only once the window has made a context current and the GL functions are
    // loaded. Draw2D is given the font by dereference, so the font is made first and declared
    // first, to outlive it.
    try {
        font = std::make_unique<Font>(fontFile);
        d2 = std::make_unique<Draw2D>(*font);
        d3 = std::make_unique<Draw3D>();
    } catch (const std::exception& e) {
        std::cerr << "vyk play: " << e.what() << "\n";
        return 2;
    }
    View view(*d2, *d3);

    runtime::WorldOptions wo;
    wo.fps = opt.fps;
    wo.seed = opt.seed;
    wo.development = opt.dev;
    wo.platform = opt.platform;
    wo.echoLog = opt.log;
    std::unique_ptr<runtime::SceneLibrary> scenes;
    std::unique_ptr<runtime::World> world;
    // The store and the scene source are handed over before Boot, so both are in place when the
    // world starts. scenes is declared before world and so is destroyed after it.
    try {
        scenes = std::make_unique<runtime::SceneLibrary>(
            opt.scenes.empty() ? runtime::DefaultSceneDir() : opt.scenes);
        world = std::make_unique<runtime::World>(wo);
        world->SetStore(store);
        world->SetSceneSource(scenes->Source());
        world->Boot();
    } catch (const std::exception& e) {
        std::cerr << "vyk play: " << e.what() << "\n";
        return 2;
    }

    // Vsync holds the rate only when the display runs at it; otherwise the loop sleeps.
    SDL_DisplayMode mode{};
    // The tests run left to right, so the swap interval becomes 1 only when the display's rate
    // equals the wanted one. At 60 fps on a 144 Hz display vsync stays off and the deadline sleep
    // alone sets the pace.
    const bool vsync = SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate == opt.fps &&
                       SDL_GL_SetSwapInterval(1) == 0;
    if (!vsync) SDL_GL_SetSwapInterval(0);

    Controls controls;
    Pointer pointer;
    FrameStats stats;
    bool showStats = opt.stats;
    int shots = 0;
    // At 60 fps this is about 16.67 ms, cut to a whole number of clock ticks.
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / opt.fps));
    auto deadline = Clock::now() + period;
    int exitCode = 0;
    bool running = true;

    while (running) {
        const auto frameStart = Clock::now();
        int w = 1, h = 1;
        float pointScale = 1;
        // Read anew each frame because the window can be resized; the pointer conversion, the
        // viewport and the UI layout of this frame all use the same size.
        window.Size(w, h, pointScale);
        const host::Vector2 screen{float(w), float(h)};

        // ---- input, before the frame's updates, as a touch would arrive
        SDL_Event ev;
        // Drains the whole queue, so every event waiting now takes effect before this frame's
        // update. A quit only clears running; the rest of the queue is still handled and the loop
        // is left after it.
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
                case SDL_QUIT:
                    running = false;
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    const bool down = ev.type == SDL_KEYDOWN;
                    const SDL_Scancode sc = ev.key.keysym.scancode;
                    if (down && sc == SDL_SCANCODE_ESCAPE) running = false;
                    // Key repeat is ignored here, or holding F1 would flip the readout over and
                    // over.
                    if (down && sc == SDL_SCANCODE_F1 && !ev.key.repeat) showStats = !showStats;
                    // Only asks for a picture, which is taken once the frame is drawn. Several
                    // presses within one frame still give a single file.
                    if (down && sc == SDL_SCANCODE_F12 && !ev.key.repeat) ++shots;
                    controls.Key(sc, down, ev.key.repeat != 0);
                    break;
                }
                case SDL_WINDOWEVENT:
                    // A key let go while another window has the focus sends no key-up here, so
                    // without this it would stay held.
                    if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) controls.ReleaseAll();
                    if (ev.window.event == SDL_WINDOWEVENT_LEAVE) pointer.inside = false;
                    break;
                case SDL_MOUSEMOTION:
                    // SDL counts y down from the top and the UI counts up from the bottom. With a
                    // drawable height of 1440 and a scale of 2, a mouse y of 100 becomes 1440 -
                    // 200 = 1240.
                    pointer.position = {float(ev.motion.x) * pointScale,
                                        screen.y - float(ev.motion.y) * pointScale};
                    pointer.inside = true;
                    // World frames run between the press and this motion, and the game may have
                    // hidden the slider meanwhile, so its object must still be active.
                    if (pointer.dragging && pointer.dragging->gameObject().activeInHierarchy())
                        View::DragSlider(*pointer.dragging, pointer.position, screen);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (ev.button.button != SDL_BUTTON_LEFT) break;
                    pointer.position = {float(ev.button.x) * pointScale,
                                        screen.y - float(ev.button.y) * pointScale};
                    pointer.inside = true;
                    pointer.down = true;
                    pointer.pressed = host::Ui::ButtonAt(pointer.position, screen);
                    // A button takes the press first; a slider is looked for only where there is
                    // none. The slider then moves to the pressed point at once, without waiting
                    // for a motion.
                    if (!pointer.pressed) {
                        pointer.dragging = View::SliderAt(pointer.position, screen);
                        if (pointer.dragging)
                            View::DragSlider(*pointer.dragging, pointer.position, screen);
                    }
                    break;
                case SDL_MOUSEBUTTONUP: {
                    if (ev.button.button != SDL_BUTTON_LEFT) break;
                    pointer.position = {float(ev.button.x) * pointScale,
                                        screen.y - float(ev.button.y) * pointScale};
                    // A click: let go over the button it went down on.
                    auto under = host::Ui::ButtonAt(pointer.position, screen);
                    // Pressing on one button and letting go on another, or on none, does nothing.
                    // The test for a pressed button also rules out two nulls comparing equal. The
                    // press runs here, before world->Frame(), so the coming frame sees its
                    // effects.
                    if (pointer.pressed && under.get() == pointer.pressed.get()) under->Press();
                    pointer.down = false;
                    pointer.pressed = {};
                    pointer.dragging = {};
                    break;
                }
                default:
                    break;
            }
        }
        // Closing the window or Escape skips this frame's update and drawing and goes straight to
        // the shutdown below the loop.
        if (!running) break;

        // ---- the game's frame
        const auto logicStart = Clock::now();
        try {
            world->Frame();
        } catch (const std::exception& e) {
            std::cerr << "vyk play: " << e.what() << "\n";
            exitCode = 2;
            break;
        }
        const auto logicEnd = Clock::now();
        // When the game itself asks to quit, the frame is not drawn.
        if (world->quitting()) break;
        // Decided after the update but acted on at the end of the loop, so the last frame is still
        // drawn, saved if asked, shown and counted in the statistics.
        const bool last = opt.frames > 0 && world->frameCount() >= opt.frames;

        // ---- drawing
        pointer.hovered = pointer.inside ? host::Ui::ButtonAt(pointer.position, screen)
                                         : host::Ref<host::Button>();
        gl::Viewport(0, 0, w, h);
        // If the atlas was reset while the frame was being queued, the whole frame is queued again
        // from Begin. Two attempts are the limit, so a frame that resets it each time is flushed
        // as it stands instead of looping forever.
        for (int attempt = 0; attempt < 2; ++attempt) {
            d2->Begin(w, h);
            view.Draw(screen, pointer);
            if (showStats) stats.Draw(*d2, controls.Describe());
            if (!d2->atlasReset()) break;
        }
        // Sends the queued UI and readout; a picture read before this would lack them.
        d2->Flush();
        if (last && !opt.screenshot.empty()) {
            std::string error;
            // A failed write turns the exit code to 2, but the frame is still presented and the
            // world still shuts down in order.
            if (!WritePng(opt.screenshot, ReadFrame(w, h), error)) {
                std::cerr << "vyk play: " << error << "\n";
                exitCode = 2;
            }
        }
        if (shots > 0) {
            std::string error;
            // The frame count in the name keeps pictures from different frames of one run apart:
            // frame 300 gives vyk-shot-300.png.
            const std::string name = "vyk-shot-" + std::to_string(world->frameCount()) + ".png";
            if (WritePng(name, ReadFrame(w, h), error))
                std::cout << "vyk play: wrote " << name << "\n";
            else
                std::cerr << "vyk play: " << error << "\n";
            shots = 0;
        }
        const auto drawEnd = Clock::now();
        // The swap can block while it waits for the display, so it is timed apart from the
        // drawing.
        SDL_GL_SwapWindow(window.get());
        const auto presentEnd = Clock::now();

        // ---- holding the rate
        const auto now = Clock::now();
        // After an early finish the deadline advances by exactly one period, so a sleep that
        // overshoots does not add up over frames. At 60 fps, a deadline of 16.7 ms met at 10 ms
        // leads to 33.3 ms; missed at 40 ms, it leads to 56.7 ms.
        if (now < deadline) {
            std::this_thread::sleep_until(deadline);
            deadline += period;
        } else {
            // Behind: start counting again from now rather than rushing to catch up.
            deadline = now + period;
        }
        // The first figure is input plus the world's update, the second drawing with any picture
        // written, the third the swap, and the fourth the whole frame including the sleep.
        stats.Add(Ms(logicStart - frameStart) + Ms(logicEnd - logicStart), Ms(drawEnd - logicEnd),
                  Ms(presentEnd - drawEnd), Ms(Clock::now() - frameStart), view.counts());
        // Follows the --stats option, not F1, which switches only the readout on screen.
        if (opt.stats && stats.SecondDue()) std::cout << stats.Line() << std::endl;
        if (last) break;
    }
    // Reached on a closed window, Escape, the game's own quit, the frame limit and an error in a
    // frame alike, so the world is shut down in each case before the exit code is returned.
    world->Quit();
    if (opt.stats) std::cout << "vyk play: " << stats.Summary() << std::endl;
    return exitCode;
}

}  // namespace app
