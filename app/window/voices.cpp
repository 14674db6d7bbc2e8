// The sounds of play, synthesised like the game's clips (synth.cpp): noise through one-pole
// filters for the cracks and booms, a falling sine for the thumps, harmonics of a firing rate for
// the engines and a chopped noise for the rotor. A fixed seed per sound: the same every run.
#include "app/window/voices.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "host/render.h"
#include "host/shooter.h"
#include "host/time.h"
#include "host/vehicles.h"
#include "host/weapons.h"
#include "runtime/xorshift.h"

namespace app {

using host::Vector3;

namespace {

constexpr float kPi = 3.14159265358979f;

class Noise {
  public:
    explicit Noise(uint32_t seed) : s_(seed) {}
    float Next() {
        s_ = runtime::XorShift(s_);
        // Maps the 32-bit state onto -1..1: a state of 0 gives -1 and 2147483648 gives 0.
        return float(s_) / 2147483648.0f - 1.0f;
    }

  private:
    uint32_t s_;
};

// A one-pole low-pass at `cutoff` Hz.
struct LowPass {
    // The last output, carried from sample to sample, so each filtered signal needs its own
    // LowPass.
    float y = 0;
    float Run(float x, float cutoff, int rate) {
        // For a positive cutoff this stays between 0 and 1, however high the cutoff, so the output
        // moves towards the input and never past it. A cutoff of 900 at a rate of 48000 gives
        // about 0.11.
        const float a = 1 - std::exp(-2 * kPi * cutoff / float(rate));
        y += a * (x - y);
        return y;
    }
};

// A shot: a burst of noise (`crack` Hz bright) over a falling thump, `length` seconds.
void Shot(std::vector<float>& out, int rate, float crack, float thump, float length, float body,
          uint32_t seed) {
    Noise n(seed);
    LowPass lp, lp2;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / float(rate);
        // The bright crack dies away 2.5 times faster than the dark tail: at t = length it is down
        // to about 0.4%, the tail to about 11%.
        const float e = std::exp(-t / (length * 0.18f));
        const float tail = std::exp(-t / (length * 0.45f));
        const float noise = n.Next();
        const float bright = lp.Run(noise, crack, rate) * e;
        // The same noise sample feeds both filters, so crack and tail are two bands of one burst.
        // The pistol's 5200 Hz crack leaves a 780 Hz tail.
        const float dark = lp2.Run(noise, crack * 0.15f, rate) * tail * body;
        // Starts at 3.5 times the thump and settles on it with a time constant of 20 ms; the
        // pistol's 150 Hz begins at 525 Hz.
        const float f = thump * (1 + 2.5f * std::exp(-t / 0.02f));
        const float boom = std::sin(2 * kPi * f * t) * std::exp(-t / (length * 0.25f)) * body;
        // The last factor fades the sound in over 0.8 ms, about 38 samples at 48000, so that it
        // starts from zero without a click.
        out[i] = (bright * 1.6f + dark * 1.2f + boom * 0.9f) * std::min(1.0f, t / 0.0008f);
    }
}

// An engine: `fire` firings a second with harmonics and a little noise, a seamless loop (every
// frequency a whole number of cycles in the loop).
void Engine(std::vector<float>& out, int rate, float fire, float rough, uint32_t seed) {
    Noise n(seed);
    LowPass lp;
    const float len = float(out.size()) / float(rate);
    // Rounded to whole cycles in the loop. In a one-second loop 38 and 22 stay as they are, and
    // the half-rate tone below makes 19 and 11 cycles; an odd count would leave that tone half a
    // cycle off at the seam.
    const float f = std::round(fire * len) / len;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / float(rate);
        const float p = f * t;
        // A sine lifted to 0..1 and cubed, which narrows the peaks: halfway up, 0.5 becomes 0.125.
        // It also gates the grit below, so the noise comes in bursts with the firing.
        const float pulse = std::pow(0.5f + 0.5f * std::sin(2 * kPi * p), 3.0f);
        const float tone = 0.5f * std::sin(2 * kPi * p * 0.5f) + 0.3f * std::sin(2 * kPi * p * 2) +
                           0.2f * std::sin(2 * kPi * p * 3);
        const float grit = lp.Run(n.Next(), 900, rate) * rough;
        out[i] = tone * 0.5f + pulse * 0.35f + grit * pulse;
    }
}

