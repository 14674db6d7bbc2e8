#include "app/window/sound.h"

#ifndef __EMSCRIPTEN__
#include <SDL2/SDL.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "host/audio.h"
#include "host/object.h"
#include "runtime/scene_index.h"
#include "runtime/world.h"

namespace app {

// The output device: SDL's audio here; the web build's is Web Audio (app/window/web/sound.cpp).
#ifndef __EMSCRIPTEN__
Sound::Sound() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why_ = std::string("no sound: ") + SDL_GetError();
        return;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = SoundFollower::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &Sound::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // SDL converts to what the device takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        why_ = std::string("no sound: ") + SDL_GetError();
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
    if (const char* trace = std::getenv("VYK_SOUND_TRACE"); trace && *trace) {
        trace_ = trace;
        SDL_LockAudioDevice(device_);
        mixer_.SetTracing(true);
        SDL_UnlockAudioDevice(device_);
    }
}

Sound::~Sound() {
    if (!trace_.empty()) {
        std::ofstream out(trace_);
        // Read under the device's lock: the callback may still be mixing.
        if (device_) SDL_LockAudioDevice(device_);
        for (const auto& s : follower_.started())
            out << "clip " << s.clip << " " << s.at << " " << mixer_.Loudest(s.voice) << "\n";
        for (const auto& s : voices_.started())
            out << "play " << PlaySoundName(s.sound) << " " << s.at << " "
                << mixer_.Loudest(s.voice) << "\n";
        if (device_) SDL_UnlockAudioDevice(device_);
    }
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Sound::Callback(void* self, unsigned char* stream, int bytes) {
    auto* s = static_cast<Sound*>(self);
    s->mixer_.Mix(reinterpret_cast<float*>(stream), size_t(bytes) / sizeof(float));
}
#endif

Samples SoundFollower::Clip(const std::string& name, float length) {
    auto& slot = cache_[{name, length}];
    if (!slot) slot = Synthesize(name, length, kRate);
    return slot;
}

float SoundFollower::ListenerVolume() {
    if (host::AudioListener::pause.get()) return 0;
    // A scene that has listeners is heard through them: with all of them off, nothing is.
    // Asked every frame: the listeners are kept from one frame to the next, not searched for.
    static runtime::SceneIndex index;
    const auto& listeners = index.Components<host::AudioListener>();
    if (!listeners.empty() && std::none_of(listeners.begin(), listeners.end(),
                                           [](const auto* l) { return l->isActiveAndEnabled(); }))
        return 0;
    return std::clamp(host::AudioListener::volume.get(), 0.0f, 1.0f);
}

#ifndef __EMSCRIPTEN__
void Sound::StopAll() {
    if (!device_) return;
    SDL_LockAudioDevice(device_);
    mixer_.Clear();
    voices_.Forget();
    SDL_UnlockAudioDevice(device_);
}
#endif

void SoundFollower::Follow(runtime::World& world, Mixer& mixer,
                           const std::function<void(bool)>& hold) {
    const std::vector<host::Audio::Play> plays = host::Audio::Plays();
    const bool restart = &world != world_ || plays.size() < seen_;
    if (restart) {
        // Another run, or its log was cleared.
        world_ = &world;
        seen_ = 0;
    }
    struct Start {
        Samples samples;
        const host::Audio::Play* play;
        float length;
    };
    std::vector<Start> starts;
    for (size_t i = seen_; i < plays.size(); ++i) {
        const host::Audio::Play& p = plays[i];
        // A muted one-shot is never heard; a muted main clip is, once the source is unmuted.
        if (p.muted && p.oneShot) continue;
        float length = 0;
        if (auto go = host::GameObject::FindByPath(p.source))
            if (auto src = go->GetComponent<host::AudioSource>())
                if (!p.oneShot && src->clip.name == p.clip) length = src->clip.length;
        starts.push_back({Clip(p.clip, length), &p, length});
    }
    seen_ = plays.size();
    const float master = ListenerVolume();

    if (hold) hold(true);
    if (restart) mixer.Clear();
    mixer.SetMaster(master);
    for (const Start& s : starts) {
        // A clip longer than its generated loop repeats it for as long as the source plays.
        const float period = float(s.samples->size()) / float(kRate);
        const bool loop = s.play->loop || (Loops(KindOf(s.play->clip)) && s.length > period);
        const int voice = mixer.Start(s.samples, s.play->muted ? 0.0f : s.play->volume, loop,
                                      !s.play->oneShot, s.play->source);
        started_.push_back({s.play->clip, mixer.mixed(), voice});
    }
    // A voice lasts while its source plays; its main clip follows the source's volume and mute.
    std::erase_if(mixer.voices(), [](Mixer::Voice& v) {
        // The window's own sounds (shots, engines, steps) follow the scene, not a source.
        if (v.source.starts_with("@")) return false;
        auto go = host::GameObject::FindByPath(v.source);
        auto src = go ? go->GetComponent<host::AudioSource>() : host::Ref<host::AudioSource>();
        if (!src || !src->isPlaying()) return true;
        if (v.main) v.volume = src->mute ? 0.0f : std::max(0.0f, src->volume);
        return false;
    });
    if (hold) hold(false);
}

#ifndef __EMSCRIPTEN__
void Sound::AfterFrame(runtime::World& world) {
    if (!device_) return;
    const unsigned device = device_;
    const auto lock = [device](bool on) {
        if (on)
            SDL_LockAudioDevice(device);
        else
            SDL_UnlockAudioDevice(device);
    };
    follower_.Follow(world, mixer_, lock);
    voices_.Follow(mixer_, SoundFollower::kRate, lock);
}
#endif

}  // namespace app
