#pragma once
// Animation: the animator's state machine with clips that pose child transforms and call
// handlers at authored times, legacy clips that play for a fixed time, and curves.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/object.h"
#include "host/registry.h"

namespace host {

enum class AnimatorParameterType : uint8_t { Bool, Int, Float, Trigger };
inline std::vector<std::string_view> EnumNames(AnimatorParameterType*) {
    return {"Bool", "Int", "Float", "Trigger"};
}

// A parameter the state machine's conditions read, with its value at the start.
struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    // The starting value (a bool is true when not 0; a trigger starts unset).
    float value = 0;
    static void Fields(RecordBuilder<AnimatorParameter>& r) {
        r.field("name", &AnimatorParameter::name)
            .field("type", &AnimatorParameter::type)
            .field("value", &AnimatorParameter::value);
    }
};

// If / IfNot test a bool or a trigger; the others compare an int or float with the threshold.
enum class AnimatorConditionMode : uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };
inline std::vector<std::string_view> EnumNames(AnimatorConditionMode*) {
    return {"If", "IfNot", "Greater", "Less", "Equals", "NotEqual"};
}

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
    static void Fields(RecordBuilder<AnimatorCondition>& r) {
        r.field("parameter", &AnimatorCondition::parameter)
            .field("mode", &AnimatorCondition::mode)
            .field("threshold", &AnimatorCondition::threshold);
    }
};

// Taken when every condition holds and, with hasExitTime, once the state has played exitTime
// (in lengths of its clip: 1 is the end of the first pass). The triggers its conditions test
// are consumed when it is taken. Over `duration` seconds the new state's pose blends in from
// the pose the transition found (0: at once).
struct AnimatorTransition {
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0;
    static void Fields(RecordBuilder<AnimatorTransition>& r) {
        r.field("to", &AnimatorTransition::to)
            .field("conditions", &AnimatorTransition::conditions)
            .field("hasExitTime", &AnimatorTransition::hasExitTime)
            .field("exitTime", &AnimatorTransition::exitTime)
            .field("duration", &AnimatorTransition::duration);
    }
};

enum class AnimationEventArg : uint8_t { None, Int, Float, Bool, String, Object };
inline std::vector<std::string_view> EnumNames(AnimationEventArg*) {
    return {"None", "Int", "Float", "Bool", "String", "Object"};
}

// At `time` seconds into its clip the animator calls the handler on every component of its
// object that has one, with the argument `arg` names (none by default).
struct AnimationEvent {
    float time = 0;
    std::string handler;
    AnimationEventArg arg = AnimationEventArg::None;
    int32_t intValue = 0;
    float floatValue = 0;
    bool boolValue = false;
    std::string stringValue;
    Ref<GameObject> objectValue;
    // The argument as a handler receives it.
    Value argument() const;
    static void Fields(RecordBuilder<AnimationEvent>& r) {
        r.field("time", &AnimationEvent::time)
            .field("handler", &AnimationEvent::handler)
            .field("arg", &AnimationEvent::arg)
            .field("int", &AnimationEvent::intValue)
            .field("float", &AnimationEvent::floatValue)
            .field("bool", &AnimationEvent::boolValue)
            .field("string", &AnimationEvent::stringValue)
            .field("object", &AnimationEvent::objectValue);
    }
};

// A vector at a time of a clip.
struct PoseKey {
    float time = 0;
    Vector3 value;
    static void Fields(RecordBuilder<PoseKey>& r) {
        r.field("time", &PoseKey::time).field("value", &PoseKey::value);
    }
};

// Keyframed local position and rotation (Euler degrees) of a descendant of the animator's
// object, found by its relative path ("" is the object itself). Between keys the position moves
// in a straight line and the rotation turns the shortest way; outside them the end keys hold.
// A track without keys of a kind leaves that part of the transform alone.
struct AnimationTrack {
    std::string path;
    std::vector<PoseKey> position;
    std::vector<PoseKey> rotation;
    static void Fields(RecordBuilder<AnimationTrack>& r) {
        r.field("path", &AnimationTrack::path)
            .field("position", &AnimationTrack::position)
            .field("rotation", &AnimationTrack::rotation);
    }
};