// The rotor: noise chopped by the blades' passes, over a low hum.
void Rotor(std::vector<float>& out, int rate, uint32_t seed) {
    Noise n(seed);
    LowPass lp;
    const float len = float(out.size()) / float(rate);
    const float blades = std::round(14 * len) / len, hum = std::round(48 * len) / len;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / float(rate);
        // The sixth power leaves a short peak for each pass: halfway down, 0.5 is already about
        // 0.016. The noise gain thus swings between 0.25 and 1.85.
        const float chop = std::pow(0.5f + 0.5f * std::cos(2 * kPi * blades * t), 6.0f);
        out[i] = lp.Run(n.Next(), 700, rate) * (0.25f + 1.6f * chop) +
                 0.25f * std::sin(2 * kPi * hum * t);
    }
}

// Scales the buffer so that its loudest sample is exactly `peak`. The gains inside the synthesis
// therefore set only the balance of its parts. An empty or silent buffer is left alone, as there
// is nothing to divide by.
void Fit(std::vector<float>& v, float peak) {
    float m = 0;
    for (float x : v) m = std::max(m, std::abs(x));
    if (m <= 0) return;
    for (float& x : v) x *= peak / m;
}

// There is no break, so the last active camera in the list wins; with none, the position stays a
// default Vector3.
Vector3 Listener() {
    Vector3 at;
    for (const auto& cam : host::Camera::allCameras())
        if (cam.alive() && cam->isActiveAndEnabled()) at = cam->transform().position();
    return at;
}

}  // namespace

const char* PlaySoundName(PlaySound s) {
    switch (s) {
        case PlaySound::Pistol:
            return "pistol";
        case PlaySound::Rifle:
            return "rifle";
        case PlaySound::Shotgun:
            return "shotgun";
        case PlaySound::Cannon:
            return "cannon";
        case PlaySound::Impact:
            return "impact";
        case PlaySound::Step:
            return "step";
        case PlaySound::Hurt:
            return "hurt";
        case PlaySound::Explosion:
            return "explosion";
        case PlaySound::CarEngine:
            return "car-engine";
        case PlaySound::TankEngine:
            return "tank-engine";
        case PlaySound::Rotor:
            return "rotor";
    }
    return "?";
}

