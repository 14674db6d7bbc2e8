// Animation: the animator's state machine (clips, transitions, events, poses of child
// transforms), legacy clips that time out in game time, and curves.
#include "host/animation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/time.h"
#include "runtime/world.h"

namespace host {

// ---- animator -----------------------------------------------------------------------------

namespace {

// The object at a path below the animator's ("" or "." is the object itself).
GameObject* TrackTarget(GameObject& root, const std::string& path) {
    if (path.empty() || path == ".") return &root;
    // A path that leads nowhere gives null instead of an error. Enter stores that null, ApplyPose
    // then leaves the track alone, and Check is what reports the path.
    Transform* t = root.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

// The keys must not be empty and must be in time order: front() and back() are read at once, and
// the search relies on rising times. ApplyPose tests for empty lists before calling, and Check
// reports unsorted ones. Outside the range of the keys the nearest end key holds.
template <class Key, class Lerp>
auto Sample(const std::vector<Key>& keys, float t, Lerp lerp) {
    // The end key goes through lerp as well, so that the result has lerp's type: rotation keys are
    // stored as angles, but the caller wants a quaternion.
    if (t <= keys.front().time) return lerp(keys.front().value, keys.front().value, 0.0f);
    if (t >= keys.back().time) return lerp(keys.back().value, keys.back().value, 0.0f);
    // Since t lies after the first key and before the last, the loop stops on a key with keys[i -
    // 1].time < t <= keys[i].time. With keys at 0, 1 and 3 and t = 2 it stops at i = 2, the span
    // is 2 and the weight is (2 - 1) / 2 = 0.5.
    size_t i = 1;
    while (i < keys.size() && keys[i].time < t) ++i;
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    const float span = b.time - a.time;
    return lerp(a.value, b.value, span > 0 ? (t - a.time) / span : 1.0f);
}

// Equal times count as sorted, so two keys at one time can make a value jump. An empty list and a
// single key pass too.
bool IsSorted(const std::vector<PoseKey>& keys) {
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i].time < keys[i - 1].time) return false;
    return true;
}

// A handler of that name on a component of the object that takes the argument (a handler without
// argument takes any, a float handler takes an integer), as messages find them.
bool HasHandler(const GameObject& go, const std::string& name, ArgKind given) {
    // The kinds accepted here are those of the fits test in FireEvents. Change both together, or
    // Check will accept events that find no handler when they fire, or reject events that would.
    for (const auto& c : go.components()) {
        const TypeInfo* t = c->typeInfo();
        if (!t) continue;
        for (const HandlerInfo& h : t->handlers)
            if (h.name == name && (h.arg == ArgKind::None || h.arg == given ||
                                   (h.arg == ArgKind::Float && given == ArgKind::Int)))
                return true;
    }
    return false;
}

// Check needs the kind without building a Value, while FireEvents takes it from the Value that
// argument() returns. A new event argument type has to be added in both switches.
ArgKind KindOf(AnimationEventArg a) {
    switch (a) {
        case AnimationEventArg::None:
            return ArgKind::None;
        case AnimationEventArg::Int:
            return ArgKind::Int;
        case AnimationEventArg::Float:
            return ArgKind::Float;
        case AnimationEventArg::Bool:
            return ArgKind::Bool;
        case AnimationEventArg::String:
            return ArgKind::String;
        case AnimationEventArg::Object:
            return ArgKind::Object;
    }
    return ArgKind::None;
}

}  // namespace

// The arg field selects which one of the value fields counts; whatever the others hold is ignored.
Value AnimationEvent::argument() const {
    switch (arg) {
        case AnimationEventArg::None:
            return Value();
        case AnimationEventArg::Int:
            return Value(intValue);
        case AnimationEventArg::Float:
            return Value(floatValue);
        case AnimationEventArg::Bool:
            return Value(boolValue);
        case AnimationEventArg::String:
            return Value(stringValue);
        case AnimationEventArg::Object:
            return Value(objectValue);
    }
    return Value();
}

