// The game in a browser page: the same game, runtime, renderer, HUD, input mapping and mix as
// vyk play, on WebGL 2 and the page's events through emscripten's HTML5 API. Only this file
// and the audio output (sound.cpp here) are the web's own; the page around it is page/.
//
// The page (page/vyk.js) mounts the saves on IndexedDB before main runs and tells whether the
// browser keeps them; it passes a scenario script as the file /run/script.vyk when a test gives
// one. The game runs one frame per animation frame of the page, and waits while the tab is
// hidden (the app in the background, as on a phone: the app-open ad comes on return).
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "app/launch/commands.h"
#include "app/launch/options.h"
#include "app/scenario/language/parse.h"
#include "app/scenario/language/scenario.h"
#include "app/scenario/language/targets.h"
#include "app/scenario/recording/recorder.h"
#include "app/window/draw2d.h"
#include "app/window/draw3d.h"
#include "app/window/font.h"
#include "app/window/gl.h"
#include "app/window/input.h"
#include "app/window/platform.h"
#include "app/window/sound.h"
#include "app/window/view.h"
#include "host/input.h"
#include "host/registry.h"
#include "host/ui.h"
#include "host/vehicles.h"
#include "runtime/input.h"
#include "runtime/scene/files.h"
#include "runtime/services/sandboxes.h"
#include "runtime/services/store.h"
#include "runtime/world.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

constexpr const char* kStorePath = "/saves/prefs.db";
constexpr const char* kScriptPath = "/run/script.vyk";
constexpr const char* kScenes = "/scenes";  // packed into the page's data
// The session written down as a script (the page's ?record=1), offered as a download at its end.
constexpr const char* kRecordPath = "/record/vyk-session.vyk";

// clang-format off
EM_JS(int, vyk_page_storage, (), { return Module.vykStorage ? 1 : 0; });
EM_JS(int, vyk_page_record, (), { return Module.vykRecord ? 1 : 0; });
EM_JS(double, vyk_page_pixel_scale, (),
      { return Module.vykPixelScale ? Module.vykPixelScale() : 1; });
EM_JS(void, vyk_page_no_webgl, (), {
    if (Module.vykNoWebGL) Module.vykNoWebGL();
});
// clang-format on
// clang-format off
EM_JS(void, vyk_page_first_frame, (), {
    if (Module.vykFirstFrame) Module.vykFirstFrame();
});
// clang-format on
// The saves changed on the page's file system: the page copies them to IndexedDB soon (batched).
// clang-format off
EM_JS(void, vyk_page_saves_changed, (), {
    if (Module.vykSavesChanged) Module.vykSavesChanged();
});
// clang-format on
// The tilt scheme is in use: the page asks for the device's orientation where the browser wants
// a touch's permission for it (called from a touch's handler).
// clang-format off
EM_JS(void, vyk_page_tilt_wanted, (), {
    if (Module.vykTiltWanted) Module.vykTiltWanted();
});
// clang-format on
// The recording ended (the game left or stopped): the page offers the file.
// clang-format off
EM_JS(void, vyk_page_recording_done, (), {
    if (Module.vykRecordingDone) Module.vykRecordingDone();
});
// clang-format on
// clang-format off
EM_JS(void, vyk_page_script_done, (int code, const char* text), {
    if (Module.vykScriptDone) Module.vykScriptDone(code, UTF8ToString(text));
});
// clang-format on

