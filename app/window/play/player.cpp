// The player's window: its set-up, the frame's draw and the pictures written from it.
#include "app/window/play/player.h"

#include <algorithm>
#include <iostream>
#include <thread>
#include <vector>

#include "app/window/gl.h"
#include "app/window/png.h"
#include "runtime/input.h"
#include "runtime/services/store.h"

namespace app {

namespace {

// Over the game while saving fails: the player keeps playing, and knows that what is won now is
// not on disk yet.
void SaveNotice(Draw2D& d2, host::Vector2 screen, const std::string& cause) {
    // Sizes grow with the window's height but never shrink below the 720-line layout: at 1440
    // lines u is 2, the bar 128 pixels and the text 40, while at 480 lines u stays 1.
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

}  // namespace

// Needs an open window with its GL context, but no World: the callbacks set here look the World up
// when they are called. The period is one second divided by the fps, about 16.7 ms at 60, so the
// fps must not be zero.
Player::Player(Window& window, const std::string& fontFile, const PlayOptions& opt)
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
    // The tests run left to right, so the swap interval is set to 1 only once the rates are known
    // to match. A 144 Hz display with a 60 fps game gets interval 0 and is timed by Pace alone.
    const bool vsync = SDL_GetCurrentDisplayMode(0, &mode) == 0 &&
                       mode.refresh_rate == opt.launch.world.fps && SDL_GL_SetSwapInterval(1) == 0;
    if (!vsync) SDL_GL_SetSwapInterval(0);
    deadline_ = Clock::now() + period_;
    // The keys reach the game as the kits' named controls.
    ControlSink sink;
    // The input state is fetched on each call, because the player is made before the World. A
    // control is recorded only when there is a state to receive it, so the recording holds what
    // the game was really given.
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
        // Sound that cannot be opened does not stop the game; the reason is told only when stats
        // were asked for.
        sound_ = std::make_unique<Sound>();
        if (!sound_->open() && opt.stats) std::cerr << "vyk play: " << sound_->why() << "\n";
    }
}

Player::~Player() {
    if (sound_) sound_->StopAll();
}

// Draws the current state, writes the pictures that were asked for, presents, waits and then adds
// up the times. That order matters: pictures are read before the swap, and the sound is brought up
// to date before drawStart so it does not count as drawing.
void Player::Draw(double logicMs, Clock::time_point frameStart) {
    if (sound_)
        if (auto* w = runtime::World::CurrentOrNull()) sound_->AfterFrame(*w);
    const auto drawStart = Clock::now();
    // Found anew for each drawing and dropped after the flush, so no reference to a button is kept
    // while the game may destroy it.
    pointer_.hovered = pointer_.inside && !platform_.blocking()
                           ? host::Ui::ButtonAt(pointer_.position, screen_)
                           : host::Ref<host::Button>();
    // A kept frame goes to an offscreen target, whose pixels are still there after the swap;
    // otherwise the window's back buffer is drawn directly.
    if (keepFrame_) {
        target_.Bind(width_, height_);
    } else {
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl::Viewport(0, 0, width_, height_);
    }
    // If the atlas was reset during the pass, what was laid out earlier may point at glyphs that
    // have moved, so the whole frame is built again from Begin. A second reset is accepted, which
    // keeps the loop from running on when the text cannot fit.
    for (int attempt = 0; attempt < 2; ++attempt) {
        d2_.Begin(width_, height_);
        view_.Draw(screen_, pointer_);
        // A pointer outside the window is passed as (-1, -1), a point that no area on the screen
        // contains.
        platform_.Draw(d2_, screen_, pointer_.inside ? WindowPoint() : host::Vector2{-1, -1});
        leave_.Draw(d2_, screen_, pointer_.inside ? WindowPoint() : host::Vector2{-1, -1});
        if (showStats_) stats_.Draw(d2_, Readout());
        // Asked anew each frame, so the notice goes away by itself once the store reports no
        // failure.
        if (auto* w = runtime::World::CurrentOrNull(); w && w->sharedStore())
            if (const auto& failure = w->store().SaveFailure())
                SaveNotice(d2_, screen_, failure->cause());
        if (!d2_.atlasReset()) break;
    }
    // Has to come before any Read below, or batched drawing would be missing from the pictures.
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
    // The path is cleared so one request gives one picture. A failure is remembered rather than
    // printed, for the caller to fetch after Draw.
    if (!saveTo_.empty()) {
        if (!WritePng(saveTo_, Read(), saveError_)) saveFailed_ = true;
        saveTo_.clear();
    }
    // Until here the frame is only in the offscreen target; it must reach the window's buffer
    // before the swap.
    if (keepFrame_) target_.BlitToWindow();
    const auto drawEnd = Clock::now();
    SDL_GL_SwapWindow(window_.get());
    const auto presentEnd = Clock::now();
    // Waits before the whole frame's time is taken, so that figure includes the sleep and shows
    // the real rate, while the draw and present times leave it out.
    if (pace_) Pace();
    stats_.Add(logicMs, Ms(drawEnd - drawStart), Ms(presentEnd - drawEnd),
               Ms(Clock::now() - frameStart), view_.counts(), gl::TakeDrawCalls());
    if (opt_.stats && stats_.SecondDue()) std::cout << stats_.Line() << std::endl;
}