bool Animator::GetBool(std::string_view name) const {
    // A name that was never set reads as false, and the lookup adds no entry. The integer and
    // float getters below do the same with 0.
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
void Animator::SetTrigger(std::string_view name) {
    // Looking up first means that the key string is built just the first time a name is set. The
    // trigger then stays set across frames until a transition uses it up or ResetTrigger clears
    // it.
    if (auto it = triggers_.find(name); it != triggers_.end())
        it->second = true;
    else
        triggers_.emplace(std::string(name), true);
}

void Animator::ResetTrigger(std::string_view name) {
    // The entry stays in the map as false, so setting the trigger again needs no new key. A name
    // that was never set is not added.
    if (auto it = triggers_.find(name); it != triggers_.end()) it->second = false;
}
bool Animator::IsTriggerSet(std::string_view name) const {
    const auto it = triggers_.find(name);
    return it != triggers_.end() && it->second;
}

// Before a state is entered this already tells where the animator will start: defaultState, or the
// first state when no default is named. After Play of an unknown name it returns that name. The
// result refers to a member, so it can change or dangle once the states do.
const std::string& Animator::currentState() const {
    if (!state_.empty()) return state_;
    if (defaultState.empty() && !states.empty()) return states.front().name;
    return defaultState;
}

// The position inside the clip in seconds, made from played_, which itself runs on past the end.
// With a length of 2 and played_ at 5, a looping clip gives 1 and any other gives 2.
float Animator::stateTime() const {
    const AnimatorState* s = Current();
    if (!s) return float(played_);
    const float len = s->clip.length;
    // Written as a negation so that a NaN length ends here too, before it reaches fmod.
    if (!(len > 0)) return 0;
    if (!s->clip.loop) return std::min(float(played_), len);
    return float(std::fmod(played_, double(len)));
}

// The states can be changed from outside while index_ stays, so the index is tested against the
// present size each time.
const AnimatorState* Animator::Current() const {
    return index_ >= 0 && size_t(index_) < states.size() ? &states[size_t(index_)] : nullptr;
}

// Null means undeclared, which is no error at run time: Holds and Take then go by what game code
// has set under that name.
const AnimatorParameter* Animator::Declared(std::string_view name) const {
    for (const auto& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

void Animator::OnCreated() {
    // Declared parameters start at their values, unless game code set them already.
    for (const auto& p : parameters) {
        switch (p.type) {
            case AnimatorParameterType::Bool:
                bools_.try_emplace(p.name, p.value != 0);
                break;
            case AnimatorParameterType::Int:
                // Parameter values are stored as floats, so an integer one is rounded to the
                // nearest: 2.4 starts as 2 and 2.5 as 3.
                ints_.try_emplace(p.name, int(std::lround(p.value)));
                break;
            case AnimatorParameterType::Float:
                floats_.try_emplace(p.name, p.value);
                break;
            // Triggers start unset whatever their value says. A missing entry already reads as
            // unset, so none is made.
            case AnimatorParameterType::Trigger:
                break;
        }
    }
}

// Enters the state at once, without a blend and without testing conditions. Playing the current
// state again restarts it from time 0.
void Animator::Play(std::string_view state) {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) {
            Enter(int(i));
            return;
        }
    // No state has that name: keep the name but no index. OnUpdate then does nothing until a state
    // of that name exists, while an empty name makes it start from the default.
    index_ = -1;
    state_ = std::string(state);
    played_ = 0;
    normalized_ = 0;
    blendTime_ = 0;
    targets_.clear();
}

// The index must be valid. Track targets are looked up once here and not every frame, so a child
// that is added or renamed later is found at the next entry.
void Animator::Enter(int index) {
    index_ = index;
    const AnimatorState& s = states[size_t(index)];
    state_ = s.name;
    played_ = 0;
    normalized_ = 0;
    // Makes the next update include the start of its time range; otherwise an event at time 0
    // would be missed.
    entered_ = true;
    blended_ = 0;
    // Ends a blend that is still running. Take therefore sets its own blend time after calling
    // Enter, not before.
    blendTime_ = 0;
    targets_.clear();
    targets_.reserve(s.clip.tracks.size());
    // A track without a target still gets a null entry, because ApplyPose pairs targets_[i] with
    // tracks[i] by index.
    for (const auto& track : s.clip.tracks)
        targets_.emplace_back(TrackTarget(gameObject(), track.path));
}

bool Animator::Holds(const AnimatorCondition& c) const {
    const AnimatorParameter* p = Declared(c.parameter);
    using M = AnimatorConditionMode;
    // If and IfNot read flags and the other modes read numbers. A declared trigger is looked up
    // among the triggers and any other declared parameter among the bools; an undeclared name
    // counts as on when either has it on.
    if (c.mode == M::If || c.mode == M::IfNot) {
        bool on = false;
        if (p && p->type == AnimatorParameterType::Trigger)
            on = IsTriggerSet(c.parameter);
        else if (p)
            on = GetBool(c.parameter);
        else
            on = GetBool(c.parameter) || IsTriggerSet(c.parameter);
        return c.mode == M::If ? on : !on;
    }
    // Without a declaration an integer set by the game counts as one, else the float.
    const bool isInt =
        p ? p->type == AnimatorParameterType::Int : ints_.find(c.parameter) != ints_.end();
    // Greater and Less compare as floats even for an integer, so the threshold is not rounded: 3
    // is greater than 2.6.
    const float v = isInt ? float(GetInteger(c.parameter)) : GetFloat(c.parameter);
    switch (c.mode) {
        case M::Greater:
            return v > c.threshold;
        case M::Less:
            return v < c.threshold;
        case M::Equals:
            // Equality on an integer does round the threshold, so 2.6 matches 3. A float has to
            // match its threshold exactly.
            return isInt ? GetInteger(c.parameter) == int(std::lround(c.threshold))
                         : v == c.threshold;
        case M::NotEqual:
            return isInt ? GetInteger(c.parameter) != int(std::lround(c.threshold))
                         : v != c.threshold;
        default:
            return false;
    }
}

// All conditions must hold together; alternatives need separate transitions. With neither a
// condition nor an exit time a transition is never taken, as it would otherwise fire on the first
// update.
bool Animator::Takes(const AnimatorTransition& t) const {
    if (t.conditions.empty() && !t.hasExitTime) return false;
    // normalized_ counts whole passes and does not wrap. An exit time of 0.75 is met from there
    // on, in later loops too, and one of 2 waits for two full passes. The small margin lets a sum
    // of frame times that ends just under the exit time count as reaching it.
    if (t.hasExitTime && normalized_ + 1e-5f < t.exitTime) return false;
    for (const auto& c : t.conditions)
        if (!Holds(c)) return false;
    return true;
}

// Call this only after Takes has agreed, since it tests nothing again.
void Animator::Take(const AnimatorTransition& t) {
    // Triggers that helped to decide are used up, so that one SetTrigger causes one transition. An
    // undeclared name may be a trigger and is reset as well, which does nothing if it is not.
    // IfNot needs no reset because the trigger was not set.
    for (const auto& c : t.conditions) {
        const AnimatorParameter* p = Declared(c.parameter);
        if ((!p || p->type == AnimatorParameterType::Trigger) &&
            c.mode == AnimatorConditionMode::If)
            ResetTrigger(c.parameter);
    }
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == t.to) {
            Enter(int(i));
            // The transforms still show the old state's pose here, as the new clip is first
            // applied in the next update. That pose is what the blend starts from. It is read
            // after Enter because targets_ now lists the objects that the new clip moves. A
            // duration of 0 skips this and the pose jumps.
            if (t.duration > 0) {
                blendTime_ = t.duration;
                fromPosition_.resize(targets_.size());
                fromRotation_.resize(targets_.size());
                for (size_t k = 0; k < targets_.size(); ++k) {
                    if (!targets_[k]) continue;
                    fromPosition_[k] = targets_[k]->transform().localPosition();
                    fromRotation_[k] = targets_[k]->transform().localRotation();
                }
            }
            return;
        }
}

// Fires the events in the range after from up to and including to. Leaving out the start keeps an
// event at 1.0 from firing twice when one frame covers 0.9 to 1.0 and the next 1.0 to 1.1. Events
// that fall due together run in list order, not in time order.
void Animator::FireEvents(float from, float to, bool inclusiveFrom) {
    const int state = index_;
    const double played = played_;
    runtime::World* w = runtime::World::CurrentOrNull();
    // By index, fetched again after every call: a handler may change the machine.
    for (size_t i = 0;; ++i) {
        // Comparing played_ as well as the index notices a handler that plays the same state
        // again: the index is unchanged, but the time is back at 0 and the range no longer
        // applies.
        if (index_ != state || played_ != played || destroyed()) return;
        const auto& events = states[size_t(state)].clip.events;
        if (i >= events.size()) return;
        const AnimationEvent& e = events[i];
        const bool due =
            inclusiveFrom ? (e.time >= from && e.time <= to) : (e.time > from && e.time <= to);
        if (!due) continue;
        // The argument is built before the first handler runs, because e refers into a list that a
        // handler may change.
        const Value arg = e.argument();
        const ArgKind given = arg.kind();
        // Every component with the handler, each under its own guard, as a message reaches them:
        // one that throws is logged and the others still run. Nothing is copied, so a steady
        // walk cycle's events allocate nothing.
        const auto& comps = gameObject().components();
        for (size_t k = 0; k < comps.size(); ++k) {
            const Ref<Component> c = comps[k];
            const TypeInfo* t = c->typeInfo();
            if (!t || c->destroyed()) continue;
            // An earlier component's handler may have switched states or shortened the event list,
            // so this is tested again before the name is read.
            if (index_ != state || i >= states[size_t(state)].clip.events.size()) return;
            const std::string& name = states[size_t(state)].clip.events[i].handler;
            const HandlerInfo* h = nullptr;
            for (const HandlerInfo& cand : t->handlers) {
                if (cand.name != name) continue;
                const bool fits = cand.arg == ArgKind::None || cand.arg == given ||
                                  (cand.arg == ArgKind::Float && given == ArgKind::Int);
                // A handler that takes the argument beats one without, whichever is listed first.
                // For an integer event with both a plain and a float handler, the float one is
                // called. Among several that take it, the first stays chosen.
                if (fits && (!h || (h->arg == ArgKind::None && cand.arg != ArgKind::None)))
                    h = &cand;
            }
            if (!h) continue;
            // Without a current world there is no guard, and an exception from the handler reaches
            // the caller.
            if (w)
                w->Guard(c.get(), h->name.c_str(), [&] { h->call(*c, arg); });
            else
                h->call(*c, arg);
        }
    }
}

// Spares the conversion from angles while a clip stays between the same two keys, which tends to
// last many frames. Comparing bits also lets a NaN match itself and keeps 0 apart from -0.
Quaternion Animator::Turned(EulerMemo& memo, const Vector3& angles) {
    // The same bits give the same rotation: a kept one is exactly what Euler would give.
    if (!memo.set || std::memcmp(&memo.angles, &angles, sizeof angles) != 0) {
        memo.angles = angles;
        memo.rotation = Quaternion::Euler(angles);
        memo.set = true;
    }
    return memo.rotation;
}

// Writes the pose at clip time t to the targets found by Enter. A track changes just what it has
// keys for, so an object with rotation keys alone keeps its position.
void Animator::ApplyPose(const AnimatorClip& clip, float t) {
    const bool blending = blendTime_ > 0 && fromPosition_.size() >= targets_.size();
    // The share of the new clip in the mix: 0.1 s into a blend of 0.25 s it is 0.4. The minimum
    // keeps a long frame from going beyond the new pose.
    const float w = blending ? std::min(1.0f, blended_ / blendTime_) : 1.0f;
    for (size_t i = 0; i < clip.tracks.size() && i < targets_.size(); ++i) {
        // The object may have been destroyed since the state was entered.
        if (!targets_[i].alive()) continue;
        Transform& tr = targets_[i]->transform();
        const AnimationTrack& track = clip.tracks[i];
        if (!track.position.empty()) {
            Vector3 p = Sample(track.position, t, [](Vector3 a, Vector3 b, float s) {
                return Vector3::LerpUnclamped(a, b, s);
            });
            // The blend leads from the fixed pose saved in Take to the new clip's moving pose, so
            // the clip already plays while it fades in.
            if (blending) p = Vector3::Lerp(fromPosition_[i], p, w);
            tr.setLocalPosition(p);
        }
        if (!track.rotation.empty()) {
            // Each track has two memos, for the key before and the key after t, at 2 * i and 2 * i
            // + 1. The resize must come before the pointer is taken, since it can move the
            // elements. Memos left from another state do no harm: Turned compares the angles
            // before using them.
            if (eulers_.size() < 2 * targets_.size()) eulers_.resize(2 * targets_.size());
            EulerMemo* memo = &eulers_[2 * i];
            // The keys hold Euler angles, but the mix is made between rotations, which takes the
            // turn from one key to the next directly instead of axis by axis.
            Quaternion r = Sample(track.rotation, t, [memo](Vector3 a, Vector3 b, float s) {
                return Quaternion::Slerp(Turned(memo[0], a), Turned(memo[1], b), s);
            });
            if (blending) r = Quaternion::Slerp(fromRotation_[i], r, w);
            tr.setLocalRotation(r);
        }
    }
    // With the blend over, later updates write the clip's pose alone.
    if (blending && w >= 1) blendTime_ = 0;
}

// The order within a frame is time, events, pose, then transitions, with at most one transition
// taken. A state entered at the end of an update gets its first pose in the next one.
void Animator::OnUpdate() {
    if (states.empty()) return;
    // Game code took states away under the current one: start again from the default.
    if (index_ >= 0 && size_t(index_) >= states.size()) {
        index_ = -1;
        // If the old name stayed, the check below would wait for the state that is gone instead of
        // starting the default.
        state_.clear();
    }
    if (index_ < 0) {
        // The first frame, or after Play of a name that is not a state: the default state.
        int start = 0;
        for (size_t i = 0; i < states.size(); ++i)
            if (states[i].name == currentState()) start = int(i);
        // No state matched a name given to Play: start is still 0 and its name differs, so the
        // animator waits. With state_ empty the check is skipped, and a default that matches no
        // state falls back to the first.
        if (!state_.empty() && states[size_t(start)].name != state_) return;
        Enter(start);
    }
    // Copied because the handlers called below may change the states, while the rest of the loop
    // over passes still needs the old length.
    const float len = states[size_t(index_)].clip.length;
    const bool loop = states[size_t(index_)].clip.loop;
    // Without a usable length no time passes, so there are no events, no pose and no transitions
    // either.
    if (!(len > 0)) return;
    const double before = played_;
    const bool first = entered_;
    entered_ = false;
    played_ += double(Time::deltaTime()) * double(speed) * double(states[size_t(index_)].speed);
    // The blend ignores the state's own speed and the sign of the animator's, so it still finishes
    // when the animator runs backwards. At speed 0 it stands still.
    if (blendTime_ > 0) blended_ += Time::deltaTime() * std::fabs(speed);
    if (played_ < 0) played_ = 0;
    // Not limited to 1: a clip of 2 s that has played for 3 s gives 1.5, which is what exit times
    // are compared with.
    normalized_ = float(played_ / len);
    // Events that the clip time passed this frame; a looping clip fires each pass it completes
    // (at most a few per frame, for a clip far shorter than the frame).
    const int state = index_;
    if (!loop) {
        // Both ends are capped at the length. Once the clip is over the range becomes empty, so an
        // event at the very end does not repeat every frame.
        FireEvents(float(std::min(before, double(len))), float(std::min(played_, double(len))),
                   first);
    } else {
        // Times are counted in passes here. With a length of 1, going from 0.9 to 2.2 gives three
        // ranges: 0.9 to 1, then 0 to 1, then 0 to 0.2. The later ones include their start, or an
        // event at time 0 would be lost at each wrap.
        const double a = before / len, b = played_ / len;
        const double firstPass = std::floor(a);
        // Passes are counted in whole numbers: far enough into a clip (a huge speed, a tiny
        // clip) adding one pass to the pass number no longer changes it.
        const double span = std::floor(b) - firstPass;
        // The cap is applied before the cast, since a very large double does not fit an int.
        const int passes = span >= 4 ? 4 : span > 0 ? int(span) : 0;
        for (int k = 0; k <= passes && index_ == state && !destroyed(); ++k) {
            const double pass = firstPass + k;
            const double lo = k == 0 ? a - pass : 0;
            const double hi = pass == std::floor(b) ? b - pass : 1;
            FireEvents(float(lo * len), float(hi * len), first || pass != firstPass);
        }
    }
    // A handler may have played another state or changed the states.
    if (destroyed() || index_ != state || size_t(index_) >= states.size()) return;
    const AnimatorState& s = states[size_t(index_)];
    ApplyPose(s.clip, stateTime());
    // These come before the state's own transitions. Leaving out the current state matters for
    // conditions that stay true, such as a bool: the state would otherwise restart on every
    // update.
    for (const auto& t : anyStateTransitions)
        if (t.to != s.name && Takes(t)) {
            Take(t);
            // Return at once: the current state has changed, and s still refers to the one that
            // was left.
            return;
        }
    // The first one that agrees wins, so the order in the list is their priority. Unlike above, a
    // state may lead back to itself.
    for (const auto& t : s.transitions)
        if (Takes(t)) {
            Take(t);
            return;
        }
}

// Copies of a template run this at every copy: the field paths are only spelt out for a problem.
std::vector<std::pair<std::string, std::string>> Animator::Check() const {
    // Each entry pairs a field path, such as states[0].speed, with a message. An empty list means
    // that nothing was found.
    std::vector<std::pair<std::string, std::string>> out;
    auto has = [&](const std::string& name) {
        for (const auto& st : states)
            if (st.name == name) return true;
        return false;
    };
    auto index = [](const char* list, size_t i) {
        return std::string(list) + "[" + std::to_string(i) + "]";
    };
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name.empty())
            out.emplace_back(index("parameters", i) + ".name", "a parameter needs a name");
        // Comparing with earlier entries alone puts the report on the later duplicate and not on
        // both.
        for (size_t j = 0; j < i; ++j)
            if (parameters[j].name == parameters[i].name && !parameters[i].name.empty())
                out.emplace_back(index("parameters", i) + ".name",
                                 "a second parameter \"" + parameters[i].name + "\"");
    }
    auto speedOf = [&](const std::string& field, float v) {
        // The negated comparison also reports NaN, which fails every comparison.
        if (!(std::fabs(v) <= kMostSpeed))
            out.emplace_back(field, "from " + std::to_string(int(-kMostSpeed)) + " to " +
                                        std::to_string(int(kMostSpeed)));
    };
    speedOf("speed", speed);
    for (size_t i = 0; i < states.size(); ++i)
        speedOf(index("states", i) + ".speed", states[i].speed);
    // An animator without states does nothing in OnUpdate, so there is nothing further to check.
    if (states.empty()) return out;
    if (!defaultState.empty() && !has(defaultState))
        out.emplace_back("defaultState", "no state \"" + defaultState + "\"");
    // The path comes as a function, so its string is built when there is something to report and
    // not for each transition.
    auto checkTransition = [&](const AnimatorTransition& t, auto&& at) {
        if (!has(t.to)) out.emplace_back(at() + ".to", "no state \"" + t.to + "\"");
        if (t.conditions.empty() && !t.hasExitTime)
            out.emplace_back(at(), "a transition without conditions needs an exit time");
        if (!(t.duration >= 0)) out.emplace_back(at() + ".duration", "not below 0");
        for (size_t k = 0; k < t.conditions.size(); ++k) {
            const AnimatorCondition& c = t.conditions[k];
            const AnimatorParameter* p = Declared(c.parameter);
            if (!p) {
                out.emplace_back(at() + "." + index("conditions", k) + ".parameter",
                                 "no parameter \"" + c.parameter + "\"");
                // Without a declaration there is no type to compare the mode with.
                continue;
            }
            const bool flag =
                p->type == AnimatorParameterType::Bool || p->type == AnimatorParameterType::Trigger;
            const bool test =
                c.mode == AnimatorConditionMode::If || c.mode == AnimatorConditionMode::IfNot;
            // Flags go with If and IfNot, numbers with the comparisons. Greater on a bool is
            // reported, and so is If on an integer.
            if (flag != test)
                out.emplace_back(
                    at() + "." + index("conditions", k) + ".mode",
                    std::string(
                        EnumNames(static_cast<AnimatorConditionMode*>(nullptr))[size_t(c.mode)]) +
                        " does not test a " +
                        std::string(EnumNames(
                            static_cast<AnimatorParameterType*>(nullptr))[size_t(p->type)]) +
                        " parameter");
        }
    };
    for (size_t t = 0; t < anyStateTransitions.size(); ++t)
        checkTransition(anyStateTransitions[t], [&] { return index("anyStateTransitions", t); });
    for (size_t i = 0; i < states.size(); ++i) {
        const AnimatorState& st = states[i];
        auto at = [&] { return index("states", i); };
        if (st.name.empty()) out.emplace_back(at() + ".name", "a state needs a name");
        for (size_t j = 0; j < i; ++j)
            if (states[j].name == st.name && !st.name.empty())
                out.emplace_back(at() + ".name", "a second state \"" + st.name + "\"");
        if (!(st.clip.length > 0) || !std::isfinite(st.clip.length))
            out.emplace_back(at() + ".clip.length", "a clip lasts more than 0 seconds");
        for (size_t e = 0; e < st.clip.events.size(); ++e) {
            const AnimationEvent& ev = st.clip.events[e];
            auto eat = [&] { return at() + ".clip." + index("events", e); };
            // An event exactly at the clip's length is allowed, as FireEvents includes the end of
            // its range.
            if (ev.time < 0 || ev.time > st.clip.length)
                out.emplace_back(eat() + ".time", "outside the clip (0 to " +
                                                      std::to_string(st.clip.length) + " s)");
            // Looks at the animator's own object and not at its children, just as FireEvents does.
            if (!HasHandler(gameObject(), ev.handler, KindOf(ev.arg)))
                out.emplace_back(eat() + ".handler",
                                 "no component on " + gameObject().path() + " has a handler \"" +
                                     ev.handler + "\"" +
                                     (ev.arg == AnimationEventArg::None
                                          ? std::string()
                                          : std::string(" taking ") + ArgKindName(KindOf(ev.arg))));
        }
        for (size_t k = 0; k < st.clip.tracks.size(); ++k) {
            const AnimationTrack& tr = st.clip.tracks[k];
            auto tat = [&] { return at() + ".clip." + index("tracks", k); };
            // The same lookup as in Enter, so a path that passes here is one that finds its target
            // there while the hierarchy stays the same.
            if (!TrackTarget(gameObject(), tr.path))
                out.emplace_back(tat() + ".path",
                                 "no object \"" + tr.path + "\" below " + gameObject().path());
            if (!IsSorted(tr.position))
                out.emplace_back(tat() + ".position", "keys out of time order");
            if (!IsSorted(tr.rotation))
                out.emplace_back(tat() + ".rotation", "keys out of time order");
        }
        for (size_t t = 0; t < st.transitions.size(); ++t)
            checkTransition(st.transitions[t],
                            [&] { return at() + "." + index("transitions", t); });
    }
    return out;
}