struct AnimatorClip {
    float length = 1;  // seconds at speed 1
    bool loop = false;
    std::vector<AnimationEvent> events;
    std::vector<AnimationTrack> tracks;
    static void Fields(RecordBuilder<AnimatorClip>& r) {
        r.field("length", &AnimatorClip::length)
            .field("loop", &AnimatorClip::loop)
            .field("events", &AnimatorClip::events)
            .field("tracks", &AnimatorClip::tracks);
    }
};

struct AnimatorState {
    std::string name;
    AnimatorClip clip;
    float speed = 1;
    std::vector<AnimatorTransition> transitions;
    static void Fields(RecordBuilder<AnimatorState>& r) {
        r.field("name", &AnimatorState::name)
            .field("clip", &AnimatorState::clip)
            .field("speed", &AnimatorState::speed)
            .field("transitions", &AnimatorState::transitions);
    }
};

// A state machine driven by named parameters. Each frame, after the game's own frame handlers,
// it plays the current state's clip (moving the tracked child transforms and calling the events
// that the clip time passes), then takes at most one transition: the any-state transitions
// first, then the current state's, each list in order. Without states it only keeps its
// parameters and the state last played.
class Animator : public Component {
  public:
    // The state entered first (scene field "defaultState"); empty: the first state.
    std::string defaultState;
    float speed = 1;
    // The largest speed factor a scene may give (the animator's and each state's).
    static constexpr float kMostSpeed = 1000;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    // Checked from every state but never to the current state itself.
    std::vector<AnimatorTransition> anyStateTransitions;

    void SetBool(std::string_view name, bool v) { bools_[std::string(name)] = v; }
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int v) { ints_[std::string(name)] = v; }
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float v) { floats_[std::string(name)] = v; }
    float GetFloat(std::string_view name) const;
    // A trigger stays set until a transition that tests it is taken, or until reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;

    // Enters a state from the start of its clip. A name that is not one of the states is only
    // kept as the current state's name.
    void Play(std::string_view state);
    // The state last played or entered, else defaultState.
    const std::string& currentState() const;
    // Seconds into the current state's clip (wrapped for a looping one) and the time played in
    // lengths of the clip, not wrapped.
    float stateTime() const;
    float normalizedTime() const { return normalized_; }

    // Problems of the state machine as data: (field path, what is wrong). Empty when sound.
    std::vector<std::pair<std::string, std::string>> Check() const;

    // Handler forms for scene bindings.
    void SetTriggerNamed(std::string name) { SetTrigger(name); }
    void PlayNamed(std::string state) { Play(state); }

    void OnCreated() override;
    void OnUpdate() override;
    void OnReleased() override { targets_.clear(); }

  private:
    const AnimatorState* Current() const;
    void Enter(int index);
    bool Holds(const AnimatorCondition& c) const;
    bool Takes(const AnimatorTransition& t) const;
    void Take(const AnimatorTransition& t);
    void FireEvents(float from, float to, bool inclusiveFrom);
    void ApplyPose(const AnimatorClip& clip, float t);
    // Key angles turned into a rotation, kept from the last time for the same angles.
    struct EulerMemo {
        Vector3 angles;
        Quaternion rotation;
        bool set = false;
    };
    static Quaternion Turned(EulerMemo& memo, const Vector3& angles);
    const AnimatorParameter* Declared(std::string_view name) const;

    std::map<std::string, bool, std::less<>> bools_;
    std::map<std::string, int, std::less<>> ints_;
    std::map<std::string, float, std::less<>> floats_;
    // Set or not, by name: a reset keeps the entry, so a trigger set at every shot allocates
    // only the first time.
    std::map<std::string, bool, std::less<>> triggers_;
    std::string state_;
    int index_ = -1;        // the current state, -1 before the first frame or outside states
    double played_ = 0;     // seconds into the current state, not wrapped
    float normalized_ = 0;  // played_ / clip length
    bool entered_ = false;  // events at time 0 are still due
    // The tracked transforms of the current state, by track.
    std::vector<Ref<GameObject>> targets_;
    // A blend into the current state: the pose it started from, by track, and its time.
    std::vector<Vector3> fromPosition_;
    std::vector<Quaternion> fromRotation_;
    // Two a track, for the keys either side of the clip time: the same two are sampled frame
    // after frame, and turning angles into a rotation costs six sines.
    std::vector<EulerMemo> eulers_;
    float blended_ = 0;
    float blendTime_ = 0;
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
    // Problems of the clips as a scene gives them: (field, what is wrong).
    std::vector<std::pair<std::string, std::string>> Check() const;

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
