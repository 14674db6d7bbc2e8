// The effects kit: particle systems, hue recolouring, and the motion, force and ray scripts.
#include "host/effects.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "host/render.h"
#include "host/services.h"
#include "host/time.h"
#include "runtime/xorshift.h"

namespace host {

// ---- particles ----------------------------------------------------------------------------

namespace {

// Particles are simulated in a fixed pool, and separate scripts move an object forward, push
// bodies away and keep a ray up to date. Play arms a particle system, Simulate moves the living
// and then adds new ones through Spawn, and the live particles stay packed at the front of the
// pool. The colour lookup here serves both the birth of a particle and its ageing, and needs its
// keys in time order. The hue helpers recolour particle systems, shapes and lights, and the motion
// script uses them on the effects it leaves at a hit. The motion and ray scripts store their cast
// results before they call their hooks.
Color ColorAt(const std::vector<ColorKey>& keys, const Color& base, float t) {
    if (keys.empty()) return base;
    // Outside the keys the end colours hold, so the search below runs only for a time strictly
    // between the first and the last.
    if (t <= keys.front().time) return keys.front().color;
    if (t >= keys.back().time) return keys.back().color;
    size_t i = 1;
    while (i < keys.size() && keys[i].time < t) ++i;
    const ColorKey& a = keys[i - 1];
    const ColorKey& b = keys[i];
    const float span = b.time - a.time;
    // With keys at 0.2 and 0.6, time 0.3 lies a quarter of the way from the first colour to the
    // second.
    return Color::Lerp(a.color, b.color, span > 0 ? (t - a.time) / span : 1.0f);
}

}  // namespace

uint32_t ParticleSystem::Next() {
    rng_ = runtime::XorShift(rng_);
    return rng_;
}

float ParticleSystem::Between(const Vector2& range) {
    // The top 24 bits fit a float exactly, so u runs from 0 to just under 1. A range of 2 to 4
    // with u at 0.25 gives 2.5.
    const float u = float(Next() >> 8) / float(1u << 24);
    return range.x + (range.y - range.x) * u;
}

// Brings the pool to the clamped maxParticles. It must run before anyone subtracts count_ from the
// pool size, since both are unsigned and a stale count would wrap. Shrinking cuts the tail: 60
// live particles in a pool cut to 40 leave 40.
void ParticleSystem::Reserve() {
    const size_t cap = size_t(std::clamp(maxParticles, 0, kMostParticles));
    if (particles_.size() != cap) {
        particles_.resize(cap);
        count_ = std::min(count_, cap);
    }
}

// Restarts the cycle and arms the burst again, but leaves live particles and the random state as
// they are.
void ParticleSystem::Play() {
    Reserve();
    playing_ = true;
    cycleTime_ = 0;
    emitDebt_ = 0;
    burstDue_ = burst > 0;
}

// Ends emission only; particles already alive go on ageing and moving in Simulate.
void ParticleSystem::Stop() {
    playing_ = false;
    burstDue_ = false;
}

void ParticleSystem::Clear() {
    Stop();
    count_ = 0;
}

void ParticleSystem::Spawn(const Vector3& origin, const Quaternion& rotation) {
    // A full pool drops the new particle rather than replacing a living one.
    if (count_ >= particles_.size()) return;
    if (!seeded_) {
        // At the first particle, so that a seed set after the system started playing counts.
        seeded_ = true;
        rng_ = seed != 0 ? uint32_t(seed) : uint32_t(Random::Range(1, 0x7fffffff));
        // Xorshift stays at 0 once there, so the state must start from something else.
        if (rng_ == 0) rng_ = 0x9e3779b9u;
    }
    Particle& p = particles_[count_++];
    // A direction inside the cone: a tilt from forward up to coneAngle, turned about forward.
    const float tilt = Between({0, coneAngle});
    const float spin = Between({0, 360});
    const Vector3 dir = Quaternion::AngleAxis(spin, Vector3::forward()) *
                        (Quaternion::AngleAxis(tilt, Vector3::right()) * Vector3::forward());
    // In local space the particle starts at the object's origin and its velocity is left
    // unrotated; in world space both take the object's pose at birth.
    p.position = worldSpace ? origin : Vector3::zero();
    p.velocity = (worldSpace ? rotation * dir : dir) * Between(startSpeed);
    p.age = 0;
    // The floor keeps the division of age by lifetime in Simulate finite.
    p.lifetime = std::max(1e-3f, Between(lifetime));
    p.startSize = Between(startSize);
    // Evaluated for age 0 now, because Simulate spawns after its ageing loop and will not size
    // this particle until the next update.
    p.size =
        sizeOverLifetime.length() > 0 ? p.startSize * sizeOverLifetime.Evaluate(0) : p.startSize;
    p.color = ColorAt(colorOverLifetime, startColor, 0);
}

// Works while the system is stopped too. With 100 slots and 90 live, asking for 25 gives 10; a
// negative count gives none.
void ParticleSystem::Emit(int n) {
    Reserve();
    const Vector3 origin = transform().position();
    const Quaternion rotation = transform().rotation();
    n = int(std::min(size_t(std::max(n, 0)), particles_.size() - count_));
    for (int i = 0; i < n; ++i) Spawn(origin, rotation);
}

void ParticleSystem::Simulate(float dt) {
    // Written as a negation so that NaN is turned away along with a zero or negative step.
    if (!(dt > 0)) return;
    if (particles_.empty() && !playing_) return;
    // maxParticles may have changed since the last update.
    Reserve();
    const Vector3 fall = Physics::gravity() * (gravityModifier * dt);
    const bool sized = sizeOverLifetime.length() > 0;
    const bool coloured = !colorOverLifetime.empty();
    // Size and colour over life, sampled once per update (fields may change at any time) into
    // tables on the stack that every particle reads between two entries.
    constexpr int kSteps = 64;
    // Left unfilled unless the matching curve or keys exist; the reads below are under the same
    // flags.
    std::array<float, kSteps + 1> sizes;
    std::array<Color, kSteps + 1> colors;
    for (int k = 0; k <= kSteps; ++k) {
        const float t = float(k) / kSteps;
        if (sized) sizes[size_t(k)] = sizeOverLifetime.Evaluate(t);
        if (coloured) colors[size_t(k)] = ColorAt(colorOverLifetime, startColor, t);
    }
    // Age and move the live ones; a dead one takes the place of the last.
    for (size_t i = 0; i < count_;) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The index stays put, because the particle moved in from the end has not been aged
            // this update. The order of particles is therefore not stable.
            p = particles_[--count_];
            continue;
        }
        // Velocity changes before position, so this step already moves with the new speed.
        p.velocity += fall;
        p.position += p.velocity * dt;
        if (sized || coloured) {
            // At 0.51 of its life a particle stands at 32.64, which is 0.64 of the way from entry
            // 32 to entry 33.
            const float x = std::min(p.age / p.lifetime, 1.0f) * kSteps;
            // At the very end of life x is 64; holding k at 63 keeps k + 1 inside the table and
            // makes f 1.
            const int k = std::min(int(x), kSteps - 1);
            const float f = x - float(k);
            if (sized) {
                const float a = sizes[size_t(k)], b = sizes[size_t(k) + 1];
                p.size = p.startSize * (a + (b - a) * f);
            }
            if (coloured) {
                const Color& a = colors[size_t(k)];
                const Color& b = colors[size_t(k) + 1];
                p.color = {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f,
                           a.a + (b.a - a.a) * f};
            }
        }
        ++i;
    }
    // A stopped system gets this far so that its remaining particles can finish.
    if (!playing_) return;
    const Vector3 origin = transform().position();
    const Quaternion rotation = transform().rotation();
    // A frame makes at most as many particles as there is room for, whatever the rate or the
    // burst asks: the rest would be dropped by Spawn anyway.
    if (burstDue_) {
        burstDue_ = false;
        const size_t n = std::min(size_t(std::max(burst, 0)), particles_.size() - count_);
        for (size_t i = 0; i < n; ++i) Spawn(origin, rotation);
    }
    // Fractions carry over between frames: a rate of 10 with steps of 0.016 adds 0.16, so the
    // seventh frame reaches 1.12, makes one particle and keeps 0.12.
    emitDebt_ += double(rateOverTime) * dt;
    if (std::isnan(emitDebt_)) emitDebt_ = 0;
    // The margin keeps a rate that adds up to a whole number from losing one to rounding.
    if (emitDebt_ >= 1 - 1e-6) {
        const double due = std::floor(emitDebt_ + 1e-6);
        // Particles that find no room are paid off as well, so a full pool builds up no backlog.
        // Infinity less infinity would be NaN, hence the reset.
        emitDebt_ = std::isinf(due) ? 0 : emitDebt_ - due;
        const double room = double(particles_.size() - count_);
        // The minimum is taken in double, because converting a value too large for size_t is
        // undefined.
        const size_t n = size_t(std::min(due, room));
        for (size_t i = 0; i < n; ++i) Spawn(origin, rotation);
    }
    cycleTime_ += dt;
    if (duration > 0 && cycleTime_ >= duration) {
        if (looping) {
            // The overshoot carries into the next cycle: 2.1 s of a 2 s duration leaves 0.1. The
            // burst armed here fires at the next update, and one long frame spanning several
            // cycles gives a single burst.
            cycleTime_ = std::fmod(cycleTime_, duration);
            burstDue_ = burst > 0;
        } else {
            playing_ = false;
        }
    }
}

