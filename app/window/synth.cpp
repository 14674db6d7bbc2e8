// The sounds are small pieces of synthesis: tones with envelopes, noise through a one-pole
// filter, pitch sweeps. A name's hash seeds its noise, so a run sounds the same every time.
#include "app/window/synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "runtime/xorshift.h"

namespace app {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kPeak = 0.8f;

bool Has(const std::string& s, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (s.find(w) != std::string::npos) return true;
    return false;
}

// A small deterministic noise source.
class Noise {
  public:
    explicit Noise(uint32_t seed) : s_(seed ? seed : 0x9e3779b9u) {}
    float Next() {
        s_ = runtime::XorShift(s_);
        return float(s_) / 2147483648.0f - 1.0f;
    }

  private:
    uint32_t s_;
};

uint32_t Hash(std::string_view s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

float Sine(float phase) {
    return std::sin(2 * kPi * phase);
}
float Square(float phase) {
    return phase - std::floor(phase) < 0.5f ? 1.0f : -1.0f;
}
float Saw(float phase) {
    return 2 * (phase - std::floor(phase)) - 1;
}
float Triangle(float phase) {
    return 1 - 4 * std::abs(phase - std::floor(phase) - 0.5f);
}

// Rises over `attack` seconds, holds, falls over `release` seconds before `length`.
float Envelope(float t, float length, float attack, float release) {
    float e = 1;
    if (attack > 0 && t < attack) e = t / attack;
    if (release > 0 && t > length - release)
        e = std::min(e, std::max(0.0f, (length - t) / release));
    return e;
}

float Midi(int note) {
    return 440.0f * std::pow(2.0f, float(note - 69) / 12.0f);
}

// A plucked note: a quick attack and an exponential fall.
float Pluck(float t, float freq, float decay, float (*wave)(float)) {
    if (t < 0) return 0;
    return wave(freq * t) * std::exp(-t / decay) * std::min(1.0f, t / 0.004f);
}

// Eight seconds at 120 beats a minute, four chords of two seconds: bass on the beats, a soft
// pad, and a tune on the eighths that the noise source picks from the chord's notes.
void Music(std::vector<float>& out, int rate, Noise& noise) {
    const int roots[4] = {57, 53, 48, 55};  // A, F, C, G
    const int thirds[4] = {3, 4, 4, 4};
    int tune[32];
    for (int i = 0; i < 32; ++i) {
        const int chord = i / 8;
        const int steps[5] = {0, thirds[chord], 7, 12, 12 + thirds[chord]};
        const float r = noise.Next();
        tune[i] = r < -0.6f ? -1 : roots[chord] + 12 + steps[int((r + 1) * 2.49f) % 5];
    }
    // The pitches once, not per sample.
    float bass[4], pad[4][3], tuneHz[32];
    for (int c = 0; c < 4; ++c) {
        bass[c] = Midi(roots[c] - 12);
        const int steps[3] = {0, thirds[c], 7};
        for (int k = 0; k < 3; ++k) pad[c][k] = Midi(roots[c] + steps[k]);
    }
    for (int e = 0; e < 32; ++e) tuneHz[e] = tune[e] >= 0 ? Midi(tune[e]) : 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / float(rate);
        const int chord = std::min(3, int(t / 2));
        const float beatT = std::fmod(t, 0.5f);
        const float eighthT = std::fmod(t, 0.25f);
        const int eighth = std::min(31, int(t / 0.25f));
        float v = 0.35f * Pluck(beatT, bass[chord], 0.18f, Triangle);
        const float padEnv = Envelope(std::fmod(t, 2.0f), 2.0f, 0.05f, 0.1f);
        for (float hz : pad[chord]) v += 0.06f * Triangle(hz * t) * padEnv;
        if (tuneHz[eighth] > 0) v += 0.18f * Pluck(eighthT, tuneHz[eighth], 0.09f, Sine);
        // A hat on the off-beats.
        if (beatT >= 0.25f) v += 0.05f * noise.Next() * std::exp(-(beatT - 0.25f) / 0.015f);
        out[i] = v;
    }
}

void Make(SoundKind kind, std::vector<float>& out, int rate, Noise& noise) {
    const float length = float(out.size()) / float(rate);
    float low = 0;  // a one-pole low-pass filter's state
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / float(rate);
        float v = 0;
        switch (kind) {
            case SoundKind::Engine: {
                // Whole cycles in the period, so the loop has no seam.
                const float throb = 0.75f + 0.25f * Sine(8 * t);
                v = (0.5f * Saw(55 * t) + 0.3f * Square(110 * t) * 0.5f + 0.15f * Sine(165 * t)) *
                    throb;
                low += 0.2f * (noise.Next() - low);
                v += 0.1f * low;
                break;
            }
            case SoundKind::Horn:
                v = 0.5f * (Square(392 * t) + Square(494 * t)) * 0.5f + 0.2f * Saw(784 * t);
                v *= Envelope(t, length, 0.02f, 0.06f);
                break;
            case SoundKind::Siren: {
                // Up and down once a period; the phase is the integral of the frequency, whole
                // cycles in the period so that the loop has no seam.
                const float w = 2 * kPi / length;
                const float phase = 900 * t - 300 / w * (std::cos(w * t) - 1);
                v = 0.7f * Triangle(phase) + 0.2f * Sine(2 * phase);
                break;
            }
            case SoundKind::Shot: {
                const float n = noise.Next();
                low += 0.35f * (n - low);
                const float thump = Sine(120 * t * std::exp(-t * 8)) * std::exp(-t / 0.05f);
                v = (0.6f * n * std::exp(-t / 0.03f) + 0.5f * low * std::exp(-t / 0.09f)) +
                    0.6f * thump;
                break;
            }
            case SoundKind::Punch: {
                const float f = 140 * std::exp(-t * 12) + 50;
                v = Sine(f * t) * std::exp(-t / 0.06f) +
                    0.4f * noise.Next() * std::exp(-t / 0.008f);
                break;
            }
            case SoundKind::Splash: {
                const float n = noise.Next();
                const float k = 0.05f + 0.4f * std::exp(-t / 0.15f);
                low += k * (n - low);
                v = 1.4f * low * Envelope(t, length, 0.01f, length * 0.7f) +
                    0.1f * Sine((300 + 900 * t) * t) * std::exp(-t / 0.2f);
                break;
            }
            case SoundKind::Click:
                v = Sine(1800 * t) * std::exp(-t / 0.012f) +
                    0.2f * noise.Next() * std::exp(-t / 0.002f);
                break;
            case SoundKind::Checkpoint:
                v = t < 0.12f ? Pluck(t, 880, 0.12f, Sine) : Pluck(t - 0.12f, 1318.5f, 0.15f, Sine);
                v += 0.3f * (t < 0.12f ? Pluck(t, 1760, 0.05f, Sine)
                                       : Pluck(t - 0.12f, 2637, 0.05f, Sine));
                break;
            case SoundKind::Reward: {
                const int notes[4] = {72, 76, 79, 84};
                const int n = std::min(3, int(t / 0.1f));
                const float d = n == 3 ? 0.25f : 0.08f;
                v = Pluck(t - 0.1f * float(n), Midi(notes[n]), d, Square) * 0.4f +
                    Pluck(t - 0.1f * float(n), Midi(notes[n] + 12), d, Sine) * 0.4f;
                break;
            }
            case SoundKind::Music:
                break;  // Music() makes the whole loop
            case SoundKind::Blip:
                v = Sine(660 * t) * Envelope(t, length, 0.005f, 0.06f);
                break;
        }
        out[i] = v;
    }
    if (kind == SoundKind::Music) Music(out, rate, noise);
}

}  // namespace