// Keys by the page's code names, as the desktop's key table knows them (SDL's key numbers).
SDL_Scancode KeyOf(const char* code) {
    const std::string c = code;
    if (c.size() == 4 && c.rfind("Key", 0) == 0 && c[3] >= 'A' && c[3] <= 'Z')
        return SDL_Scancode(SDL_SCANCODE_A + (c[3] - 'A'));
    if (c.size() == 6 && c.rfind("Digit", 0) == 0 && c[5] >= '1' && c[5] <= '9')
        return SDL_Scancode(SDL_SCANCODE_1 + (c[5] - '1'));
    static const std::pair<const char*, SDL_Scancode> named[] = {
        {"Digit0", SDL_SCANCODE_0},           {"ArrowUp", SDL_SCANCODE_UP},
        {"ArrowDown", SDL_SCANCODE_DOWN},     {"ArrowLeft", SDL_SCANCODE_LEFT},
        {"ArrowRight", SDL_SCANCODE_RIGHT},   {"ShiftLeft", SDL_SCANCODE_LSHIFT},
        {"ShiftRight", SDL_SCANCODE_RSHIFT},  {"ControlLeft", SDL_SCANCODE_LCTRL},
        {"ControlRight", SDL_SCANCODE_RCTRL}, {"AltLeft", SDL_SCANCODE_LALT},
        {"AltRight", SDL_SCANCODE_RALT},      {"Space", SDL_SCANCODE_SPACE},
    };
    for (const auto& [name, key] : named)
        if (c == name) return key;
    return SDL_SCANCODE_UNKNOWN;
}

// Over the game when the browser keeps no saves, or refuses to write them: the player plays on
// and knows what is not kept.
void SavesNotice(Draw2D& d2, host::Vector2 screen, const std::string& text) {
    const float u = std::max(1.0f, screen.y / 720.0f);
    const float h = 52 * u;
    d2.Fill({0, 0, screen.x, h}, {0.55f, 0.08f, 0.05f, 0.92f});
    TextStyle st;
    st.px = 18 * u;
    st.h = HAlign::Center;
    st.v = VAlign::Middle;
    d2.Text(text, {8 * u, 0, screen.x - 16 * u, h}, st);
}

class WebGame {
  public:
    WebGame(const std::string& fontFile, bool storage)
        : font_(fontFile), d2_(font_), view_(d2_, d3_), fingers_(controls_), storage_(storage) {
        ControlSink sink;
        sink.hold = [this](std::string_view name, bool down) {
            if (auto* in = Input()) {
                if (rec_.open()) rec_.Hold(name, down);
                in->SetHeld(name, down);
            }
        };
        sink.tap = [this](std::string_view name) {
            if (auto* in = Input()) {
                if (rec_.open()) rec_.Tap(name);
                in->Tap(name);
            }
        };
        sink.axis = [](std::string_view name, float value) {
            if (auto* in = Input()) in->SetAxis(name, value);
        };
        controls_.SetSink(std::move(sink));
        sound_ = std::make_unique<Sound>();
        if (!sound_->open()) std::cerr << "vyk: " << sound_->why() << "\n";
        // Answers to the platform's overlays and a finger's presses and drags, as vyk play
        // writes them down.
        platform_.SetAnswered([this](const char* how) {
            if (rec_.open()) rec_.Answer(how);
        });
        fingers_.SetReport({[this](host::Vector2 at, host::Button& b) {
                                if (rec_.open()) rec_.Press(at, b.gameObject().path());
                            },
                            [this](host::Component& c, float fraction) {
                                if (rec_.open()) rec_.Slide(c.gameObject().path(), fraction);
                            }});
    }

    // The game for a player: the store on the saves, or in memory when the browser keeps none.
    bool Boot() {
        LaunchOptions lo;
        lo.world.platform = "android";
        lo.scenes = kScenes;
        Launch launch;
        std::ostringstream err;
        if (storage_) lo.prefs = kStorePath;
        if (!Prepare(lo, "play", storage_ ? kStorePath : "", err, launch)) {
            // A store the browser kept that cannot be opened: said, and played from memory.
            std::cerr << err.str();
            storeProblem_ =
                "Saves are off: the saved game could not be read. Nothing you win "
                "now is kept.";
            lo.prefs.clear();
            launch = Launch{};
            if (!Prepare(lo, "play", "", err, launch)) return false;
        }
        launch_ = std::move(launch);
        runtime::WorldOptions wo = lo.world;
        wo.openUrls = true;
        wo.systemClock = true;
        // Recorded from the first boot only: a game started again after it left is not the
        // session the recording began with.
        if (record_ && !recorded_) {
            recorded_ = true;
            mkdir("/record", 0755);
            std::string why;
            if (!rec_.Open(kRecordPath, why)) {
                std::cerr << "vyk: " << why << "\n";
            } else {
                rec_.BeginSession(wo, launch_.store.get());
                UpdateSize();
                rec_.Screen(screen_);
            }
        }
        world_ = std::make_unique<runtime::World>(wo);
        world_->SetStore(launch_.store);
        world_->SetSceneSource(launch_.scenes->Source());
        platform_.Attach(*world_);
        world_->Boot();
        return true;
    }

