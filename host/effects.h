#pragma once
// The effects kit: particle systems as scene data, and the scripts that attack effects carry: a
// motion script that flies an effect until it hits something or has gone far enough, a force
// script that pushes or pulls bodies inside its sphere, and a ray script that keeps a beam on
// what it points at. Each script has a hook the game extends, as a virtual handler and as a
// listener list. Effects::SetHue recolours a whole effect.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/animation.h"
#include "host/layers.h"
#include "host/math.h"
#include "host/object.h"
#include "host/physics.h"
#include "host/registry.h"
#include "host/template.h"
#include "host/ui.h"

namespace host {

// ---- particles ----------------------------------------------------------------------------

// A colour at a point of a particle's life (0 at birth, 1 at death).
struct ColorKey {
    float time = 0;
    Color color = Color::white();
    static void Fields(RecordBuilder<ColorKey>& r) {
        r.field("time", &ColorKey::time).field("color", &ColorKey::color);
    }
};

struct Particle {
    Vector3 position;  // world space, or the system's local space when not worldSpace
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
    float startSize = 1;
    float size = 1;  // startSize times the size curve at this age
    Color color = Color::white();
};

// Emits particles from its object's position into a cone around its forward axis. Random
// choices (lifetime, speed, size, direction) come from the system's own generator, seeded from
// the run's seeded random the first time it plays (or from `seed` when that is not 0), so the
// same run gives the same particles. The particle store is sized once to maxParticles: an
// update allocates nothing.
class ParticleSystem : public Component {
  public:
    bool playOnAwake = true;
    bool looping = true;
    float duration = 1;       // seconds of one emission cycle
    float rateOverTime = 10;  // particles a second while playing
    int32_t burst = 0;        // particles at the start of every cycle
    int32_t maxParticles = 1000;
    Vector2 lifetime{1, 1};    // seconds, between the two values
    Vector2 startSpeed{5, 5};  // units a second
    Vector2 startSize{1, 1};
    float coneAngle = 25;       // degrees from forward; 0 is a straight line
    float gravityModifier = 0;  // times the physics' gravity
    Color startColor = Color::white();
    // Empty: startColor all life. Keys in time order; colours between them are blended.
    std::vector<ColorKey> colorOverLifetime;
    // A factor on the start size by the particle's age (0 to 1); without keys, 1.
    AnimationCurve sizeOverLifetime;
    // Particles stay where they were emitted when the system moves (else they move with it).
    bool worldSpace = true;
    int32_t seed = 0;
    // Switches its object off once it has stopped playing and its last particle has died: an
    // effect that plays once and is switched on again for the next time.
    bool disableWhenDone = false;

    void Play();
    // No more emission; the live particles play out.
    void Stop();
    // Stop and no particles left.
    void Clear();
    bool isPlaying() const { return playing_; }
    // Playing or with live particles.
    bool isAlive() const { return playing_ || count_ > 0; }
    void Emit(int count);
    // Advances the system by dt seconds: emission, ageing, motion, size and colour.
    void Simulate(float dt);
    // Moves the start colour, the colours over life and the live particles to a hue (0 to 1).
    void SetHue(float hue);

    int particleCount() const { return int(count_); }
    // The most particles one system keeps; more in a scene file is an error.
    static constexpr int32_t kMostParticles = 100000;
    // The highest rateOverTime a scene may give, particles a second.
    static constexpr float kMostRate = 1000000;
    // Problems of the data as a scene gives it: (field, what is wrong).
    std::vector<std::pair<std::string, std::string>> Check() const;
    // The live particles, for a window to draw.
    const Particle* particles() const { return particles_.data(); }

    void OnEnabled() override;
    void OnDisabled() override;
    void OnUpdate() override;

  private:
    void Reserve();
    void Spawn(const Vector3& origin, const Quaternion& rotation);
    uint32_t Next();
    float Between(const Vector2& range);

