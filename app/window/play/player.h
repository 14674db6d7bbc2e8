#pragma once
// Everything that turns the running World into pictures in the desktop's window and the
// player's input into touches: the events (player_input.cpp), the frame's draw and its pictures
// (player.cpp).
#include <SDL2/SDL.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/launch/play_options.h"
#include "app/scenario/recording/recorder.h"
#include "app/window/draw2d.h"
#include "app/window/draw3d.h"
#include "app/window/font.h"
#include "app/window/gl.h"
#include "app/window/input.h"
#include "app/window/leave.h"
#include "app/window/platform.h"
#include "app/window/play/window.h"
#include "app/window/png.h"
#include "app/window/sound.h"
#include "app/window/stats.h"
#include "app/window/view.h"
#include "host/math.h"
#include "runtime/world.h"

namespace runtime {
class InputState;
}

namespace app {

using Clock = std::chrono::steady_clock;
inline double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The window closed while a script played.
struct WindowClosed : std::runtime_error {
    WindowClosed() : std::runtime_error("the window was closed") {}
};

// Everything that turns the running World into pictures and the player's input into touches.
class Player {
  public:
    Player(Window& window, const std::string& fontFile, const PlayOptions& opt);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Takes the window's events; false once the player closed the window. With `game`, the
    // mouse and the keys go to the game (not while a script plays).
    bool Events(bool game);

    // Draws the World as it is now and shows it. Into the offscreen target when keeping the
    // last frame (a script's screenshot is taken after its run), else straight to the window.
    void Draw(double logicMs, Clock::time_point frameStart);

    // The next Draw writes its frame to path.
    void SaveNext(const std::string& path) { saveTo_ = path; }
    // Whether a requested picture could not be written, and why.
    bool saveFailed(std::string& why) const {
        why = saveError_;
        return saveFailed_;
    }
    // Writes the last frame drawn (kept in the offscreen target).
    bool SaveLast(const std::string& path, std::string& error);

    void SetPacing(bool on) { pace_ = on; }
    // The quit question is up: the game waits for the answer.
    bool asking() const { return leave_.asking(); }
    // Writes down what the player does from now on.
    void SetRecorder(Recorder* rec);
    PlatformView& platform() { return platform_; }
    void KeepFrames(bool on) { keepFrame_ = on; }
    const FrameStats& stats() const { return stats_; }

  private:
    // The frame in the framebuffer being drawn, rows top to bottom.
    Picture Read() const;
    static runtime::InputState* Input();
    // The primary pointer as game code reads it (host::Input): a finger turning the camera, else
    // the mouse.
    void FeedPointer(bool wentDown);
    void Finger(Uint32 type, const SDL_TouchFingerEvent& f);
    // A drag moved a slider or scrollbar to that fraction of its length (below 0: it did not).
    template <class C>
    void Slid(C& c, float fraction);
    host::Vector2 WindowPoint() const {
        return {pointer_.position.x, screen_.y - pointer_.position.y};
    }
    std::string Readout();
    void UpdateSize();
    void Move(int x, int y);
    // Holds the frame rate: sleeps to the next deadline; when behind, counts again from now
    // rather than rushing to catch up.
    void Pace();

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

}  // namespace app
