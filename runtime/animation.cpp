// Headless animation: parameters and states are kept, legacy clips time out in game time, and
// curves evaluate.
#include "host/animation.h"

#include <algorithm>
#include <cmath>

#include "runtime/world.h"

namespace host {

// ---- animator -----------------------------------------------------------------------------

bool Animator::GetBool(std::string_view name) const {
    // A name that was never set reads as false, as the two getters below give 0. The lookup uses
    // find, so asking for a parameter never creates it.
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}
int Animator::GetInteger(std::string_view name) const {
    auto it = ints_.find(name);
    return it != ints_.end() ? it->second : 0;
}
float Animator::GetFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it != floats_.end() ? it->second : 0.0f;
}
void Animator::ResetTrigger(std::string_view name) {
    // Erasing by the iterator found needs no second lookup, and a trigger that is not set is left
    // as it is.
    if (auto it = triggers_.find(name); it != triggers_.end()) triggers_.erase(it);
}
bool Animator::IsTriggerSet(std::string_view name) const {
    return triggers_.find(name) != triggers_.end();
}

// ---- legacy clips -------------------------------------------------------------------------

bool Animation::Play() {
    // The empty check has to come first: front() on an empty vector is undefined.
    return !clips.empty() && Play(clips.front());
}

bool Animation::Play(std::string_view name) {
    // Both refusals return before anything is written, so a failed call leaves the clip that was
    // playing and its deadline untouched.
    if (!isActiveAndEnabled()) return false;
    if (std::find(clips.begin(), clips.end(), name) == clips.end()) return false;
    current_ = std::string(name);
    // Every clip lasts clipLength, whichever name was asked for. Started at game time 10 with a
    // clipLength of 2, it plays until 12; playing it again moves the deadline.
    until_ = runtime::World::Current().gameTime() + clipLength;
    return true;
}

void Animation::Stop() {
    // A deadline of -1 is already past, so isPlaying turns false at once. The name stays in
    // current_.
    until_ = -1;
}

bool Animation::isPlaying() const {
    // The margin keeps a clip that ends exactly on a frame from lasting into it by rounding.
    return isActiveAndEnabled() && !current_.empty() &&
           runtime::World::Current().gameTime() + 1e-6 < until_;
}

bool Animation::IsPlaying(std::string_view name) const {
    return current_ == name && isPlaying();
}

void Animation::OnEnabled() {
    // Automatic play happens on the first enabling only. OnDisabled stops the clip, and a later
    // enabling does not start it again.
    if (awoken_) return;
    awoken_ = true;
    if (playAutomatically) Play();
}

void Animation::OnDisabled() {
    Stop();
}

// ---- curves -------------------------------------------------------------------------------

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // AddKey and Evaluate search by halving, so the keys must stay sorted by time. The stable sort
    // keeps keys of equal time in the order given.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0}, {t1, v1}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
    return AnimationCurve({{t0, v, 0.0f, 0.0f}, {t1, v, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    // Flat tangents at both ends give a slow start and a slow stop. From (0, 0) to (1, 1), a
    // quarter of the way in reads 0.15625, not 0.25.
    return AnimationCurve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

int AnimationCurve::AddKey(float time, float value) {
    return AddKey(Keyframe{time, value});
}

int AnimationCurve::AddKey(const Keyframe& k) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), k.time,
                               [](const Keyframe& a, float t) { return a.time < t; });
    // A key at exactly this time is replaced, so adding never makes a duplicate. An insertion
    // shifts the index of every later key, so indices returned earlier may no longer fit.
    if (it != keys_.end() && it->time == k.time) {
        *it = k;
    } else {
        it = keys_.insert(it, k);
    }
    return static_cast<int>(it - keys_.begin());
}

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0;
    // Outside the keys the end values hold. These two returns also leave t strictly between the
    // first and last key, so the search below finds a key that has another before it.
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // The first key after t; the one before it starts the segment.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                                 [](float v, const Keyframe& k) { return v < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    const float secant = (b.value - a.value) / dt;
    // A missing tangent takes the slope of the straight line between the two keys; with both
    // missing the cubic is that line.
    const float m0 = a.outTangent.value_or(secant);
    const float m1 = b.inTangent.value_or(secant);
    // An infinite tangent makes a step: the segment holds a's value until b's time is reached.
    if (!std::isfinite(m0) || !std::isfinite(m1)) return a.value;
    // Cubic Hermite weights over s from 0 to 1. Tangents are slopes per unit of time, hence the
    // factor dt below. For keys (0, 0) and (2, 4) without tangents, t = 0.5 gives s = 0.25 and the
    // result 1.
    const float s = (t - a.time) / dt, s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * dt * m0 + h01 * b.value + h11 * dt * m1;
}

}  // namespace host

VYK_REGISTER_AS(Animator, host::Animator, "Animator") {
    type.field("defaultState", &host::Animator::defaultState)
        .field("speed", &host::Animator::speed)
        .handler("SetTrigger", &host::Animator::SetTriggerNamed)
        .handler("Play", &host::Animator::PlayNamed);
}
VYK_REGISTER_AS(Animation, host::Animation, "Animation") {
    // The handler goes to PlayNamed because Play is overloaded, and its bare address would not say
    // which one is meant.
    type.field("clips", &host::Animation::clips)
        .field("clipLength", &host::Animation::clipLength)
        .field("playAutomatically", &host::Animation::playAutomatically)
        .handler("Play", &host::Animation::PlayNamed);
}