// The order of the tests decides: a blasting weapon is a cannon whatever its name, and "shotgun"
// is tried before the rifle words. Words match anywhere in the name, and a name that matches none,
// the empty one included, is a pistol.
PlaySound ShotOf(const std::string& weaponName, bool blasts) {
    std::string n = weaponName;
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(n.begin(), n.end(), n.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (blasts || n.find("cannon") != std::string::npos || n.find("rocket") != std::string::npos)
        return PlaySound::Cannon;
    if (n.find("shotgun") != std::string::npos) return PlaySound::Shotgun;
    if (n.find("rifle") != std::string::npos || n.find("smg") != std::string::npos ||
        n.find("machine") != std::string::npos || n.find("sniper") != std::string::npos ||
        n.find("ak") != std::string::npos)
        return PlaySound::Rifle;
    return PlaySound::Pistol;
}

Samples MakePlaySound(PlaySound s, int rate) {
    // Keeps the divisions by the rate below from dividing by zero.
    rate = std::max(rate, 1);
    auto sized = [rate](float seconds) {
        return std::make_shared<std::vector<float>>(size_t(std::round(seconds * float(rate))));
    };
    std::shared_ptr<std::vector<float>> out;
    switch (s) {
        case PlaySound::Pistol:
            out = sized(0.3f);
            Shot(*out, rate, 5200, 150, 0.3f, 0.5f, 11);
            Fit(*out, 0.7f);
            break;
        case PlaySound::Rifle:
            out = sized(0.35f);
            Shot(*out, rate, 8000, 110, 0.35f, 0.7f, 12);
            Fit(*out, 0.75f);
            break;
        case PlaySound::Shotgun:
            out = sized(0.6f);
            Shot(*out, rate, 3200, 70, 0.6f, 1.0f, 13);
            Fit(*out, 0.8f);
            break;
        case PlaySound::Cannon:
            out = sized(1.1f);
            Shot(*out, rate, 1400, 42, 1.1f, 1.4f, 14);
            Fit(*out, 0.85f);
            break;
        case PlaySound::Explosion:
            out = sized(1.6f);
            Shot(*out, rate, 900, 36, 1.6f, 1.6f, 15);
            Fit(*out, 0.85f);
            break;
        case PlaySound::Impact: {
            out = sized(0.09f);
            Noise n(16);
            LowPass lp;
            // With a time constant of 18 ms, the 0.09 s buffer ends five constants in, at under 1%
            // of its start.
            for (size_t i = 0; i < out->size(); ++i) {
                const float t = float(i) / float(rate);
                (*out)[i] = (lp.Run(n.Next(), 3000, rate) + 0.6f * std::sin(2 * kPi * 900 * t)) *
                            std::exp(-t / 0.018f);
            }
            Fit(*out, 0.45f);
            break;
        }
        case PlaySound::Step: {
            out = sized(0.1f);
            Noise n(17);
            LowPass lp;
            // The phase (90 - 300t)t gives a pitch of 90 - 600t Hz, from 90 down to 30 at the end
            // of 0.1 s. It would reach zero at 0.15 s, so a longer step needs a gentler slope.
            for (size_t i = 0; i < out->size(); ++i) {
                const float t = float(i) / float(rate);
                (*out)[i] =
                    (lp.Run(n.Next(), 1200, rate) * 1.5f + std::sin(2 * kPi * (90 - 300 * t) * t)) *
                    std::exp(-t / 0.025f) * std::min(1.0f, t / 0.002f);
            }
            Fit(*out, 0.3f);
            break;
        }
        case PlaySound::Hurt: {
            out = sized(0.25f);
            Noise n(18);
            LowPass lp;
            // Here the pitch is 160 - 560t Hz, falling from 160 to 20 over the 0.25 s.
            for (size_t i = 0; i < out->size(); ++i) {
                const float t = float(i) / float(rate);
                (*out)[i] =
                    (std::sin(2 * kPi * (160 - 280 * t) * t) + lp.Run(n.Next(), 700, rate)) *
                    std::exp(-t / 0.07f);
            }
            Fit(*out, 0.6f);
            break;
        }
        case PlaySound::CarEngine:
            out = sized(1.0f);
            Engine(*out, rate, 38, 0.5f, 19);
            Fit(*out, 0.55f);
            break;
        case PlaySound::TankEngine:
            out = sized(1.0f);
            Engine(*out, rate, 22, 1.2f, 20);
            Fit(*out, 0.6f);
            break;
        case PlaySound::Rotor:
            out = sized(1.0f);
            Rotor(*out, rate, 21);
            Fit(*out, 0.6f);
            break;
    }
    return out;
}

// Standing still gives 0.75, top speed 2.0; the clamp lets a vehicle past its top speed climb on
// to 2.25.
float EngineRate(float share) {
    return 0.75f + 1.25f * std::clamp(share, 0.0f, 1.2f);
}

// Runs from 0.35 at rest to 0.8 at top speed and no further, unlike the pitch.
float EngineVolume(float share) {
    return 0.35f + 0.45f * std::clamp(share, 0.0f, 1.0f);
}

// Full at 0, half at 18, a quarter at 54; a negative distance counts as 0.
float DistanceGain(float distance) {
    return 1 / (1 + std::max(0.0f, distance) / 18);
}

// The cache is keyed by the sound alone: the rate counts only when a sound is first made, so one
// PlayVoices must keep to one rate.
Samples PlayVoices::Get(PlaySound s, int rate) {
    auto& slot = cache_[s];
    if (!slot) slot = MakePlaySound(s, rate);
    return slot;
}

// Drops what was seen of the scene but keeps the synthesised sounds and the started list. Engine
// voices already in the mixer are not stopped here; only their ids are forgotten.
void PlayVoices::Forget() {
    shots_.clear();
    blown_.clear();
    deaths_.clear();
    engines_.clear();
    walker_ = nullptr;
    health_ = -1;
}

// Works in a fixed order: compare the scene with what the last call saw and collect starts and
// drives, synthesise what they need, then change the mixer between hold(true) and hold(false). It
// relies on being called once a frame, since the counters, the stride and the speeds are
// differences between calls.
void PlayVoices::Follow(Mixer& mixer, int rate, const std::function<void(bool)>& hold) {
    const Vector3 ear = Listener();
    struct Start {
        PlaySound sound;
        float volume;
    };
    std::vector<Start> starts;
    auto at = [&ear](const Vector3& p) { return DistanceGain(Vector3::Distance(p, ear)); };

    // Shots, and the hits of the hit-scan ones.
    for (host::WeaponController* gun : index_.Components<host::WeaponController>()) {
        // A gun not met before starts at 0, so a shot in its first watched frame is heard. Several
        // shots between two calls make one sound.
        int& seen = shots_[gun];
        const int now = gun->shots();
        if (now > seen && seen >= 0 && gun->isActiveAndEnabled()) {
            const host::WeaponData* w = gun->current();
            const PlaySound shot =
                ShotOf(w ? w->name : "", w && bool(w->projectile) && w->blastRadius > 0);
            starts.push_back({shot, at(gun->transform().position())});
            if (gun->lastShotHit()) starts.push_back({PlaySound::Impact, at(gun->lastHit().point)});
        }
        seen = now;
    }
    // Rounds that blew up; targets that died and are no characters (cars, barrels).
    for (host::Projectile* round : index_.Components<host::Projectile>()) {
        // Remembers the state, not just the event, so a round whose exploded() goes back to false
        // can be heard again.
        bool& seen = blown_[round];
        if (round->exploded() && !seen)
            starts.push_back({round->blastRadius > 0 ? PlaySound::Explosion : PlaySound::Impact,
                              at(round->transform().position())});
        seen = round->exploded();
    }
    for (host::DamageManager* target : index_.Components<host::DamageManager>()) {
        // The first sight of a target only records its count, so deaths from before it was watched
        // stay silent.
        auto [it, fresh] = deaths_.try_emplace(target, target->deaths());
        if (!fresh && target->deaths() > it->second &&
            !target->gameObject().GetComponent<host::HealthController>())
            starts.push_back({PlaySound::Explosion, at(target->transform().position())});
        it->second = target->deaths();
    }
    // The player on foot: a step for every stride on the ground, a thud when hurt.
    const void* walker = nullptr;
    for (host::HealthController* h : index_.Components<host::HealthController>()) {
        if (!h->isActiveAndEnabled() || !h->gameObject().CompareTag("Player")) continue;
        walker = h;
        const Vector3 p = h->transform().position();
        // Position and health are compared only with the same walker's last frame; a new walker
        // just sets the baseline.
        if (walker_ == walker) {
            // The small margin keeps rounding in the health from counting as a wound.
            if (health_ >= 0 && h->currentHealth() < health_ - 1e-3f)
                starts.push_back({PlaySound::Hurt, 1});
            auto ctrl = h->gameObject().GetComponent<host::CharacterController>();
            const bool grounded = !ctrl || ctrl->isGrounded();
            // Height is left out, so falling or jumping adds nothing to the stride.
            const float dx = p.x - walked_.x, dz = p.z - walked_.z;
            const float moved = std::sqrt(dx * dx + dz * dz);
            // A jump to another place (a seat, a revive) is no step.
            if (grounded && moved < 2) {
                stride_ += moved;
                // At 0.1 a frame the ninth frame reaches 0.9 and sounds a step; the excess is
                // dropped, not carried over.
                if (stride_ >= 0.85f) {
                    stride_ = 0;
                    starts.push_back({PlaySound::Step, at(p)});
                }
            }
        } else {
            stride_ = 0;
        }
        walked_ = p;
        health_ = h->currentHealth();
        break;
    }
    if (!walker) health_ = -1;
    // Null when no player is on foot, so the same player getting out of a vehicle counts as new
    // and gets neither a step nor a hurt from the gap.
    walker_ = walker;

    // The engines of what is driven: on while its controller is.
    struct Drive {
        const void* key;
        PlaySound sound;
        float share;
        float gain;
    };
    std::vector<Drive> drives;
    // The floor keeps the speed below finite when no time has passed.
    const float dt = std::max(1e-4f, host::Time::deltaTime());
    // Besides measuring speed, this creates the entry in engines_ that the loop at the end needs
    // to start a voice. Cars and tanks call it for that alone, as they report their own speed. The
    // first sight gives 0.
    auto moving = [&](const void* key, const Vector3& p) {
        Engine& e = engines_[key];
        const float v = e.seen ? Vector3::Distance(p, e.last) / dt : 0;
        e.last = p;
        e.seen = true;
        return v;
    };
    for (host::CarController* car : index_.Components<host::CarController>()) {
        if (!car->isActiveAndEnabled()) continue;
        moving(car, car->transform().position());
        const float top = std::max(1.0f, car->topSpeed);
        drives.push_back({car, PlaySound::CarEngine, std::fabs(car->speed) / top,
                          at(car->transform().position())});
    }
    for (host::TankController* tank : index_.Components<host::TankController>()) {
        if (!tank->isActiveAndEnabled()) continue;
        moving(tank, tank->transform().position());
        const float top = std::max(1.0f, tank->topSpeed);
        drives.push_back({tank, PlaySound::TankEngine, std::fabs(tank->speed) / top,
                          at(tank->transform().position())});
    }
    for (host::HelicopterController* heli : index_.Components<host::HelicopterController>()) {
        if (!heli->isActiveAndEnabled()) continue;
        const float v = moving(heli, heli->transform().position());
        // Hovering gives 0.3, and 20 units a second or more about 0.97, so even a sudden jump in
        // position cannot race the rotor.
        drives.push_back({heli, PlaySound::Rotor, 0.3f + std::min(v, 20.0f) / 30.0f,
                          at(heli->transform().position())});
    }
    // Fills the cache before hold(true), so the slow synthesis stays out of the held section,
    // which then reads cache_ directly.
    for (const Drive& d : drives) Get(d.sound, rate);
    for (const Start& s : starts) Get(s.sound, rate);

    if (hold) hold(true);
    for (const Start& s : starts) {
        const int voice = mixer.Start(cache_[s.sound], s.volume, false, false, "@play");
        started_.push_back({s.sound, mixer.mixed(), voice});
    }
    for (auto it = engines_.begin(); it != engines_.end();) {
        const auto d = std::find_if(drives.begin(), drives.end(),
                                    [&](const Drive& x) { return x.key == it->first; });
        Engine& e = it->second;
        // Voice 0 means none was started yet. A voice the mixer no longer has gives null too, and
        // is started afresh below.
        Mixer::Voice* v = e.voice ? mixer.Find(e.voice) : nullptr;
        if (d == drives.end()) {
            // Parked, or the player got out: the engine stops.
            if (v)
                std::erase_if(mixer.voices(),
                              [&](const Mixer::Voice& x) { return x.id == e.voice; });
            it = engines_.erase(it);
            continue;
        }
        if (!v) {
            // Starts silent and looping; the right pitch and volume are set just below, before
            // hold(false).
            e.voice = mixer.Start(cache_[d->sound], 0, true, false, "@engine");
            started_.push_back({d->sound, mixer.mixed(), e.voice});
            v = mixer.Find(e.voice);
        }
        if (v) {
            v->rate = EngineRate(d->share);
            v->volume = EngineVolume(d->share) * d->gain;
        }
        ++it;
    }
    if (hold) hold(false);
    // Bounds the list: past 100000 entries the oldest 50000 go, which shifts the indices of the
    // rest.
    if (started_.size() > 100000) started_.erase(started_.begin(), started_.begin() + 50000);
}

}  // namespace app