    // A scenario script given to the page: played through at once, every frame drawn, its last
    // picture left on the canvas; the page hears how it ended.
    int RunScript() {
        LaunchOptions lo;
        lo.script = kScriptPath;
        lo.world.platform = "android";
        lo.scenes = kScenes;
        Launch launch;
        std::ostringstream err;
        if (!Prepare(lo, "run", "", err, launch)) {
            vyk_page_script_done(2, err.str().c_str());
            return 2;
        }
        scripted_ = true;
        ScenarioOptions options;
        options.world = lo.world;
        options.store = launch.store;
        runtime::SceneLibrary& library = *launch.scenes;
        options.prepare = [&library](runtime::World& w) { w.SetSceneSource(library.Source()); };
        std::ostringstream messages;
        options.errors = &messages;
        options.afterFrame = [this](runtime::World& w) {
            platform_.AfterFrame(w);
            Draw(0);
        };
        options.atEnd = [this](runtime::World& w) {
            platform_.AfterFrame(w);
            Draw(0);
        };
        const ScenarioResult r = RunScenario(launch.script, options);
        std::string text = messages.str();
        if (r.exitCode == 0) text += PassedLine(kScriptPath, r.expectations, r.frames);
        std::cout << text << std::endl;
        vyk_page_script_done(r.exitCode, text.c_str());
        return r.exitCode;
    }

    // One animation frame of the page.
    void Frame() {
        const auto start = Clock::now();
        if (!world_ || hidden_) return;
        UpdateSize();
        FeedInput();
        double logic = 0;
        const bool ran = !platform_.blocking();
        if (ran) {
            const auto t0 = Clock::now();
            try {
                world_->Frame();
                if (rec_.open()) rec_.Frame();
            } catch (const std::exception& e) {
                std::cerr << "vyk: the game stopped: " << e.what() << "\n";
                if (rec_.open()) {
                    rec_.Close();
                    vyk_page_recording_done();
                }
                world_.reset();
                emscripten_cancel_main_loop();
                return;
            }
            logic = Ms(Clock::now() - t0);
            if (world_->quitting()) {
                // A phone's game is not closed from inside; it starts again from the top. The
                // recording ends where the player left.
                FinishRecording();
                world_->Quit();
                world_.reset();
                Boot();
                return;
            }
            platform_.AfterFrame(*world_);
        }
        platform_.Tick(*world_);
        Draw(logic);
        Count(start, logic);
        WatchSaves();
        if (!firstFrame_) {
            firstFrame_ = true;
            vyk_page_first_frame();
        }
    }

