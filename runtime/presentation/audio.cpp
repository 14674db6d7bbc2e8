// Headless sound: sources keep time against the simulated real clock and every play goes into
// the run's play log.
#include "host/audio.h"

#include <algorithm>
#include <memory>

#include "runtime/world.h"

namespace host {

namespace {

// The log belongs to the world, so plays recorded in one world do not show in another.
class AudioLog : public runtime::Subsystem {
  public:
    std::vector<Audio::Play> plays;
};

static runtime::SubsystemRegistration g_audioLog([]() -> std::unique_ptr<runtime::Subsystem> {
    return std::make_unique<AudioLog>();
});

AudioLog* Log() {
    // Asking for the log without a world gives null, which the queries below treat as an empty
    // log. Record instead expects a current world.
    runtime::World* w = runtime::World::CurrentOrNull();
    return w ? w->Get<AudioLog>() : nullptr;
}

// A one-shot is logged as not looping even on a looping source. A muted play is logged too, with
// its mute flag.
void Record(const AudioSource& s, const AudioClip& clip, bool oneShot, float volume) {
    runtime::World& w = runtime::World::Current();
    if (auto* log = w.Get<AudioLog>())
        log->plays.push_back({s.gameObject().path(), clip.name, oneShot, !oneShot && s.loop, s.mute,
                              volume, w.frameCount(), w.realTime()});
}

}  // namespace

AudioSource::Voice AudioSource::Start(const AudioClip& c) {
    runtime::World& w = runtime::World::Current();
    // At real time 10 a clip of 2 s ends at 12. One without a length counts as sounding during the
    // frame it starts in, or it would never be seen playing.
    return {w.realTime() + c.length, w.frameCount(), c.length <= 0};
}

bool AudioSource::Sounding(const Voice& v) {
    runtime::World& w = runtime::World::Current();
    // The margin keeps a clip that ends exactly on a frame from lasting into it by rounding.
    return v.instant ? w.frameCount() == v.frame : w.realTime() + 1e-9 < v.until;
}

void AudioSource::Play() {
    if (!isActiveAndEnabled() || clip.empty()) return;
    playing_ = true;
    // Playing again restarts the main voice; one-shots that are still sounding go on.
    main_ = Start(clip);
    Record(*this, clip, false, volume);
}

void AudioSource::PlayOneShot(const AudioClip& c) {
    PlayOneShot(c, 1.0f);
}

void AudioSource::PlayOneShot(const AudioClip& c, float volumeScale) {
    if (!isActiveAndEnabled() || c.empty()) return;
    // Finished shots are dropped here, so a source that keeps firing them does not gather old
    // ones.
    std::erase_if(shots_, [](const Voice& v) { return !Sounding(v); });
    shots_.push_back(Start(c));
    Record(*this, c, true, volume * volumeScale);
}

void AudioSource::Stop() {
    playing_ = false;
    shots_.clear();
}

bool AudioSource::isPlaying() const {
    if (!isActiveAndEnabled()) return false;
    // A looping source sounds until it is stopped or disabled, whatever the end time of its voice.
    if (playing_ && (loop || Sounding(main_))) return true;
    return std::any_of(shots_.begin(), shots_.end(), &AudioSource::Sounding);
}

void AudioSource::OnEnabled() {
    // playOnAwake counts for the first enabling alone; enabling again later stays silent.
    if (awoken_) return;
    awoken_ = true;
    if (playOnAwake) Play();
}

void AudioSource::OnDisabled() {
    Stop();
}

std::vector<Audio::Play> Audio::Plays() {
    AudioLog* log = Log();
    // Returns a copy, so a list taken earlier survives ClearPlays.
    return log ? log->plays : std::vector<Play>{};
}

int Audio::PlayCount(std::string_view clipName) {
    AudioLog* log = Log();
    if (!log) return 0;
    return static_cast<int>(std::count_if(log->plays.begin(), log->plays.end(),
                                          [&](const Play& p) { return p.clip == clipName; }));
}

void Audio::ClearPlays() {
    if (AudioLog* log = Log()) log->plays.clear();
}

}  // namespace host

VYK_REGISTER_AS(AudioSource, host::AudioSource, "AudioSource") {
    type.field("clip", &host::AudioSource::clip)
        .field("volume", &host::AudioSource::volume)
        .field("loop", &host::AudioSource::loop)
        .field("mute", &host::AudioSource::mute)
        .field("playOnAwake", &host::AudioSource::playOnAwake)
        .handler("Play", &host::AudioSource::Play)
        .handler("Stop", &host::AudioSource::Stop);
}
VYK_REGISTER_AS(AudioListener, host::AudioListener, "AudioListener") {}