    std::vector<Particle> particles_;
    size_t count_ = 0;
    double emitDebt_ = 0;  // particles owed by the rate, less than one
    float cycleTime_ = 0;
    uint32_t rng_ = 0;
    bool seeded_ = false;
    bool playing_ = false;
    bool burstDue_ = false;
};

namespace Effects {
// Recolours an effect and everything below it to a hue (0 to 1, wrapping): particle colours,
// shapes and lights keep their saturation, brightness and alpha. A negative hue changes nothing.
void SetHue(GameObject& effect, float hue);
// The hue of a colour (0 to 1), and a colour moved to another hue.
float HueOf(const Color& c);
Color WithHue(const Color& c, float hue);
}  // namespace Effects

// ---- motion -------------------------------------------------------------------------------

// Flies its object along its forward axis from where it is when enabled: free flight until a
// ray (or a sphere of `radius`) ahead of it meets a collider on `layers`, or until it has gone
// maxDistance. On a hit it stops at the hit point, switches off hideOnHit, creates the hit
// effects and tells the hit listeners. Enabling it again starts a new flight.
class EffectMotion : public Component {
  public:
    float speed = 10;
    float maxDistance = 20;
    float radius = 0;
    LayerMask layers = LayerMask::Everything();
    std::vector<Ref<GameObject>> hideOnHit;
    std::vector<Template> hitEffects;
    float hitEffectLife = 2;  // seconds before each hit effect is destroyed
    float hue = -1;           // given to the hit effects when not negative
    // Every flight starts from the local position of the first (an effect under a hand that is
    // switched on for each attack); otherwise from wherever it is when enabled.
    bool returnToStart = false;

    // Each frame of free flight, after the move (neither a hit nor the end of the distance).
    Event<> flying;
    // Once, at the hit.
    Event<const RaycastHit&> hit;

    bool isFlying() const { return started_ && !collided_ && !outOfDistance_; }
    bool collided() const { return collided_; }
    bool outOfDistance() const { return outOfDistance_; }
    float travelled() const { return travelled_; }

    void OnEnabled() override;
    void OnUpdate() override;
    void OnReleased() override;

  protected:
    // The game's hooks; the defaults tell the listeners.
    virtual void OnFreeFlight() { flying.Invoke(); }
    virtual void OnHit(const RaycastHit& h) { hit.Invoke(h); }

  private:
    Vector3 start_;
    Vector3 home_;  // the local position of the first flight
    bool hasHome_ = false;
    float travelled_ = 0;
    bool started_ = false;
    bool collided_ = false;
    bool outOfDistance_ = false;
};

// ---- force --------------------------------------------------------------------------------

// Every fixed step, pushes (force > 0) or pulls (force < 0) each rigid body with a collider
// inside its sphere, along the line from the sphere's centre to the body. With falloff the
// force fades to nothing at the edge of the sphere.
class EffectForce : public Component {
  public:
    float radius = 5;
    float force = 10;
    bool falloff = false;
    // The force changes velocities the same whatever the mass.
    bool ignoreMass = false;
    LayerMask layers = LayerMask::Everything();

    // For each collider with a rigid body inside the sphere, before its force is applied.
    Event<Collider&, Rigidbody&> inside;

    void OnFixedStep() override;
    void OnReleased() override;

  protected:
    virtual void OnBodyInside(Collider& c, Rigidbody& body) { inside.Invoke(c, body); }
};

// ---- ray ----------------------------------------------------------------------------------

// A beam from its object along its forward axis, to the first collider on `layers` within
// maxLength (or the full length). The ray is updated every `interval` seconds (0: every frame);
// at each update the beam's end moves and `impact`, if set, is put there.
class EffectRay : public Component {
  public:
    float maxLength = 20;
    float interval = 0;
    LayerMask layers = LayerMask::Everything();
    Ref<GameObject> impact;

    // At every ray update, after the beam moved.
    Event<> updated;

    // The beam as the last update left it, in world space.
    Vector3 beamStart() const { return start_; }
    Vector3 beamEnd() const { return end_; }
    bool hitSomething() const { return hasHit_; }
    const RaycastHit& lastHit() const { return hit_; }
    int updates() const { return updates_; }

    // Casts the ray now.
    void UpdateRay();

    void OnEnabled() override;
    void OnUpdate() override;
    void OnReleased() override;

  protected:
    virtual void OnRayUpdate() { updated.Invoke(); }

  private:
    Vector3 start_, end_;
    RaycastHit hit_;
    bool hasHit_ = false;
    float wait_ = 0;
    int updates_ = 0;
};

}  // namespace host
