#pragma once
// The game's sounds, made by the program: a short sound for every clip by its name's kind, a
// loop for the menu's music, and the mixer that plays them. Nothing here needs a sound card:
// the same name gives the same samples, and the mixer's output never leaves -1..1.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

enum class SoundKind {
    Engine,
    Horn,
    Siren,
    Shot,
    Punch,
    Splash,
    Click,
    Checkpoint,
    Reward,
    Music,
    Blip,  // any other name
};

// The kind a clip's name asks for (words in it, any case: "button_click" is a click).
SoundKind KindOf(std::string_view clipName);
const char* KindName(SoundKind kind);

// The natural length of a kind's sound in seconds (a loop's period for engine, siren, music).
float NaturalLength(SoundKind kind);
// Whether the sound is made to repeat without a seam.
bool Loops(SoundKind kind);

using Samples = std::shared_ptr<const std::vector<float>>;

// The sound for a clip: mono at `rate`, its kind's natural length, cut (with a short fade) to
// the clip's length when that is shorter and above 0. A peak of at most 0.8.
Samples Synthesize(std::string_view clipName, float clipLength, int rate);

// Plays sounds over each other. Not thread-safe by itself: the audio device holds its lock
// around Mix and the game's changes.
class Mixer {
  public:
    struct Voice {
        int id = 0;
        Samples samples;
        size_t at = 0;
        float volume = 1;
        bool loop = false;
        bool main = false;   // the source's main clip (a new one replaces it)
        std::string source;  // the source object's path; "@..." for the window's own sounds
        // Playback speed (an engine's revs): 1 plays the samples as they are.
        float rate = 1;
        double phase = 0;  // the position while rate is not 1
    };

    // Returns the voice's id.
    int Start(Samples samples, float volume, bool loop, bool main, std::string source);
    void SetMaster(float volume) { master_ = volume; }
    float master() const { return master_; }
    // n mono samples into out; finished voices are dropped.
    void Mix(float* out, size_t n);
    std::vector<Voice>& voices() { return voices_; }
    Voice* Find(int id);
    // Samples mixed so far: where a voice started now will begin.
    uint64_t mixed() const { return mixed_; }
    // With tracing on, the loudest a voice was in the mix (the root mean square of its share of
    // a block, after its volume and the master's), by its id; 0 for one never heard.
    void SetTracing(bool on) { tracing_ = on; }
    float Loudest(int id) const;
    void Clear() { voices_.clear(); }

  private:
    static void Mixing(Voice& v, const std::vector<float>& s, float* out, size_t n);
    void Limit(float* out, size_t n);
    std::vector<Voice> voices_;
    float master_ = 1;
    float gain_ = 1;  // the limiter's gain, follows the loudness of the mix
    int next_ = 0;
    uint64_t mixed_ = 0;
    bool tracing_ = false;
    std::vector<std::pair<int, float>> loudest_;
};

}  // namespace app