// Writes the last drawn frame after it has been presented. Works only with frames kept from before
// that drawing; otherwise it returns false with a reason. The window's framebuffer is bound again
// whether or not the file was written.
bool Player::SaveLast(const std::string& path, std::string& error) {
    if (!drawn_ || !keepFrame_) {
        error = "no frame was drawn to write to " + path;
        return false;
    }
    target_.Bind(width_, height_);
    const bool ok = WritePng(path, Read(), error);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

// The callbacks check rec_ when they run, so passing null silences them all without taking them
// out. The recorder is not owned and must stay alive until then.
void Player::SetRecorder(Recorder* rec) {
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

// Reads the bound framebuffer, so it must run after the flush and, when frames are not kept,
// before the swap.
Picture Player::Read() const {
    Picture pic;
    pic.width = width_;
    pic.height = height_;
    std::vector<uint8_t> raw(size_t(width_) * height_ * 3);
    // Rows are packed without padding to match raw. At a width of 3 a row is 9 bytes; GL's default
    // alignment of 4 would step 12 and write past the end.
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL_BACK names a buffer of the window's framebuffer only, so it is not selected while the
    // offscreen target is bound.
    if (!keepFrame_) gl::ReadBuffer(GL_BACK);
    gl::ReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, raw.data());
    pic.rgb.resize(raw.size());
    const size_t row = size_t(width_) * 3;
    // GL gives the bottom row first and the picture wants the top one first: with a height of 3,
    // row 0 is copied from raw row 2 and row 2 from raw row 0.
    for (int y = 0; y < height_; ++y)
        std::copy_n(raw.data() + size_t(height_ - 1 - y) * row, row,
                    pic.rgb.data() + size_t(y) * row);
    return pic;
}

// Null while no World exists, so each caller has to check it.
runtime::InputState* Player::Input() {
    auto* w = runtime::World::CurrentOrNull();
    return w ? w->Get<runtime::InputState>() : nullptr;
}

std::string Player::Readout() {
    std::string out = controls_.Describe();
    if (auto* w = runtime::World::CurrentOrNull()) {
        const std::string p = platform_.Describe(*w);
        // The line break goes in only when both parts have text, so neither one alone leaves an
        // empty line.
        if (!p.empty()) out += (out.empty() ? "" : "\n") + p;
    }
    return out;
}

void Player::UpdateSize() {
    window_.Size(width_, height_, pointScale_);
    screen_ = {float(width_), float(height_)};
}

// Sleeps to a fixed deadline, so small differences between frames do not add up. With a 16 ms
// period and the deadline at 100, arriving at 90 sleeps to 100 and sets 116. Arriving at 105 does
// not sleep and sets 121: lost time is dropped, not made up by a burst of short frames.
void Player::Pace() {
    const auto now = Clock::now();
    if (now < deadline_) {
        std::this_thread::sleep_until(deadline_);
        deadline_ += period_;
    } else {
        deadline_ = now + period_;
    }
}

}  // namespace app