SoundKind KindOf(std::string_view clipName) {
    std::string s(clipName);
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // The order matters where names share words: "gun_shot" is a shot, "water_splash" a splash.
    if (Has(s, {"music", "theme", "bgm", "song", "soundtrack"})) return SoundKind::Music;
    if (Has(s, {"siren", "police"})) return SoundKind::Siren;
    if (Has(s, {"horn", "honk"})) return SoundKind::Horn;
    if (Has(s, {"engine", "motor", "rotor"})) return SoundKind::Engine;
    if (Has(s, {"splash", "water", "swim"})) return SoundKind::Splash;
    if (Has(s, {"shot", "shoot", "gun", "fire", "pistol", "rifle", "bullet", "cannon", "blast",
                "explo", "muzzle"}))
        return SoundKind::Shot;
    if (Has(s, {"punch", "kick", "hit", "hurt", "smack", "fight"})) return SoundKind::Punch;
    if (Has(s, {"checkpoint", "checkoint", "check_point"})) return SoundKind::Checkpoint;
    if (Has(s, {"reward", "coin", "cash", "win", "bonus", "unlock", "complete", "purchase", "prize",
                "money"}))
        return SoundKind::Reward;
    if (Has(s, {"button", "click", "btn", "tap", "menu"})) return SoundKind::Click;
    return SoundKind::Blip;
}