void ParticleSystem::OnEnabled() {
    if (playOnAwake) Play();
}

// Clearing here means the object starts without old particles when it is enabled again.
void ParticleSystem::OnDisabled() {
    Clear();
}

void ParticleSystem::OnUpdate() {
    const bool wasAlive = isAlive();
    Simulate(Time::deltaTime());
    // Only the change from alive to not alive counts, so a system that has not played yet is not
    // switched off.
    if (disableWhenDone && wasAlive && !isAlive()) gameObject().SetActive(false);
}

// Returns pairs of field name and rule for the values that break one, and changes nothing. An
// empty list means these checks passed.
std::vector<std::pair<std::string, std::string>> ParticleSystem::Check() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (maxParticles < 0 || maxParticles > kMostParticles)
        out.emplace_back("maxParticles", "from 0 to " + std::to_string(kMostParticles));
    auto range = [&](const char* field, const Vector2& r, bool positive) {
        // Once the order holds, testing the smaller value covers both ends.
        if (r.x > r.y)
            out.emplace_back(field, "the first value is the smaller");
        else if (positive ? !(r.x > 0) : r.x < 0)
            out.emplace_back(field, positive ? "more than 0" : "not below 0");
    };
    range("lifetime", lifetime, true);
    range("startSpeed", startSpeed, false);
    range("startSize", startSize, false);
    if (rateOverTime < 0)
        out.emplace_back("rateOverTime", "not below 0");
    else if (!(rateOverTime <= kMostRate))
        out.emplace_back("rateOverTime", "at most " + std::to_string(int(kMostRate)) + " a second");
    if (burst < 0)
        out.emplace_back("burst", "not below 0");
    else if (burst > kMostParticles)
        out.emplace_back("burst", "at most " + std::to_string(kMostParticles));
    if (looping && !(duration > 0))
        out.emplace_back("duration", "a looping system lasts more than 0 s");
    // ColorAt searches forward and relies on this order; equal times are accepted.
    for (size_t i = 1; i < colorOverLifetime.size(); ++i)
        if (colorOverLifetime[i].time < colorOverLifetime[i - 1].time)
            out.emplace_back("colorOverLifetime[" + std::to_string(i) + "].time",
                             "keys in time order");
    return out;
}

