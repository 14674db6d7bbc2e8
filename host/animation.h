#pragma once
// Animation state. Headless nothing moves: the state machine keeps its parameters and current
// state, legacy clips play for a fixed time, and curves evaluate as they would.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/object.h"
#include "host/registry.h"

namespace host {

// A state machine driven by named parameters.
class Animator : public Component {
  public:
    // The state entered first (scene field "defaultState").
    std::string defaultState;
    float speed = 1;

    void SetBool(std::string_view name, bool v) { bools_[std::string(name)] = v; }
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int v) { ints_[std::string(name)] = v; }
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float v) { floats_[std::string(name)] = v; }
    float GetFloat(std::string_view name) const;
    // A trigger stays set until reset (headless nothing consumes it).
    void SetTrigger(std::string_view name) { triggers_.insert(std::string(name)); }
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;

    void Play(std::string_view state) { state_ = std::string(state); }
    // The state last played, else defaultState.
    const std::string& currentState() const { return state_.empty() ? defaultState : state_; }

    // Handler forms for scene bindings.
    void SetTriggerNamed(std::string name) { SetTrigger(name); }
    void PlayNamed(std::string state) { Play(state); }

  private:
    std::map<std::string, bool, std::less<>> bools_;
    std::map<std::string, int, std::less<>> ints_;
    std::map<std::string, float, std::less<>> floats_;
    std::set<std::string, std::less<>> triggers_;
    std::string state_;
};

// Named clips that play one at a time, each for clipLength seconds of game time.
class Animation : public Component {
  public:
    std::vector<std::string> clips;
    float clipLength = 1;
    // Plays the first clip when the component is enabled for the first time.
    bool playAutomatically = false;

    // Plays the first clip; false without clips or while disabled or inactive.
    bool Play();
    // Plays a clip of the list from its start; false for an unknown one, or while disabled or
    // inactive.
    bool Play(std::string_view name);
    void Stop();
    bool isPlaying() const;
    bool IsPlaying(std::string_view name) const;
    // The clip playing or last played.
    const std::string& currentClip() const { return current_; }

    void PlayNamed(std::string name) { Play(name); }
    void OnEnabled() override;
    void OnDisabled() override;

  private:
    std::string current_;
    double until_ = -1;
    bool awoken_ = false;
};

struct Keyframe {
    float time = 0;
    float value = 0;
    // Slopes into and out of the key. Without one, the slope of the straight line to the
    // neighbouring key is used (both absent: linear). An infinite slope holds the value of the
    // earlier key until the later one (a step).
    std::optional<float> inTangent;
    std::optional<float> outTangent;
};

// A curve through keys, Hermite between them, clamped to the end values outside.
class AnimationCurve {
  public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float v);
    // Flat at both ends.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    // 0 for a curve without keys.
    float Evaluate(float t) const;
    // Inserts a key in time order (replacing one at the same time); returns its index.
    int AddKey(float time, float value);
    int AddKey(const Keyframe& k);
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }

  private:
    std::vector<Keyframe> keys_;  // in time order
};

template <>
struct FieldTraits<AnimationCurve> {
    static const FieldType& type() {
        static const FieldType t = detail::Simple(FieldKind::Curve, "AnimationCurve");
        return t;
    }
};

}  // namespace host