    // ---- the page's events: points in CSS pixels from the canvas's top left ----------------
    void Touch(int type, long id, double x, double y) {
        const host::Vector2 p = ScreenPoint(x, y);
        if (!world_) return;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            // The platform's views lie over the game: an overlay, a banner.
            if (platform_.Click(*world_, {p.x, screen_.y - p.y}, screen_)) return;
            if (platform_.blocking()) return;
            fingers_.Down(id, p, screen_);
        } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            fingers_.Move(id, p, screen_);
        } else {
            fingers_.Up(id, p, screen_, type == EMSCRIPTEN_EVENT_TOUCHCANCEL);
            // The touch that chose the tilt scheme (or any after it) lets the page ask for the
            // device's orientation, once.
            if (!tiltAsked_ && host::CarController::mobileController.get() == 1) {
                tiltAsked_ = true;
                vyk_page_tilt_wanted();
            }
        }
    }
    // The device's orientation from the page (degrees; the screen's turn from the device's
    // natural way up): the tilt scheme steers by it.
    void DeviceOrientation(double beta, double gamma, int screenAngle) {
        controls_.SetDeviceTilt(TiltFromOrientation(beta, gamma, screenAngle));
    }
    void Mouse(int type, int button, double x, double y) {
        if (button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return;
        const host::Vector2 p = ScreenPoint(x, y);
        pointer_.position = p;
        pointer_.inside = true;
        if (!world_) return;
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
            if (platform_.Click(*world_, {p.x, screen_.y - p.y}, screen_)) return;
            if (platform_.blocking()) return;
            mouseDown_ = true;
            fingers_.Down(Controls::kMouse, p, screen_);
        } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
            if (mouseDown_) fingers_.Move(Controls::kMouse, p, screen_);
        } else if (mouseDown_) {
            mouseDown_ = false;
            fingers_.Up(Controls::kMouse, p, screen_);
        }
    }
    void MouseLeft() { pointer_.inside = false; }
    bool Key(const char* code, bool down, bool repeat) {
        const SDL_Scancode key = KeyOf(code);
        if (key == SDL_SCANCODE_UNKNOWN) return false;
        if (world_ && !platform_.blocking()) controls_.Key(key, down, repeat);
        return true;
    }
    // The tab hidden or shown: the app to the background and back, as on a phone.
    void Visibility(bool hidden) {
        if (hidden == hidden_) return;
        hidden_ = hidden;
        if (rec_.open() && world_) rec_.App(!hidden);
        if (hidden) {
            controls_.ReleaseAll();
            fingers_.ReleaseAll();
            if (sound_) sound_->StopAll();
            Flush();
        }
        if (world_)
            if (auto* ads = world_->Get<runtime::AdsSandbox>())
                ads->SetAppState(hidden ? host::ads::AppState::Background
                                        : host::ads::AppState::Foreground);
    }
    // Writes what the game holds to the store now (the page is being hidden or closed).
    void Flush() {
        if (world_ && world_->sharedStore()) {
            try {
                world_->store().Commit();
            } catch (const std::exception& e) {
                std::cerr << "vyk: " << e.what() << "\n";
            }
        }
        WatchSaves();
    }
    // The page could not write the saves to IndexedDB (the quota is full, storage was
    // withdrawn); empty: it wrote them.
    void SavesFailed(const std::string& why) { pageSaveFailure_ = why; }

    // Ends the recording: what the replay must find in the game as it is now, then the file is
    // closed and the page hears it is ready. True when a recording was open.
    bool FinishRecording() {
        if (!rec_.open()) return false;
        try {
            if (world_)
                rec_.Finish(*world_);
            else
                rec_.Close();
        } catch (const std::exception& e) {
            std::cerr << "vyk: the recording's end: " << e.what() << "\n";
            rec_.Close();
        }
        if (!rec_.failure().empty()) std::cerr << "vyk: " << rec_.failure() << "\n";
        vyk_page_recording_done();
        return true;
    }
    bool recording() const { return rec_.open(); }

    // For tests and the page: the game's state as JSON.
    std::string State() const {
        std::ostringstream o;
        auto* w = world_.get();
        o << "{\"frame\":" << (w ? w->frameCount() : 0) << ",\"scene\":\""
          << (w ? w->activeSceneName() : std::string()) << "\",\"width\":" << width_
          << ",\"height\":" << height_ << ",\"storage\":" << (storage_ ? "true" : "false")
          << ",\"blocking\":" << (platform_.blocking() ? "true" : "false")
          << ",\"savesFailing\":" << (pageSaveFailure_.empty() ? "false" : "true")
          << ",\"fps\":" << fps_ << ",\"logicMs\":" << logicMs_ << ",\"frameMs\":" << frameMs_
          << ",\"drawCalls\":" << drawCalls_ << ",\"held\":\"" << controls_.Held()
          << "\",\"tilt\":" << controls_.tilt() << ",\"ad\":\"" << FullScreenAd()
          << "\",\"appOpenShown\":" << AppOpenShown() << "}";
        return o.str();
    }
    // The full-screen ad over the game now: "interstitial", "rewarded", "appopen" or "".
    std::string FullScreenAd() const {
        auto* ads = world_ ? world_->Get<runtime::AdsSandbox>() : nullptr;
        const auto showing = ads ? ads->Showing() : std::nullopt;
        if (!showing) return "";
        switch (showing->format) {
            case host::ads::AdFormat::Interstitial:
                return "interstitial";
            case host::ads::AdFormat::Rewarded:
                return "rewarded";
            case host::ads::AdFormat::AppOpen:
                return "appopen";
            default:
                return "other";
        }
    }
    // App-open ads put on screen since the game started.
    int AppOpenShown() const {
        auto* ads = world_ ? world_->Get<runtime::AdsSandbox>() : nullptr;
        return ads ? ads->Shown(runtime::AdNetwork::First, host::ads::AdFormat::AppOpen) : 0;
    }
    // A UI object's box in CSS pixels from the top left ("" when it is not on screen): by its
    // path ("/MenuCanvas/Store/FreeCash"), or as the active button that calls a handler, as a
    // script's press names it ("CanvasMenu.BtnPlay", "CanvasMenu.StoreCoins cp_2").
    std::string RectOf(const std::string& target) const {
        host::Ref<host::GameObject> go;
        if (!target.empty() && target[0] == '/') {
            go = host::GameObject::FindByPath(target);
        } else {
            const size_t blank = target.find(' ');
            const std::string call = target.substr(0, blank);
            const std::string arg = blank == std::string::npos ? "" : target.substr(blank + 1);
            const size_t dot = call.rfind('.');
            if (dot == std::string::npos) return "";
            if (!world_) return "";
            try {
                scenario::TargetSyntax syntax;
                if (scenario::ParseTarget(call, syntax)) return "";
                scenario::HandlerRef h;
                if (!scenario::AsHandlerRef(*world_, syntax, h)) {
                    go = scenario::ResolveObject(*world_, syntax).object;
                } else {
                    const host::TypeInfo* buttonType = host::Registry::Find(typeid(host::Button));
                    for (host::Component* c : scenario::ComponentsOf(*world_, *buttonType)) {
                        auto* b = static_cast<host::Button*>(c);
                        if (!b->gameObject().activeInHierarchy()) continue;
                        for (const host::ButtonBinding& k : b->bindings()) {
                            if (!k.target.alive() || k.handler != h.handler) continue;
                            if (h.component ? k.target.get() != h.component.get()
                                            : !h.type->isInstance(k.target.get()))
                                continue;
                            const std::string said = scenario::Describe(k.argument);
                            if (!arg.empty() && said != arg && said != "\"" + arg + "\"") continue;
                            go = &b->gameObject();
                        }
                    }
                }
            } catch (const std::exception&) {
                return "";  // names nothing on screen now
            }
        }
        if (!go || !go->activeInHierarchy()) return "";
        auto r = go->GetComponent<host::UiRect>();
        if (!r) return "";
        const host::Rect s = r->ScreenRect(screen_);
        const float k = pixelScale_ > 0 ? 1.0f / pixelScale_ : 1.0f;
        std::ostringstream o;
        o << "{\"x\":" << s.x * k << ",\"y\":" << (screen_.y - s.y - s.height) * k
          << ",\"width\":" << s.width * k << ",\"height\":" << s.height * k << "}";
        return o.str();
    }
    runtime::PrefStore* store() const { return world_ ? world_->sharedStore().get() : nullptr; }

  private:
    static runtime::InputState* Input() {
        auto* w = runtime::World::CurrentOrNull();
        return w ? w->Get<runtime::InputState>() : nullptr;
    }
    // Frames a second and the average logic and busy time over the last second.
    void Count(Clock::time_point start, double logic) {
        const auto now = Clock::now();
        if (secondStart_ == Clock::time_point{}) secondStart_ = now;
        ++secondFrames_;
        secondLogic_ += logic;
        secondBusy_ += Ms(now - start);
        secondDraws_ += gl::TakeDrawCalls();
        const double span = Ms(now - secondStart_);
        if (span >= 1000) {
            fps_ = secondFrames_ * 1000.0 / span;
            logicMs_ = secondLogic_ / secondFrames_;
            frameMs_ = secondBusy_ / secondFrames_;
            drawCalls_ = double(secondDraws_) / secondFrames_;
            secondStart_ = now;
            secondFrames_ = 0;
            secondLogic_ = secondBusy_ = 0;
            secondDraws_ = 0;
        }
    }
    host::Vector2 ScreenPoint(double x, double y) const {
        return {float(x) * pixelScale_, screen_.y - float(y) * pixelScale_};
    }
    void UpdateSize() {
        double cssW = 1, cssH = 1;
        emscripten_get_element_css_size("#canvas", &cssW, &cssH);
        const float scale = float(vyk_page_pixel_scale());
        const int w = std::max(1, int(std::lround(cssW * scale)));
        const int h = std::max(1, int(std::lround(cssH * scale)));
        if (w != width_ || h != height_) emscripten_set_canvas_element_size("#canvas", w, h);
        width_ = w;
        height_ = h;
        pixelScale_ = cssW > 0 ? float(w) / float(cssW) : 1.0f;
        screen_ = {float(w), float(h)};
    }
    void FeedInput() {
        if (rec_.open()) rec_.Screen(screen_);
        const auto now = Clock::now();
        // Recording, the steering eases by the game's own frame step, as the replay sees it.
        controls_.Steer(rec_.open() ? float(1.0 / world_->options().fps)
                        : steered_ == Clock::time_point{}
                            ? 0.0f
                            : float(std::min(0.1, Ms(now - steered_) / 1000.0)));
        steered_ = now;
        if (rec_.open()) {
            const int scheme = host::CarController::mobileController.get();
            rec_.Steering(scheme, host::Input::Axis(scheme == 1 ? host::Controls::Tilt
                                                                : host::Controls::Wheel));
        }
        if (auto* in = Input()) {
            const bool held = fingers_.TakeCameraHeld();
            if (rec_.open()) rec_.Pointer(held, fingers_.cameraPosition());
            in->SetPointer(held, fingers_.cameraPosition());
        }
    }
    void Draw(double logicMs) {
        (void)logicMs;
        if (scripted_) UpdateSize();
        if (sound_)
            if (auto* w = runtime::World::CurrentOrNull()) sound_->AfterFrame(*w);
        pointer_.hovered = pointer_.inside && !platform_.blocking()
                               ? host::Ui::ButtonAt(pointer_.position, screen_)
                               : host::Ref<host::Button>();
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl::Viewport(0, 0, width_, height_);
        for (int attempt = 0; attempt < 2; ++attempt) {
            d2_.Begin(width_, height_);
            view_.Draw(screen_, pointer_);
            platform_.Draw(d2_, screen_,
                           pointer_.inside
                               ? host::Vector2{pointer_.position.x, screen_.y - pointer_.position.y}
                               : host::Vector2{-1, -1});
            const std::string notice = Notice();
            if (!notice.empty()) SavesNotice(d2_, screen_, notice);
            if (!d2_.atlasReset()) break;
        }
        d2_.Flush();
        pointer_.hovered = {};
    }
    std::string Notice() const {
        if (!storeProblem_.empty()) return storeProblem_;
        if (!storage_)
            return "Saves are off: this browser keeps no data for this page (a private window?). "
                   "You can play; nothing is kept when you leave.";
        if (!pageSaveFailure_.empty())
            return "The game cannot save: " + pageSaveFailure_ +
                   ". What you win is kept and saved as soon as the browser lets it.";
        if (auto* w = runtime::World::CurrentOrNull(); w && w->sharedStore())
            if (const auto& failure = w->store().SaveFailure())
                return "The game cannot save: " + failure->cause() + ".";
        return "";
    }
    // A commit since the last look: the page copies the store's files to IndexedDB. A frame
    // commits what changed in it, so changed entries mean a commit; a commit that failed is
    // retried each frame, so a store dirty at the last look may have been written since; and
    // the files changing (size, time) catch what is written another way.
    void WatchSaves() {
        if (!storage_) return;
        bool changed = false;
        if (auto* s = store()) {
            if (s->Entries() != lastEntries_) {
                lastEntries_ = s->Entries();
                changed = true;
            }
            changed = changed || wasDirty_;
            wasDirty_ = s->Dirty();
        }
        long long stamp = 0;
        for (const char* suffix : {"", "-wal"}) {
            struct stat st {};
            if (stat((std::string(kStorePath) + suffix).c_str(), &st) == 0)
                stamp = stamp * 1000003 + st.st_size * 31 + st.st_mtime;
        }
        if (stamp != savesStamp_ || changed) {
            savesStamp_ = stamp;
            vyk_page_saves_changed();
        }
    }

    Font font_;
    Draw2D d2_;
    Draw3D d3_;
    View view_;
    Controls controls_;
    Fingers fingers_;
    PlatformView platform_{true};
    Pointer pointer_;
    Clock::time_point secondStart_{};
    int secondFrames_ = 0;
    size_t secondDraws_ = 0;
    double secondLogic_ = 0, secondBusy_ = 0, fps_ = 0, logicMs_ = 0, frameMs_ = 0, drawCalls_ = 0;
    std::unique_ptr<Sound> sound_;
    Launch launch_;
    std::unique_ptr<runtime::World> world_;
    bool storage_ = false, hidden_ = false, firstFrame_ = false, scripted_ = false;
    bool mouseDown_ = false, tiltAsked_ = false;
    std::string storeProblem_, pageSaveFailure_;
    long long savesStamp_ = -1;
    std::map<std::string, runtime::StoreValue, std::less<>> lastEntries_;
    bool wasDirty_ = false;
    int width_ = 1, height_ = 1;
    float pixelScale_ = 1;
    host::Vector2 screen_{1, 1};
    Clock::time_point steered_{};
    // The session written down (the page's ?record=1): from the first boot to its end.
    Recorder rec_;
    bool record_ = vyk_page_record() != 0, recorded_ = false;
};