// A negative hue means leave the colours alone. Live particles are recoloured too, since without
// colour keys they keep the colour they were born with.
void ParticleSystem::SetHue(float hue) {
    if (hue < 0) return;
    startColor = Effects::WithHue(startColor, hue);
    for (auto& k : colorOverLifetime) k.color = Effects::WithHue(k.color, hue);
    for (size_t i = 0; i < count_; ++i)
        particles_[i].color = Effects::WithHue(particles_[i].color, hue);
}

// ---- hue ----------------------------------------------------------------------------------

namespace Effects {

float HueOf(const Color& c) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    const float d = mx - mn;
    // Greys have no hue; returning here also avoids dividing by 0.
    if (d <= 0) return 0;
    float h;
    if (mx == c.r)
        h = std::fmod((c.g - c.b) / d, 6.0f);
    else if (mx == c.g)
        h = (c.b - c.r) / d + 2;
    else
        h = (c.r - c.g) / d + 4;
    // The sixths of the colour circle become 0 to 1. For (0, 0.5, 1) blue is largest, giving -0.5
    // + 4 = 3.5, or about 0.583.
    h /= 6;
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives about -0.083, which wraps to
    // 0.917.
    return h < 0 ? h + 1 : h;
}

// Keeps the largest and smallest channel values and the alpha, and moves only the hue. A grey has
// no chroma and comes back unchanged.
Color WithHue(const Color& c, float hue) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    const float chroma = mx - mn;
    // Wraps hue into one turn, so 1.25 and -0.75 both mean 0.25.
    hue -= std::floor(hue);
    const float h6 = hue * 6;
    const float x = chroma * (1 - std::fabs(std::fmod(h6, 2.0f) - 1));
    float r = 0, g = 0, b = 0;
    // For (1, 0.2, 0.2) at hue 0.25, chroma is 0.8, h6 is 1.5 and x is 0.4, which gives (0.6, 1,
    // 0.2). The remainder catches a hue that rounded up to a full turn.
    switch (int(h6) % 6) {
        case 0:
            r = chroma, g = x;
            break;
        case 1:
            r = x, g = chroma;
            break;
        case 2:
            g = chroma, b = x;
            break;
        case 3:
            g = x, b = chroma;
            break;
        case 4:
            r = x, b = chroma;
            break;
        default:
            r = chroma, b = x;
            break;
    }
    return {r + mn, g + mn, b + mn, c.a};
}