const char* KindName(SoundKind kind) {
    switch (kind) {
        case SoundKind::Engine:
            return "engine";
        case SoundKind::Horn:
            return "horn";
        case SoundKind::Siren:
            return "siren";
        case SoundKind::Shot:
            return "shot";
        case SoundKind::Punch:
            return "punch";
        case SoundKind::Splash:
            return "splash";
        case SoundKind::Click:
            return "click";
        case SoundKind::Checkpoint:
            return "checkpoint";
        case SoundKind::Reward:
            return "reward";
        case SoundKind::Music:
            return "music";
        case SoundKind::Blip:
            return "blip";
    }
    return "blip";
}

float NaturalLength(SoundKind kind) {
    switch (kind) {
        case SoundKind::Engine:
            return 1.0f;
        case SoundKind::Horn:
            return 0.6f;
        case SoundKind::Siren:
            return 2.0f;
        case SoundKind::Shot:
            return 0.35f;
        case SoundKind::Punch:
            return 0.2f;
        case SoundKind::Splash:
            return 0.8f;
        case SoundKind::Click:
            return 0.06f;
        case SoundKind::Checkpoint:
            return 0.45f;
        case SoundKind::Reward:
            return 0.8f;
        case SoundKind::Music:
            return 8.0f;
        case SoundKind::Blip:
            return 0.12f;
    }
    return 0.12f;
}

bool Loops(SoundKind kind) {
    return kind == SoundKind::Engine || kind == SoundKind::Siren || kind == SoundKind::Music;
}

Samples Synthesize(std::string_view clipName, float clipLength, int rate) {
    const SoundKind kind = KindOf(clipName);
    float length = NaturalLength(kind);
    // A loop keeps its period (the clip loops or plays on for its length); a short sound is cut
    // to a shorter clip.
    if (!Loops(kind) && clipLength > 0 && clipLength < length) length = clipLength;
    auto out = std::make_shared<std::vector<float>>(
        size_t(std::max(1.0f, std::round(length * float(std::max(rate, 1))))));
    Noise noise(Hash(clipName));
    Make(kind, *out, std::max(rate, 1), noise);
    float peak = 0;
    for (float v : *out) peak = std::max(peak, std::abs(v));
    const float scale = peak > kPeak ? kPeak / peak : 1.0f;
    // A short fade at the end of a cut sound, so it ends without a click.
    const size_t fade = Loops(kind) ? 0 : std::min(out->size(), size_t(rate / 200 + 1));
    for (size_t i = 0; i < out->size(); ++i) {
        float v = (*out)[i] * scale;
        const size_t left = out->size() - i;
        if (left <= fade) v *= float(left - 1) / float(fade);
        (*out)[i] = v;
    }
    return out;
}

int Mixer::Start(Samples samples, float volume, bool loop, bool main, std::string source) {
    if (!samples || samples->empty()) return 0;
    if (main) std::erase_if(voices_, [&](const Voice& v) { return v.main && v.source == source; });
    Voice v;
    v.id = ++next_;
    v.samples = std::move(samples);
    v.volume = volume;
    v.loop = loop;
    v.main = main;
    v.source = std::move(source);
    voices_.push_back(std::move(v));
    return next_;
}

void Mixer::Mix(float* out, size_t n) {
    std::fill(out, out + n, 0.0f);
    for (Voice& v : voices_) {
        const std::vector<float>& s = *v.samples;
        for (size_t i = 0; i < n; ++i) {
            if (v.at >= s.size()) {
                if (!v.loop) break;
                v.at = 0;
            }
            out[i] += s[v.at++] * v.volume;
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.at >= v.samples->size(); });
    // A limiter: loud mixes are turned down at once and come back up slowly, and what is left
    // above full scale is clamped.
    for (size_t i = 0; i < n; ++i) {
        const float x = out[i] * master_;
        const float level = std::abs(x) * gain_;
        if (level > 0.95f) gain_ = 0.95f / std::abs(x);
        out[i] = std::clamp(x * gain_, -1.0f, 1.0f);
        gain_ = std::min(1.0f, gain_ + 0.00002f);
    }
}

}  // namespace app