WebGame* game = nullptr;

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (t.isChanged) game->Touch(type, t.identifier, double(t.targetX), double(t.targetY));
    }
    return EM_TRUE;
}
EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    game->Mouse(type, e->button, double(e->targetX), double(e->targetY));
    return EM_TRUE;
}
EM_BOOL OnMouseLeave(int, const EmscriptenMouseEvent*, void*) {
    game->MouseLeft();
    return EM_FALSE;
}
EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    return game->Key(e->code, type == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat) ? EM_TRUE : EM_FALSE;
}
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    game->Visibility(e->hidden);
    return EM_FALSE;
}
EM_BOOL OnContextLost(int, const void*, void*) {
    std::cerr << "vyk: the page lost its WebGL context\n";
    return EM_TRUE;
}

void Listen() {
    const char* canvas = "#canvas";
    emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(canvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mouseleave_callback(canvas, nullptr, EM_TRUE, OnMouseLeave);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
    emscripten_set_webglcontextlost_callback(
        canvas, nullptr, EM_TRUE,
        reinterpret_cast<em_webgl_context_callback>(reinterpret_cast<void*>(&OnContextLost)));
}

std::string keep;  // what the last call to the page's questions returned

}  // namespace
}  // namespace app

extern "C" {
EMSCRIPTEN_KEEPALIVE void vyk_flush() {
    if (app::game) app::game->Flush();
}
// Ends the recording now (the page's "Save recording", or the page closing); 1 when one was open.
EMSCRIPTEN_KEEPALIVE int vyk_record_finish() {
    return app::game && app::game->FinishRecording() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int vyk_recording() {
    return app::game && app::game->recording() ? 1 : 0;
}
// The device's orientation (the page's deviceorientation events, where the device has one).
EMSCRIPTEN_KEEPALIVE void vyk_device_orientation(double beta, double gamma, int screenAngle) {
    if (app::game) app::game->DeviceOrientation(beta, gamma, screenAngle);
}
EMSCRIPTEN_KEEPALIVE void vyk_saves_failed(const char* why) {
    if (app::game) app::game->SavesFailed(why ? why : "");
}
EMSCRIPTEN_KEEPALIVE const char* vyk_state() {
    app::keep = app::game ? app::game->State() : "{}";
    return app::keep.c_str();
}
// An object's place in the world, "[x,y,z]" ("" when there is no such object).
EMSCRIPTEN_KEEPALIVE const char* vyk_position(const char* path) {
    app::keep.clear();
    if (auto go = path && app::game ? host::GameObject::FindByPath(path)
                                    : host::Ref<host::GameObject>()) {
        const host::Vector3 p = go->transform().position();
        std::ostringstream o;
        o << "[" << p.x << "," << p.y << "," << p.z << "]";
        app::keep = o.str();
    }
    return app::keep.c_str();
}
// Where an object stands and faces, {"position":[x,y,z],"forward":[x,y,z]} ("" when there is no
// such object): by its path, or "#TAG" for the active object with that tag ("#Player").
EMSCRIPTEN_KEEPALIVE const char* vyk_pose(const char* path) {
    app::keep.clear();
    if (!path || !app::game) return app::keep.c_str();
    const std::string p = path;
    const auto go = !p.empty() && p[0] == '#' ? host::GameObject::FindWithTag(p.substr(1))
                                              : host::GameObject::FindByPath(p);
    if (go) {
        const host::Vector3 at = go->transform().position();
        const host::Vector3 f = go->transform().forward();
        std::ostringstream o;
        o << "{\"position\":[" << at.x << "," << at.y << "," << at.z << "],\"forward\":[" << f.x
          << "," << f.y << "," << f.z << "]}";
        app::keep = o.str();
    }
    return app::keep.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* vyk_rect(const char* path) {
    app::keep = app::game && path ? app::game->RectOf(path) : "";
    return app::keep.c_str();
}
// Sets a saved whole number, as a script's `set int` does (tests skip the tutorial with it).
EMSCRIPTEN_KEEPALIVE void vyk_set_pref_int(const char* key, int value) {
    if (auto* s = app::game ? app::game->store() : nullptr; s && key) s->SetInt(key, value);
}
// A saved value, for tests: "" when the key is not there.
EMSCRIPTEN_KEEPALIVE const char* vyk_pref(const char* key) {
    app::keep.clear();
    if (auto* s = app::game ? app::game->store() : nullptr; s && key) {
        if (auto v = s->Get(key)) {
            std::visit(
                [](const auto& x) {
                    std::ostringstream o;
                    o << x;
                    app::keep = o.str();
                },
                *v);
        }
    }
    return app::keep.c_str();
}
}

int main() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.antialias = EM_FALSE;
    attrs.preserveDrawingBuffer = EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context("#canvas", &attrs);
    if (context <= 0) {
        std::cerr << "vyk: this browser has no WebGL 2\n";
        app::vyk_page_no_webgl();
        return 2;
    }
    emscripten_webgl_make_context_current(context);
    std::string missing;
    app::gl::Load(missing);

    std::string fontFile;
    try {
        fontFile = app::FindFontFile();
        app::game = new app::WebGame(fontFile, app::vyk_page_storage() != 0);
    } catch (const std::exception& e) {
        std::cerr << "vyk: " << e.what() << "\n";
        return 2;
    }
    app::Listen();
    struct stat st {};
    if (stat(app::kScriptPath, &st) == 0) return app::game->RunScript();
    if (!app::game->Boot()) return 2;
    emscripten_set_main_loop([] { app::game->Frame(); }, 0, 0);
    return 0;
}