void SetHue(GameObject& effect, float hue) {
    if (hue < 0) return;
    // Particle systems go through their own method because their colour keys and live particles
    // must change as well.
    for (const auto& ps : effect.GetComponentsInChildren<ParticleSystem>(true)) ps->SetHue(hue);
    for (const auto& s : effect.GetComponentsInChildren<ShapeRenderer>(true))
        s->color = WithHue(s->color, hue);
    for (const auto& l : effect.GetComponentsInChildren<Light>(true))
        l->color = WithHue(l->color, hue);
}

}  // namespace Effects

// ---- motion -------------------------------------------------------------------------------

void EffectMotion::OnEnabled() {
    // The home is the local position at the first enable. Later enables go back to it if
    // returnToStart is set, so one object can be fired repeatedly.
    if (!hasHome_) {
        home_ = transform().localPosition();
        hasHome_ = true;
    } else if (returnToStart) {
        transform().setLocalPosition(home_);
    }
    // Read after the move home, so the flight is measured from where it really begins.
    start_ = transform().position();
    travelled_ = 0;
    started_ = true;
    collided_ = false;
    outOfDistance_ = false;
    for (const auto& g : hideOnHit)
        if (g.alive()) g->SetActive(true);
}

void EffectMotion::OnUpdate() {
    if (!isFlying()) return;
    const float dt = Time::deltaTime();
    float step = speed * dt;
    if (!(step > 0)) return;
    const float left = maxDistance - travelled_;
    const bool last = step >= left;
    // The final step is cut short: at 9.8 of 10 a step of 0.5 becomes 0.2.
    if (last) step = std::max(0.0f, left);
    Transform& t = transform();
    const Vector3 from = t.position();
    const Vector3 dir = t.forward();
    RaycastHit h;
    // The cast covers the whole step, so a fast object does not skip over a thin collider between
    // two frames.
    const bool met = radius > 0 ? Physics::SphereCast(from, radius, dir, h, step, layers)
                                : Physics::Raycast(from, dir, h, step, layers);
    if (met) {
        collided_ = true;
        // A sphere stops with its centre at the cast distance; the contact point lies on the
        // surface it touched.
        t.setPosition(radius > 0 ? from + dir * h.distance : h.point);
        travelled_ += h.distance;
        for (const auto& g : hideOnHit)
            if (g.alive()) g->SetActive(false);
        for (const Template& fx : hitEffects) {
            if (!fx) continue;
            const Quaternion facing = h.normal.sqrMagnitude() > 0
                                          ? Quaternion::LookRotation(h.normal)
                                          : Quaternion::identity();
            Ref<GameObject> made = GameObject::Instantiate(fx, h.point, facing);
            if (!made) continue;
            Effects::SetHue(*made, hue);
            GameObject::Destroy(made, hitEffectLife);
        }
        // Called after position, distance and effects are settled, so the hook sees the finished
        // state.
        OnHit(h);
        return;
    }
    t.setPosition(from + dir * step);
    travelled_ += step;
    // Checked after the cast, so a hit on the final step counts as a collision and not as running
    // out of distance.
    if (last) {
        outOfDistance_ = true;
        return;
    }
    OnFreeFlight();
}

void EffectMotion::OnReleased() {
    flying.RemoveAllListeners();
    hit.RemoveAllListeners();
}

// ---- force --------------------------------------------------------------------------------

void EffectForce::OnFixedStep() {
    if (!(radius > 0)) return;
    const Vector3 centre = transform().position();
    for (const Ref<Collider>& c : Physics::OverlapSphere(centre, radius, layers, false)) {
        // The hook called for an earlier body may have destroyed this collider.
        if (!c.alive()) continue;
        Ref<Rigidbody> body = c->attachedRigidbody();
        if (!body.alive()) continue;
        OnBodyInside(*c, *body);
        // The hook may also have destroyed or disabled this component, so the loop stops before
        // using it again.
        if (destroyed() || !isActiveAndEnabled()) return;
        if (!body.alive() || body->isKinematic) continue;
        const Vector3 away = body->position() - centre;
        const float d = away.magnitude();
        if (d <= 1e-6f) continue;
        float amount = force;
        // With radius 4, a body at distance 1 gets 0.75 of the force. A collider can reach inside
        // while its body's position is beyond the radius, and the clamp then gives 0 rather than a
        // pull.
        if (falloff) amount *= std::max(0.0f, 1 - d / radius);
        // Dividing by d makes away a unit direction. A negative force pulls inwards.
        body->AddForce(away * (amount / d),
                       ignoreMass ? ForceMode::Acceleration : ForceMode::Force);
    }
}

