#pragma once
// Sound: clips, sources and the listener. Headless nothing is heard; a clip "plays" for its
// length in real time and every play is recorded in the run's play log, which tests and
// scenario scripts read through host::Audio.
#include <string>
#include <string_view>
#include <vector>

#include "host/object.h"
#include "host/registry.h"
#include "host/statics.h"

namespace host {

// A sound asset by name; the length is in seconds.
struct AudioClip {
    std::string name;
    float length = 0;

    bool empty() const { return name.empty(); }
    bool operator==(const AudioClip&) const = default;
};

template <>
struct FieldTraits<AudioClip> {
    static const FieldType& type() {
        static const FieldType t = detail::Simple(FieldKind::AudioClip, "AudioClip");
        return t;
    }
};

class AudioSource : public Component {
  public:
    AudioClip clip;
    float volume = 1;
    bool loop = false;
    bool mute = false;
    // Plays the clip when the source is enabled for the first time.
    bool playOnAwake = false;

    // Starts the clip from the beginning (a running one restarts). Nothing happens, and nothing
    // is recorded, when the source is disabled, its object inactive or the clip empty.
    void Play();
    // Plays a clip over whatever plays; Stop ends it too.
    void PlayOneShot(const AudioClip& clip);
    void PlayOneShot(const AudioClip& clip, float volumeScale);
    void Stop();
    // A clip plays for its length in real time (a clip of length 0 for the frame it started in),
    // a looping one until stopped. A disabled source stops.
    bool isPlaying() const;

    void OnEnabled() override;
    void OnDisabled() override;

  private:
    // One sound: until a real time, or for the frame it started in (a clip of length 0).
    struct Voice {
        double until = 0;
        int frame = 0;
        bool instant = false;
    };
    static Voice Start(const AudioClip& c);
    static bool Sounding(const Voice& v);
    bool awoken_ = false;
    bool playing_ = false;
    Voice main_;
    std::vector<Voice> shots_;
};

class AudioListener : public Component {
  public:
    // The master volume, 0..1.
    static inline Static<float> volume{1.0f};
    static inline Static<bool> pause{false};
};

namespace Audio {

struct Play {
    std::string source;  // the source object's path
    std::string clip;
    bool oneShot = false;
    bool loop = false;
    bool muted = false;
    float volume = 1;  // the source's volume (times the one-shot scale)
    int frame = 0;
    double realTime = 0;
};

// Every play of the current run, in order.
std::vector<Play> Plays();
// How many times a clip was played (as main clip or one-shot).
int PlayCount(std::string_view clipName);
// Forgets the recorded plays.
void ClearPlays();

}  // namespace Audio

}  // namespace host
