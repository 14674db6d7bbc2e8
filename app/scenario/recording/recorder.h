#pragma once
// A played session written down as a scenario script (`vyk play --record FILE`): the run's
// options and the store it started from, then what the player did between frames, as the
// script commands that do the same, with `frames N` between them, and at the end what the
// replay must find. `vyk run --script FILE` replays it headless, exactly: the window steps the
// game by whole frames of 1/fps, as a script does, so the same inputs between the same frames
// give the same run.
//
// The file is written a whole line at a time and handed to the system at the end of every
// frame that wrote something (and once a second otherwise), so a session cut short (the game
// killed) is still a script up to its last whole frame. A frame without input only counts; a
// frame with input formats into a fixed buffer: nothing is allocated in a steady frame.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/math.h"
#include "host/object.h"
#include "runtime/services/store.h"
#include "runtime/world.h"

namespace app {

// The player as a recording's end finds it: the active object tagged "Player", or, at the wheel,
// the vehicle whose controller is switched on. Null when there is neither (a menu).
host::Ref<host::GameObject> RecordedPlayer();

class Recorder {
  public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Creates FILE (replacing what was there); false, with the reason, when it cannot.
    bool Open(const std::string& path, std::string& why);
    bool open() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    // Where mark N's picture goes: FILE without its .vyk, then .mark-N.png.
    std::string MarkPicture(int n) const;

    // Before the game boots: how the run is made, the store as the game finds it, and whether
    // full-screen ads and purchases wait for the player (the window's overlays).
    void Begin(const runtime::WorldOptions& options, const runtime::PrefStore& store,
               bool overlays);
    // The window's start of a session: the calendar pinned at this moment in `options` (it then
    // runs with the game's frames, so the replay sees the same days), then Begin with the store
    // the game finds (an empty one when it has none) and the overlays waiting for the player.
    void BeginSession(runtime::WorldOptions& options, const runtime::PrefStore* store);

    // ---- what reaches the game between two frames, in the order it does
    void Hold(std::string_view control, bool down);
    void Tap(std::string_view control);
    // Every frame: the primary pointer (held or not, and where); written when it changed.
    void Pointer(bool held, host::Vector2 position);
    // Every frame: the window's size in pixels; written when it changed.
    void Screen(host::Vector2 size);
    // Every frame: the steering of the tilt (scheme 1) or wheel (scheme 2) scheme; written when
    // it changed.
    void Steering(int scheme, float value);
    // A click that pressed the button at that point (on the screen of the last Screen).
    void Press(host::Vector2 point, std::string_view buttonPath);
    // A slider or scrollbar dragged to that fraction of its length.
    void Slide(std::string_view path, float fraction);
    // The answer to the platform's overlay: "close", "earn", "buy", "cancel" or "fail".
    void Answer(std::string_view how);
    void Viewer(bool earn);
    // How later purchases end: "succeed", "cancel" or "fail".
    void StoreOutcome(std::string_view how);
    void App(bool foreground);
    // A mark (F9) before the next frame; returns its number, from 1.
    int Mark();

    // One frame of the game ran.
    void Frame();
    // The end: what the replay must find in the World as it is now; then the file is closed.
    void Finish(runtime::World& world);
    // The session ended without a World to read (it stopped on an error); closes the file.
    void Close();

    int frames() const { return frames_; }
    // Why writing failed (a full disk); empty while everything was written.
    const std::string& failure() const { return failure_; }

  private:
    // Lines are built in line_ and copied whole into out_.
    void Put(std::string_view text);
    void PutNumber(double v);
    void PutQuoted(std::string_view text);
    void PutName(std::string_view text);  // bare when it can be, else quoted
    void EndLine();
    void WritePending();  // `frames N` for the frames since the last line
    void Flush();

    int fd_ = -1;
    std::string path_, failure_;
    char line_[1024];
    size_t lineUsed_ = 0;
    bool lineTooLong_ = false;
    char out_[16384];
    size_t outUsed_ = 0;
    int fps_ = 60;
    int pending_ = 0;  // frames run since the last line
    int frames_ = 0;
    int marks_ = 0;
    bool held_ = false, known_ = false;
    host::Vector2 pointer_, screen_;
    int scheme_ = 0;
    float steer_ = 0;
    // The store's keys at the start: one the session removed is expected absent at the end.
    std::vector<std::string> startKeys_;
};

}  // namespace app