void EffectForce::OnReleased() {
    inside.RemoveAllListeners();
}

// ---- ray ----------------------------------------------------------------------------------

void EffectRay::UpdateRay() {
    Transform& t = transform();
    start_ = t.position();
    const Vector3 dir = t.forward();
    hasHit_ = Physics::Raycast(start_, dir, hit_, maxLength, layers);
    // A miss clears the old hit so that nothing from an earlier cast remains.
    if (!hasHit_) hit_ = RaycastHit();
    end_ = hasHit_ ? hit_.point : start_ + dir * maxLength;
    // On a miss the impact object moves to the far end of the ray.
    if (impact.alive()) impact->transform().setPosition(end_);
    ++updates_;
    OnRayUpdate();
}

// Casts at once, so the first result does not wait for the interval.
void EffectRay::OnEnabled() {
    wait_ = 0;
    UpdateRay();
}

void EffectRay::OnUpdate() {
    wait_ += Time::deltaTime();
    // The small margin stops rounding from delaying a due cast by a frame.
    if (interval > 0 && wait_ + 1e-6f < interval) return;
    if (interval > 0) {
        // With interval 0.1 and frames of 0.04, the third frame reaches 0.12, casts and keeps
        // 0.02. The clamp covers a cast let through by the margin.
        wait_ = std::max(0.0f, wait_ - interval);
        // A long frame makes one cast, not several: 0.35 leaves 0.25, then 0.05.
        if (wait_ >= interval) wait_ = std::fmod(wait_, interval);
    } else {
        wait_ = 0;
    }
    UpdateRay();
}

void EffectRay::OnReleased() {
    updated.RemoveAllListeners();
    impact = nullptr;
}

}  // namespace host

VYK_REGISTER_AS(ParticleSystem, host::ParticleSystem, "ParticleSystem") {
    using P = host::ParticleSystem;
    type.field("playOnAwake", &P::playOnAwake)
        .field("looping", &P::looping)
        .field("duration", &P::duration)
        .field("rateOverTime", &P::rateOverTime)
        .field("burst", &P::burst)
        .field("maxParticles", &P::maxParticles)
        .field("lifetime", &P::lifetime)
        .field("startSpeed", &P::startSpeed)
        .field("startSize", &P::startSize)
        .field("coneAngle", &P::coneAngle)
        .field("gravityModifier", &P::gravityModifier)
        .field("startColor", &P::startColor)
        .field("colorOverLifetime", &P::colorOverLifetime)
        .field("sizeOverLifetime", &P::sizeOverLifetime)
        .field("worldSpace", &P::worldSpace)
        .field("seed", &P::seed)
        .field("disableWhenDone", &P::disableWhenDone)
        .check(&P::Check)
        .handler("Play", &P::Play)
        .handler("Stop", &P::Stop)
        .handler("Clear", &P::Clear)
        .handler("Emit", &P::Emit);
}
VYK_REGISTER_AS(EffectMotion, host::EffectMotion, "EffectMotion") {
    using M = host::EffectMotion;
    type.field("speed", &M::speed)
        .field("maxDistance", &M::maxDistance)
        .field("radius", &M::radius)
        .field("layers", &M::layers)
        .field("hideOnHit", &M::hideOnHit)
        .field("hitEffects", &M::hitEffects)
        .field("hitEffectLife", &M::hitEffectLife)
        .field("hue", &M::hue)
        .field("returnToStart", &M::returnToStart);
}
VYK_REGISTER_AS(EffectForce, host::EffectForce, "EffectForce") {
    using F = host::EffectForce;
    type.field("radius", &F::radius)
        .field("force", &F::force)
        .field("falloff", &F::falloff)
        .field("ignoreMass", &F::ignoreMass)
        .field("layers", &F::layers);
}
// UpdateRay is also a handler; calling it that way casts at once and leaves the interval timer
// running.
VYK_REGISTER_AS(EffectRay, host::EffectRay, "EffectRay") {
    using R = host::EffectRay;
    type.field("maxLength", &R::maxLength)
        .field("interval", &R::interval)
        .field("layers", &R::layers)
        .field("impact", &R::impact)
        .handler("UpdateRay", &R::UpdateRay);
}
