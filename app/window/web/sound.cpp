// The web build's audio output: Web Audio pulls the same mix as the desktop's SDL device, a
// block at a time, on the page's one thread (so the mixer needs no lock). Browsers start sound
// only after a touch; the page resumes the context on the first one.
#include "app/window/sound.h"

#include <emscripten.h>

#include <functional>
#include <vector>

namespace app {
namespace {

// The open output's mix, while there is one.
std::function<void(float*, size_t)> pull;
const Sound* current = nullptr;
std::vector<float> block;

// Makes the context and a processing node that calls vyk_audio_pull; 0 without Web Audio.
// clang-format off
EM_JS(int, vyk_audio_open, (int rate, int frames), {
    var Ctx =
        (typeof window != 'undefined') && (window.AudioContext || window.webkitAudioContext);
    if (!Ctx) return 0;
    try {
        var ctx = new Ctx({sampleRate : rate});
        var node = ctx.createScriptProcessor(frames, 0, 1);
        node.onaudioprocess = function(e) {
            var out = e.outputBuffer.getChannelData(0);
            var ptr = Module._vyk_audio_pull(out.length);
            if (!ptr) {
                out.fill(0);
                return;
            }
            out.set(HEAPF32.subarray(ptr >> 2, (ptr >> 2) + out.length));
        };
        node.connect(ctx.destination);
        Module.vykAudio = {ctx : ctx, node : node};
        return 1;
    } catch (err) {
        return 0;
    }
});
// clang-format on
// clang-format off
EM_JS(void, vyk_audio_close, (), {
    if (!Module.vykAudio) return;
    try {
        Module.vykAudio.node.disconnect();
        Module.vykAudio.ctx.close();
    } catch (err) {
    }
    Module.vykAudio = null;
});
// clang-format on

}  // namespace

Sound::Sound() {
    if (!vyk_audio_open(SoundFollower::kRate, 1024)) {
        why_ = "no sound: the browser has no Web Audio";
        return;
    }
    device_ = 1;
    current = this;
    pull = [this](float* out, size_t n) { mixer_.Mix(out, n); };
}

Sound::~Sound() {
    if (current == this) {
        current = nullptr;
        pull = nullptr;
    }
    if (device_) vyk_audio_close();
}

void Sound::Callback(void* self, unsigned char* stream, int bytes) {
    static_cast<Sound*>(self)->mixer_.Mix(reinterpret_cast<float*>(stream),
                                          size_t(bytes) / sizeof(float));
}

void Sound::StopAll() {
    mixer_.Clear();
}

void Sound::AfterFrame(runtime::World& world) {
    if (!device_) return;
    follower_.Follow(world, mixer_);
}

}  // namespace app

extern "C" EMSCRIPTEN_KEEPALIVE float* vyk_audio_pull(int frames) {
    if (!app::pull || frames <= 0) return nullptr;
    app::block.resize(size_t(frames));
    app::pull(app::block.data(), app::block.size());
    return app::block.data();
}
