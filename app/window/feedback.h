#pragma once
// What the window adds to the world to show a fight: a muzzle flash where a gun fires (at the
// barrel of the gun in the hand, else at the weapon's muzzle; the tank's cannon a bigger one), a
// tracer from there to where a hit-scan shot ended, a glowing trail behind a flying round, and a
// flash on a character that takes damage (its shapes drawn pale red for a moment). Watched after
// every frame by game time, so a script's pictures are the same every run and a pause holds them.
#include <cstdint>
#include <map>
#include <vector>

#include "app/window/draw3d.h"
#include "host/math.h"
#include "host/render.h"
#include "host/shooter.h"
#include "host/weapons.h"
#include "runtime/scene_index.h"

namespace app {

namespace fx {

constexpr float kFlashSeconds = 0.08f;
constexpr float kTracerSeconds = 0.15f;
constexpr float kHitFlashSeconds = 0.18f;
// A tracer's head runs this fast (metres a second) from the muzzle to the end.
constexpr float kTracerSpeed = 420;

struct Glow {
    host::Vector3 at;
    float size;
    host::Color color;
};

// The sprites of a muzzle flash `age` seconds after the shot, along the shot's direction; none
// once it is over. A cannon's is larger and lasts longer.
void Flash(const host::Vector3& at, const host::Vector3& direction, float age, bool cannon,
           std::vector<Glow>& out);
// The sprites of a tracer from `from` to `to`, `age` seconds after the shot: a bright streak
// whose head runs to the end at kTracerSpeed, over a faint line that fades; none once it is over.
// A heavy one (a cannon's shell) is thicker.
void Tracer(const host::Vector3& from, const host::Vector3& to, float age, bool heavy,
            std::vector<Glow>& out);
// A round in flight: a hot head and a trail behind it, `trail` metres long at most.
void Round(const host::Vector3& at, const host::Vector3& direction, float trail, bool blasts,
           std::vector<Glow>& out);
// How strongly a hit flash shows `age` seconds after the hit (1 at once, 0 when over).
float HitFlash(float age);
// A shape's colour under a hit flash of that strength.
host::Color HitTint(host::Color c, float strength);
// Where a gun's shots seem to leave: the far end of the visible gun that a held item (in the
// weapon's object or under it) carries, along that gun's forward; else the weapon's muzzle.
host::Vector3 MuzzlePoint(const host::WeaponController& gun);

}  // namespace fx

class Feedback {
  public:
    // After a frame: the shots fired, the rounds flying and the characters hurt in it.
    void Watch(runtime::SceneIndex& scene, float now);
    // The flashes, tracers and trails now, as glowing sprites.
    void Glows(float now, std::vector<fx::Glow>& out) const;
    // A shape's colour now: tinted while the character it belongs to flashes from a hit.
    host::Color Tint(const host::ShapeRenderer* shape, host::Color c) const;
    bool tinting() const { return !tinted_.empty(); }
    void Forget();

  private:
    struct Shot {
        host::Vector3 from, to, direction;
        float at;
        bool tracer, cannon;
    };
    std::vector<Shot> shots_;
    // What was seen of each gun, round and character, by address. No references are kept: the
    // window outlives the scenes, and an entry is let go in the first frame its thing is gone.
    struct GunSeen {
        int shots = 0;
        uint64_t frame = 0;
    };
    std::map<const void*, GunSeen> guns_;
    struct RoundSeen {
        host::Vector3 start;
        uint64_t frame = 0;
    };
    std::map<const void*, RoundSeen> rounds_;
    struct Live {
        host::Vector3 at, direction;
        float trail;
        bool blasts;
    };
    std::vector<Live> live_;
    struct HealthSeen {
        float value = 0;
        float hitAt = -1e9f;
        uint64_t frame = 0;
    };
    std::map<const void*, HealthSeen> health_;
    uint64_t frame_ = 0;
    // The shapes of the characters flashing now, by address, with the flash's strength.
    std::vector<std::pair<const host::ShapeRenderer*, float>> tinted_;
};

}  // namespace app
