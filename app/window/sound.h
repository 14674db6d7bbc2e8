#pragma once
// The game heard: every clip the game plays (host::Audio's play log) is played through SDL's
// audio with a sound the program makes for the clip's name. A source that stops, is switched
// off or muted goes quiet; so does everything while the listener is paused or switched off.
//
// Without a sound card (a virtual display, a server) the device does not open and the game
// plays on in silence.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/window/synth.h"
#include "app/window/voices.h"

namespace runtime {
class World;
}

namespace app {

// What the game plays, in the mixer: needs no sound card.
class SoundFollower {
  public:
    // After a frame of the game: starts what it played since, follows its sources and listener.
    // `hold(true)` and `hold(false)` go round the changes to the mixer (the audio device's lock);
    // reading the game's play log and making new sounds happen outside it.
    void Follow(runtime::World& world, Mixer& mixer, const std::function<void(bool)>& hold = {});
    // How loud the listener lets the game be: 0 while paused or while the scene's listeners are
    // all switched off, else the master volume.
    static float ListenerVolume();

    static constexpr int kRate = 44100;

    // Every clip started: its name, the mixer's sample where it begins, its voice.
    struct Started {
        std::string clip;
        uint64_t at;
        int voice;
    };
    const std::vector<Started>& started() const { return started_; }

  private:
    Samples Clip(const std::string& name, float length);

    const runtime::World* world_ = nullptr;
    size_t seen_ = 0;
    std::map<std::pair<std::string, float>, Samples> cache_;
    std::vector<Started> started_;
};

class Sound {
  public:
    // Opens the default output; on failure `why()` says why and nothing is heard.
    Sound();
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    bool open() const { return device_ != 0; }
    const std::string& why() const { return why_; }
    // After a frame of the game: starts what it played since, follows its sources and listener.
    void AfterFrame(runtime::World& world);
    // Silence now (the game quits, or a script's run ends).
    void StopAll();

  private:
    static void Callback(void* self, unsigned char* stream, int bytes);

    unsigned device_ = 0;
    std::string why_;
    bool subsystem_ = false;
    Mixer mixer_;
    SoundFollower follower_;
    PlayVoices voices_;
    // VYK_SOUND_TRACE names a file that gets, at the end, a line for every sound started: its
    // name and the sample of the output where it begins (the sound test reads it).
    std::string trace_;
};

}  // namespace app