// ---- legacy clips -------------------------------------------------------------------------

bool Animation::Play() {
    return !clips.empty() && Play(clips.front());
}

// A clip is just a name here, and all of them last clipLength. Playing again, even the same name,
// starts the time over: at game time 3 with a length of 0.5 it ends at 3.5.
bool Animation::Play(std::string_view name) {
    if (!isActiveAndEnabled()) return false;
    if (std::find(clips.begin(), clips.end(), name) == clips.end()) return false;
    current_ = std::string(name);
    until_ = runtime::World::Current().gameTime() + clipLength;
    return true;
}

void Animation::Stop() {
    // An end time before any game time reads as over. The name in current_ stays, so a name alone
    // does not mean that something is playing.
    until_ = -1;
}

// No update ends a clip: whether it is over is worked out from the game time at each call.
bool Animation::isPlaying() const {
    // The margin keeps a clip that ends exactly on a frame from lasting into it by rounding.
    return isActiveAndEnabled() && !current_.empty() &&
           runtime::World::Current().gameTime() + 1e-6 < until_;
}

bool Animation::IsPlaying(std::string_view name) const {
    return current_ == name && isPlaying();
}

void Animation::OnEnabled() {
    // Automatic play belongs to the first enabling; later ones do not start the clip again.
    if (awoken_) return;
    awoken_ = true;
    if (playAutomatically) Play();
}

