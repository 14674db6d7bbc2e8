#pragma once
// The sounds of play that no clip of the game names: every gun's shot by its weapon (a pistol's
// crack, a rifle's snap, a shotgun's boom, the tank's cannon), the hits of the shots, the
// engines of the car, the tank and the helicopter being driven (their pitch and loudness follow
// how fast they go), the player's footsteps, the player hurt, and explosions. They are watched
// for in the scene after every frame and played through the same mixer as the game's clips, so
// the listener's pause and volume hold for them too. Quieter the farther from the camera.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/window/synth.h"
#include "host/math.h"
#include "runtime/scene_index.h"

namespace app {

enum class PlaySound {
    Pistol,
    Rifle,
    Shotgun,
    Cannon,
    Impact,
    Step,
    Hurt,
    Explosion,
    CarEngine,
    TankEngine,
    Rotor,
};
const char* PlaySoundName(PlaySound s);
// A gun's shot by its weapon's name (any case): "pistol", "rifle", "shotgun", ...; a weapon
// that launches rounds that blast is a cannon.
PlaySound ShotOf(const std::string& weaponName, bool blasts);
// The sound, mono at `rate`; the engines are loops of a second.
Samples MakePlaySound(PlaySound s, int rate);
// An engine's playback speed and loudness at a share 0..1 of its top speed.
float EngineRate(float share);
float EngineVolume(float share);
// Loudness at `distance` metres from the camera.
float DistanceGain(float distance);

class PlayVoices {
  public:
    // After a frame: starts the sounds of what happened in it and follows the engines.
    // `hold` as for SoundFollower::Follow.
    void Follow(Mixer& mixer, int rate, const std::function<void(bool)>& hold = {});
    // Every sound started, with the mixer's sample where it begins (for the sound test).
    struct Started {
        PlaySound sound;
        uint64_t at;
        int voice;
    };
    const std::vector<Started>& started() const { return started_; }
    void Forget();

  private:
    Samples Get(PlaySound s, int rate);

    runtime::SceneIndex index_;
    std::map<PlaySound, Samples> cache_;
    std::map<const void*, int> shots_;   // weapon controller: shots seen
    std::map<const void*, bool> blown_;  // projectile: exploded seen
    std::map<const void*, int> deaths_;  // damage target: deaths seen
    struct Engine {
        int voice = 0;
        host::Vector3 last;
        bool seen = false;
    };
    std::map<const void*, Engine> engines_;
    const void* walker_ = nullptr;
    host::Vector3 walked_;
    float stride_ = 0;
    float health_ = -1;
    std::vector<Started> started_;
};

}  // namespace app