void Animation::OnDisabled() {
    // A clip cut off this way does not resume when the component is enabled again.
    Stop();
}

std::vector<std::pair<std::string, std::string>> Animation::Check() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (!(clipLength > 0) || !std::isfinite(clipLength))
        out.emplace_back("clipLength", "a clip lasts more than 0 seconds");
    if (playAutomatically && clips.empty())
        out.emplace_back("playAutomatically", "there is no clip to play");
    for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].empty())
            out.emplace_back("clips[" + std::to_string(i) + "]", "a clip needs a name");
        for (size_t j = 0; j < i; ++j)
            if (clips[j] == clips[i] && !clips[i].empty())
                out.emplace_back("clips[" + std::to_string(i) + "]",
                                 "a second clip \"" + clips[i] + "\"");
    }
    return out;
}

// ---- curves -------------------------------------------------------------------------------

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // Evaluate and AddKey search by halves and need this order. Keys with equal times keep the
    // order they were given in.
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
    // Flat tangents at both ends make a slow start and a slow stop. From 0 to 1, a quarter of the
    // way gives about 0.156 and the middle gives 0.5.
    return AnimationCurve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

int AnimationCurve::AddKey(float time, float value) {
    return AddKey(Keyframe{time, value});
}

// Keeps the keys sorted and returns the index of the new one. A key at exactly the same time is
// replaced, so the count does not grow then.
int AnimationCurve::AddKey(const Keyframe& k) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), k.time,
                               [](const Keyframe& a, float t) { return a.time < t; });
    if (it != keys_.end() && it->time == k.time) {
        *it = k;
    } else {
        it = keys_.insert(it, k);
    }
    return static_cast<int>(it - keys_.begin());
}

// An empty curve gives 0, and outside the keys the nearest end value holds.
float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // The first key after t; the one before it starts the segment.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                                 [](float v, const Keyframe& k) { return v < k.time; });
    // There is a key before next because t lies after the first one. Where two inner keys share
    // time t, the later one starts the segment and gives the value.
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    const float secant = (b.value - a.value) / dt;
    // A key without a tangent uses the slope of the straight line to its neighbour. If both ends
    // of a segment do so, the cubic below becomes that line.
    const float m0 = a.outTangent.value_or(secant);
    const float m1 = b.inTangent.value_or(secant);
    // An infinite tangent makes a step: the segment holds its first value until the next key. In
    // the formula it would give infinity or NaN.
    if (!std::isfinite(m0) || !std::isfinite(m1)) return a.value;
    const float s = (t - a.time) / dt, s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // A cubic Hermite segment. Tangents are slopes per unit of time while s runs from 0 to 1, so
    // they are scaled by dt.
    return h00 * a.value + h10 * dt * m0 + h01 * b.value + h11 * dt * m1;
}

}  // namespace host

// Check spells its field paths with these names, so renaming a field here means changing its
// messages too.
VYK_REGISTER_AS(Animator, host::Animator, "Animator") {
    type.field("defaultState", &host::Animator::defaultState)
        .field("speed", &host::Animator::speed)
        .field("parameters", &host::Animator::parameters)
        .field("states", &host::Animator::states)
        .field("anyStateTransitions", &host::Animator::anyStateTransitions)
        .priority(1000)
        .check(&host::Animator::Check)
        .handler("SetTrigger", &host::Animator::SetTriggerNamed)
        .handler("Play", &host::Animator::PlayNamed);
}
VYK_REGISTER_AS(Animation, host::Animation, "Animation") {
    type.field("clips", &host::Animation::clips)
        .field("clipLength", &host::Animation::clipLength)
        .field("playAutomatically", &host::Animation::playAutomatically)
        .check(&host::Animation::Check)
        .handler("Play", &host::Animation::PlayNamed);
}
