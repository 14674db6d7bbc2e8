// Animation: the animator's state machine (transitions, triggers, exit time, events, poses, the
// checks of its data), legacy clip timing, curve evaluation.
#include "host/animation.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>

#include "host/object.h"
#include "host/registry.h"
#include "host/time.h"
#include "runtime/scene/files.h"
#include "world_fixture.h"

using namespace host;

namespace {

// Stands in for the game's components that animation events call.
struct AnimProbe : Component {
    // Order matters here: the tests compare the whole list, so a handler called twice, too early
    // or not at all shows up as a difference.
    std::vector<std::string> calls;
    void Hit() { calls.push_back("Hit"); }
    void Step() { calls.push_back("Step"); }
    void Say(std::string s) { calls.push_back("Say " + s); }
    void Count(int32_t n) { calls.push_back("Count " + std::to_string(n)); }
    void Boom() {
        // Recorded before the throw, so the list proves that the handler was reached even though
        // it then failed.
        calls.push_back("Boom");
        throw std::runtime_error("boom");
    }
    // As a power character's effect switch and parameter reset do.
    void BlueEffect() {
        calls.push_back("BlueEffect");
        // A hero without this child is left alone; the call is still recorded above.
        if (auto* ray = transform().Find("BlueRay")) ray->gameObject().SetActive(true);
    }
    void AttackReseter() {
        calls.push_back("AttackReseter");
        // Needs an Animator on the same object, as the result is used without a null check. The
        // write happens while the animator is firing the event, so its own parameters change
        // during its frame.
        GetComponent<Animator>()->SetBool("Attack", false);
    }
};

}  // namespace

// Binds each handler to the text name by which clip events and SendMessage find it. A clip event
// whose handler name is not bound on a component of its object is an error of the scene file, as
// the NoSuchHandler case below shows.
VYK_REGISTER(AnimProbe) {
    type.handler("Hit", &AnimProbe::Hit)
        .handler("Step", &AnimProbe::Step)
        .handler("Say", &AnimProbe::Say)
        .handler("Count", &AnimProbe::Count)
        .handler("Boom", &AnimProbe::Boom)
        .handler("BlueEffect", &AnimProbe::BlueEffect)
        .handler("AttackReseter", &AnimProbe::AttackReseter);
}

namespace {

const std::string kFixture = std::string(VYK_SOURCE_DIR) + "/tests/data/animation";

// Boots a world without choosing a scene source; the tests build the objects they need themselves.
class AnimationTest : public vyktest::WorldTest {
  protected:
    void SetUp() override { world().Boot(); }
};

TEST_F(AnimationTest, AnimatorKeepsParametersAndState) {
    auto a = GameObject::Create("Hero")->AddComponent<Animator>();
    // Nothing has declared or set these parameters yet: reading one gives false or 0 instead of
    // failing.
    EXPECT_FALSE(a->GetBool("run"));
    EXPECT_EQ(a->GetInteger("combo"), 0);
    EXPECT_EQ(a->GetFloat("speed"), 0);
    a->SetBool("run", true);
    a->SetInteger("combo", 3);
    a->SetFloat("speed", 1.5f);
    EXPECT_TRUE(a->GetBool("run"));
    EXPECT_EQ(a->GetInteger("combo"), 3);
    EXPECT_EQ(a->GetFloat("speed"), 1.5f);
    // "combo" was set to 3 as an integer above. Were there one store for all kinds, this would
    // read true.
    EXPECT_FALSE(a->GetBool("combo")) << "parameters of different kinds are separate";

    a->SetTrigger("jump");
    EXPECT_TRUE(a->IsTriggerSet("jump"));
    a->ResetTrigger("jump");
    EXPECT_FALSE(a->IsTriggerSet("jump"));

    // No frame has run: the default state counts as the current one at once, and Play below
    // replaces it just as directly.
    a->defaultState = "Idle";
    EXPECT_EQ(a->currentState(), "Idle");
    a->Play("Attack");
    EXPECT_EQ(a->currentState(), "Attack");
    // Goes through the registry by handler name with the trigger's name as a Value, and takes
    // effect before the call returns.
    a->gameObject().SendMessage("SetTrigger", Value("hit"));
    EXPECT_TRUE(a->IsTriggerSet("hit"));
}

TEST_F(AnimationTest, LegacyClipsPlayForTheirLengthInGameTime) {
    auto an = GameObject::Create("Door")->AddComponent<Animation>();
    an->clips = {"Open", "Close"};
    // At 60 frames a second 0.5 s is 30 frames, so the clip must still play after 29 frames and be
    // over after one more.
    an->clipLength = 0.5f;
    // A name that is not among the clips is refused with false and starts nothing.
    EXPECT_FALSE(an->Play("Spin"));
    EXPECT_FALSE(an->isPlaying());

    ASSERT_TRUE(an->Play("Open"));
    EXPECT_TRUE(an->IsPlaying("Open"));
    EXPECT_FALSE(an->IsPlaying("Close"));
    world().RunFrames(29);
    EXPECT_TRUE(an->isPlaying());
    world().RunFrames(1);
    EXPECT_FALSE(an->isPlaying());

    ASSERT_TRUE(an->Play("Close"));
    // With a time scale of 0 a hundred frames add no game time, so the clip cannot reach its end.
    Time::setTimeScale(0);
    world().RunFrames(100);
    EXPECT_TRUE(an->IsPlaying("Close")) << "game time stands still";
    // Stopping ends the playing but keeps the name of the last clip, here still "Close".
    an->Stop();
    EXPECT_FALSE(an->isPlaying());
    EXPECT_EQ(an->currentClip(), "Close");

    // Without a name the first entry of clips is taken, not the clip that was stopped last.
    ASSERT_TRUE(an->Play());
    EXPECT_EQ(an->currentClip(), "Open") << "Play() plays the first clip";
    // The time scale is still 0, so the clip cannot have run out by itself: it is the disabling
    // that ends it. A disabled component also refuses to start a clip.
    an->setEnabled(false);
    EXPECT_FALSE(an->isPlaying());
    EXPECT_FALSE(an->Play("Open"));
}

TEST(AnimationCurveTest, Evaluate) {
    // An infinite tangent makes a segment a step: it holds the left key's value up to the right
    // key, so 0.99 gives 1 and 1 gives 5.
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        AnimationCurve curve;
        float t;
        float expect;
    };
    // A key is time, value, incoming slope, outgoing slope. Times before the first or after the
    // last key give that key's value, and an empty curve gives 0. For the explicit tangents at
    // 0.25: h10 = 0.25 * 0.75^2 = 0.140625 and h11 = 0.0625 * -0.75 = -0.046875, so 2 * 0.09375 =
    // 0.1875.
    const Case cases[] = {
        {"empty", AnimationCurve(), 0.5f, 0},
        {"single key", AnimationCurve({{1, 4}}), -3, 4},
        {"linear middle", AnimationCurve::Linear(0, 0, 2, 10), 0.5f, 2.5f},
        {"clamped before", AnimationCurve::Linear(1, 3, 2, 10), 0, 3},
        {"clamped after", AnimationCurve::Linear(1, 3, 2, 10), 9, 10},
        {"on a key", AnimationCurve({{0, 0}, {1, 5}, {2, 1}}), 1, 5},
        {"second segment", AnimationCurve({{0, 0}, {1, 5}, {2, 1}}), 1.5f, 3},
        // Flat tangents: h01(0.25) = -2/64 + 3/16.
        {"ease in-out quarter", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
        {"ease in-out middle", AnimationCurve::EaseInOut(0, 0, 4, 8), 2, 4},
        {"constant", AnimationCurve::Constant(0, 1, 7), 0.3f, 7},
        // Slope 2 out of (0,0) and into (1,0): the value is 2 * (h10 + h11).
        {"explicit tangents", AnimationCurve({{0, 0, 0.0f, 2.0f}, {1, 0, 2.0f, 0.0f}}), 0.5f, 0},
        {"explicit tangents quarter", AnimationCurve({{0, 0, 0.0f, 2.0f}, {1, 0, 2.0f, 0.0f}}),
         0.25f, 0.1875f},
        {"step", AnimationCurve({{0, 1, 0.0f, inf}, {1, 5, inf, 0.0f}}), 0.99f, 1},
        {"step reaches the next key", AnimationCurve({{0, 1, 0.0f, inf}, {1, 5, inf, 0.0f}}), 1, 5},
        {"keys given out of order", AnimationCurve({{2, 10}, {0, 0}}), 1, 5},
    };
    // The tolerance takes up float rounding in the cubic; the name tells which case failed.
    for (const auto& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.t), c.expect, 1e-5) << c.name;
}

// AddKey returns the index where the key ends up in time order. The key at 0 goes in front of the
// one at 1, so both calls return 0; the second key at time 1 takes the old one's place at index 1,
// and the length stays 3.
TEST(AnimationCurveTest, AddKeyKeepsTimeOrderAndReplacesSameTime) {
    AnimationCurve c;
    EXPECT_EQ(c.AddKey(1, 10), 0);
    EXPECT_EQ(c.AddKey(0, 0), 0);
    EXPECT_EQ(c.AddKey(2, 20), 2);
    EXPECT_EQ(c.AddKey(1, 12), 1);
    ASSERT_EQ(c.length(), 3);
    EXPECT_EQ(c.keys()[1].value, 12);
    // Halfway between (0, 0) and (1, 12) is 6. With the replaced value 10 still in use it would be
    // 5.
    EXPECT_NEAR(c.Evaluate(0.5f), 6, 1e-5);
}

// Checks how the fields are described to the registry: a curve has a kind of its own, and a list
// of clips is an array that also names the kind of its elements.
TEST(AnimationRegistry, FieldKinds) {
    EXPECT_EQ(FieldTypeOf<AnimationCurve>().kind, FieldKind::Curve);
    const TypeInfo* a = Registry::Find("Animation");
    // Ends the test on a missing type, as the lines below read through the pointer. The same holds
    // for the field "clips".
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->FindField("clips"), nullptr);
    EXPECT_EQ(a->FindField("clips")->type->kind, FieldKind::Array);
    EXPECT_EQ(a->FindField("clips")->type->element->kind, FieldKind::String);
    EXPECT_EQ(a->FindField("clipLength")->type->kind, FieldKind::Float);
    ASSERT_NE(Registry::Find("Animator"), nullptr);
}

}  // namespace

namespace {

// The fixture's hero, loaded as the start scene.
class StateMachineTest : public vyktest::WorldTest {
  protected:
    void SetUp() override {
        // Must come before Boot, which loads the start scene from this source; the hero exists
        // only after that.
        world().SetSceneSource(lib_.Source());
        world().Boot();
        hero_ = GameObject::Find("Hero");
        ASSERT_TRUE(hero_);
        anim_ = hero_->GetComponent<Animator>();
        probe_ = hero_->GetComponent<AnimProbe>();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use these three
        // references without checking them again.
        ASSERT_TRUE(anim_ && probe_);
    }
    // Runs frames until the state is reached; the frames it took, or -1.
    int FramesUntil(const std::string& state, int limit = 600) {
        // A frame runs before the state is looked at. A result of 1 therefore means that the next
        // frame entered the state, and a state that is current already is not noticed before a
        // frame has passed. The limit of 600 frames is 10 s.
        for (int i = 1; i <= limit; ++i) {
            world().Frame();
            if (anim_->currentState() == state) return i;
        }
        // Not a possible frame count, so both an exact comparison and a check for more than 0 fail
        // on it.
        return -1;
    }
    // The path is relative to the hero, with slashes between levels, and must exist in the
    // fixture: the result of Find is dereferenced unchecked.
    Transform& Part(const char* path) { return *hero_->transform().Find(path); }

    runtime::SceneLibrary lib_{kFixture};
    Ref<GameObject> hero_;
    Ref<Animator> anim_;
    Ref<AnimProbe> probe_;
};

TEST_F(StateMachineTest, TransitionsFollowTheParameters) {
    struct Case {
        const char* name;
        std::function<void(Animator&)> before;  // run in the idle state
        // Frames to run after the change. The animator takes one transition a frame, so a state
        // two transitions away from idle needs at least two.
        int frames;
        const char* expect;
    };
    // The frame counts leave some slack. Idle to Walk takes one frame and Walk to Run one more, so
    // 2 and 3 are enough. The punch that ends by itself needs 1 frame to begin and 30 for its
    // clip, which 40 covers.
    const Case cases[] = {
        {"nothing set stays idle", [](Animator&) {}, 30, "Idle"},
        {"a bool walks", [](Animator& a) { a.SetBool("Walk", true); }, 2, "Walk"},
        {"a float above its threshold runs",
         [](Animator& a) {
             a.SetBool("Walk", true);
             // Above the threshold, so the machine goes on from Walk to Run within the three
             // frames.
             a.SetFloat("Speed", 2.5f);
         },
         3, "Run"},
        {"a float at its threshold only walks",
         [](Animator& a) {
             a.SetBool("Walk", true);
             // Exactly at the threshold: the comparison is strict, so the walk goes on.
             a.SetFloat("Speed", 2);
         },
         3, "Walk"},
        {"a trigger punches", [](Animator& a) { a.SetTrigger("Punch"); }, 2, "Punch"},
        {"the punch ends at its exit time", [](Animator& a) { a.SetTrigger("Punch"); }, 40, "Idle"},
        {"an int under its threshold falls from any state",
         [](Animator& a) {
             a.SetBool("Walk", true);
             // Set together with Walk, so the fall has to be reached whether the machine is idle
             // or walking at that moment.
             a.SetInteger("Health", 0);
         },
         3, "Fall"},
        {"the fall has no way out", [](Animator& a) { a.SetInteger("Health", 0); }, 200, "Fall"},
        {"the first transition of the list wins",
         [](Animator& a) {
             a.SetBool("Walk", true);
             // Both conditions hold in the same frame. Walk stands before Punch in the list of the
             // idle state, so order decides, not the kind of parameter.
             a.SetTrigger("Punch");
         },
         2, "Walk"},
    };
    for (const auto& c : cases) {
        // The cases share one animator, so each begins by undoing the one before. Play is what
        // leaves the fall, which has no transition out.
        anim_->Play("Idle");
        anim_->SetBool("Walk", false);
        anim_->SetBool("Attack", false);
        anim_->SetFloat("Speed", 0);
        // Must be restored before the frame below, or the transition from any state would take the
        // hero straight back to the fall.
        anim_->SetInteger("Health", 100);
        anim_->ResetTrigger("Punch");
        world().Frame();
        // Proves the reset worked; otherwise a leftover state could make a case pass or fail for
        // the wrong reason.
        ASSERT_EQ(anim_->currentState(), "Idle") << c.name;
        c.before(*anim_);
        world().RunFrames(c.frames);
        EXPECT_EQ(anim_->currentState(), c.expect) << c.name;
    }
}

TEST_F(StateMachineTest, StartsInItsDefaultStateWithDeclaredValues) {
    EXPECT_EQ(anim_->currentState(), "Idle");
    // 100 is the value declared in the scene; a parameter that is not declared would read 0.
    EXPECT_EQ(anim_->GetInteger("Health"), 100);
    EXPECT_FALSE(anim_->GetBool("Walk"));
}

TEST_F(StateMachineTest, ATriggerIsConsumedOnlyByTheTransitionThatTakesIt) {
    anim_->SetBool("Walk", true);
    world().RunFrames(2);
    ASSERT_EQ(anim_->currentState(), "Walk");
    // Walking has no punch: the trigger waits.
    anim_->SetTrigger("Punch");
    // Ten frames of evaluation in Walk must not use up the trigger, as no transition there tests
    // it.
    world().RunFrames(10);
    EXPECT_TRUE(anim_->IsTriggerSet("Punch"));
    anim_->SetBool("Walk", false);
    // This frame takes Walk to Idle and stops there. The waiting trigger would allow the punch
    // already, but a second transition is left to the next frame.
    world().Frame();
    ASSERT_EQ(anim_->currentState(), "Idle");
    EXPECT_TRUE(anim_->IsTriggerSet("Punch"));
    world().Frame();
    EXPECT_EQ(anim_->currentState(), "Punch");
    EXPECT_FALSE(anim_->IsTriggerSet("Punch")) << "taken, so consumed";
    // Back in idle the punch does not repeat by itself.
    EXPECT_GT(FramesUntil("Idle"), 0);
    // Had the trigger survived its transition, the punch would start again within these frames.
    world().RunFrames(10);
    EXPECT_EQ(anim_->currentState(), "Idle");
}

TEST_F(StateMachineTest, ExitTimeWaitsForTheClip) {
    anim_->SetTrigger("Punch");
    // A trigger set between two frames is acted on by the next one. That frame enters the state
    // and is not part of the 30 counted below.
    ASSERT_EQ(FramesUntil("Punch"), 1);
    // 0.5 s at 60 frames a second.
    EXPECT_EQ(FramesUntil("Idle"), 30);
    // The blue attack has both: its exit time and its bool, reset by its own event.
    anim_->SetBool("Attack", true);
    ASSERT_EQ(FramesUntil("Blue"), 1);
    // 36 frames at 60 a second are 0.6 s, the time this attack needs before it may leave.
    EXPECT_EQ(FramesUntil("Idle"), 36);
    anim_->SetBool("Attack", true);
    ASSERT_EQ(FramesUntil("Blue"), 1);
    // Set after the state is entered, so the whole clip runs at half speed: 36 / 0.5 = 72 frames.
    anim_->speed = 0.5f;
    EXPECT_EQ(FramesUntil("Idle"), 72) << "half speed, twice the time";
}

TEST_F(StateMachineTest, EventsCallHandlersWithAndWithoutArgumentAndSurviveAThrow) {
    anim_->SetTrigger("Punch");
    // The hero starts in Idle, but the first frame already enters the punch, so this wait ends
    // when the punch is over and its events have fired.
    ASSERT_GT(FramesUntil("Idle"), 0);
    // The entry after "Boom" is the point: an exception from one handler does not keep later
    // events from being called. "pow" and 3 arrive as the string and the integer that the handlers
    // take.
    const std::vector<std::string> expect{"Hit", "Say pow", "Count 3", "Boom", "Hit"};
    EXPECT_EQ(probe_->calls, expect);
    // The failed call is logged with component, handler and the exception's text.
    EXPECT_TRUE(LogHas("error: AnimProbe.Boom: boom"));
    EXPECT_EQ(anim_->currentState(), "Idle") << "the game went on";
}

TEST_F(StateMachineTest, AnAttackSwitchesItsEffectOnAndResetsItsBoolByEvents) {
    Transform& ray = Part("BlueRay");
    // The fixture has the effect switched off, so the check below can only hold through the event.
    EXPECT_FALSE(ray.gameObject().activeSelf());
    anim_->SetBool("Attack", true);
    // One frame enters the state and seven play it: 7 / 60 = 0.117 s.
    world().RunFrames(8);  // past 0.1 s of the clip
    EXPECT_EQ(anim_->currentState(), "Blue");
    EXPECT_TRUE(ray.gameObject().activeSelf());
    // The event that resets the bool comes later in the clip, so it must still be set here.
    EXPECT_TRUE(anim_->GetBool("Attack"));
    // Now 37 frames since the state was entered, or 0.617 s, which is past its end at 36.
    world().RunFrames(30);
    EXPECT_FALSE(anim_->GetBool("Attack"));
    // Each handler is there once: with the bool reset the attack is not entered a second time.
    EXPECT_EQ(probe_->calls, (std::vector<std::string>{"BlueEffect", "AttackReseter"}));
}

TEST_F(StateMachineTest, LoopingClipsFireTheirEventsEveryPass) {
    anim_->SetBool("Walk", true);
    ASSERT_EQ(FramesUntil("Walk"), 1);
    // The clip has one event, so two passes give two calls; a third would mean that the wrap fires
    // it twice.
    world().RunFrames(60);  // two passes of 0.5 s
    EXPECT_EQ(probe_->calls, (std::vector<std::string>{"Step", "Step"}));
}

// Speeds a scene may not give but game code can: a frame still ends, and the clip's events
// come a few passes a frame at most.
TEST_F(StateMachineTest, HugeSpeedsEndTheFrame) {
    anim_->SetBool("Walk", true);
    ASSERT_EQ(FramesUntil("Walk"), 1);
    // The values cover a speed far beyond one pass a frame, nearly the largest float in both
    // directions, so that products may overflow, and one less extreme. The negative one runs the
    // clip backwards.
    for (float speed : {1e17f, 3.4e38f, -3.4e38f, 1e9f}) {
        anim_->speed = speed;
        // Cleared so that the count below covers this speed alone.
        probe_->calls.clear();
        world().RunFrames(3);
        EXPECT_EQ(anim_->currentState(), "Walk") << speed;
        // 15 calls in 3 frames are 5 a frame. Firing one event for each pass that such a speed
        // covers would never end the frame.
        EXPECT_LE(probe_->calls.size(), 15u) << speed;
    }
}

TEST_F(StateMachineTest, ClipsPoseChildTransforms) {
    Transform& leg = Part("Legs/Left");
    anim_->SetBool("Walk", true);
    ASSERT_EQ(FramesUntil("Walk"), 1);
    // The leg swings from -30 to 30 degrees in 15 frames, so one frame turns it by about 4.
    world().Frame();
    // A frame in: near the first key.
    EXPECT_NEAR(Quaternion::Angle(leg.localRotation(), Quaternion::Euler(-30, 0, 0)), 4, 0.5);
    world().RunFrames(14);  // 0.25 s in: the forward swing and the lifted foot
    // 15 frames after the state was entered: 15 / 60 = 0.25 s, half of the looping clip.
    EXPECT_NEAR(anim_->stateTime(), 0.25f, 1e-3);
    EXPECT_NEAR(leg.localEulerAngles().x, 30, 0.5);
    EXPECT_NEAR(leg.localPosition().y, 0.2f, 1e-3);
    world().RunFrames(15);  // the loop closes: back where it started
    EXPECT_NEAR(Quaternion::Angle(leg.localRotation(), Quaternion::Euler(-30, 0, 0)), 0, 0.5);
    // A fall turns the body over and stays there.
    anim_->SetInteger("Health", 0);
    ASSERT_EQ(FramesUntil("Fall"), 1);
    // Two seconds, to show that the last pose is held and the clip does not begin again.
    world().RunFrames(120);
    EXPECT_NEAR(Quaternion::Angle(Part("Body").localRotation(), Quaternion::Euler(90, 0, 0)), 0,
                0.5);
}

TEST_F(StateMachineTest, ATransitionWithADurationBlendsThePoseIn) {
    Transform& body = Part("Body");
    anim_->SetBool("Aim", true);
    ASSERT_EQ(FramesUntil("Aim"), 1);
    // The angle to no rotation at all, so it has no sign and would count a turn about another axis
    // as well.
    auto yaw = [&] { return Quaternion::Angle(Quaternion::identity(), body.localRotation()); };
    // In the frame that enters the state the blend has no weight yet, so the body has not jumped.
    EXPECT_NEAR(yaw(), 0, 1e-3) << "the pose it found";
    world().RunFrames(6);  // half of 0.2 s
    EXPECT_NEAR(yaw(), 30, 0.5);
    // Twelve frames are the full 0.2 s, and the pose of the new state, 60 degrees, has taken over.
    world().RunFrames(6);
    EXPECT_NEAR(yaw(), 60, 0.5);
    // After the blend the weight stays full; the pose neither overshoots nor drifts back.
    world().RunFrames(30);
    EXPECT_NEAR(yaw(), 60, 0.5);
}

TEST_F(StateMachineTest, PlayEntersAStateFromTheStartOfItsClip) {
    anim_->Play("Punch");
    EXPECT_EQ(anim_->currentState(), "Punch");
    // Play enters the state at once, without a frame, and puts its time back to 0.
    EXPECT_EQ(anim_->stateTime(), 0);
    world().Frame();
    // One frame is enough for the first event, and the later ones of the clip must not have come
    // yet.
    EXPECT_EQ(probe_->calls, (std::vector<std::string>{"Hit"}));
    // A name that is no state is kept, and the machine waits there.
    anim_->Play("Nowhere");
    world().RunFrames(60);
    EXPECT_EQ(anim_->currentState(), "Nowhere");
    // Play is the way out of a name that is no state; from Idle on the transitions work again.
    anim_->Play("Idle");
    anim_->SetTrigger("Punch");
    world().Frame();
    EXPECT_EQ(anim_->currentState(), "Punch");
    // A bound handler plays by name as well.
    hero_->SendMessage("Play", Value("Walk"));
    // No frame has run since the message, so the handler itself changed the state.
    EXPECT_EQ(anim_->currentState(), "Walk");
}

// ---- bad state machines -------------------------------------------------------------------

struct BadMachine {
    // Becomes part of the gtest name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    // JSON text that is pasted into the component as it stands, without a leading or trailing
    // comma.
    std::string animator;  // the Animator's fields
    std::string error;     // expected in the error, after the file and line
};

std::string MachineScene(const std::string& fields) {
    return "{\"objects\": [{\"name\": \"Hero\",\n\"components\": [{\"type\": \"AnimProbe\"},\n"
           "{\"type\": \"Animator\", \"parameters\": [{\"name\": \"Go\", \"type\": \"Bool\"}, "
           "{\"name\": \"Speed\", \"type\": \"Float\"}],\n" +
           fields + "}],\n\"children\": [{\"name\": \"Arm\"}]}]}";
}

// Ends before the closing brace of the state, so that a case can add transitions to it; each use
// has to close it.
const std::string kIdle = "{\"name\": \"Idle\", \"clip\": {\"length\": 1}";

class BadMachines : public vyktest::WorldTest, public ::testing::WithParamInterface<BadMachine> {};

TEST_P(BadMachines, AreErrorsOfTheFileWithObjectComponentAndField) {
    const BadMachine& c = GetParam();
    // The folder does not exist, so the text set below is the library's one scene.
    runtime::SceneLibrary lib("/nonexistent-vyk-scenes");
    lib.SetText("Start.json", MachineScene(c.animator));
    const auto report = lib.Check();
    // Exactly one error: a single fault must not draw further errors after it.
    ASSERT_EQ(report.errors.size(), 1u) << c.name;
    EXPECT_NE(report.errors[0].find("/Start.json:3: /Hero: Animator." + c.error), std::string::npos)
        << report.errors[0];
    // Playing it is refused the same way, not crashed.
    world().SetSceneSource(lib.Source());
    // The same fault that Check lists stops the world from booting, with an exception the caller
    // can catch.
    EXPECT_THROW(world().Boot(), runtime::SceneError);
}

// Each case holds a single fault in an otherwise valid machine and expects the path to the faulty
// field, with list indexes from 0. MissingTarget, for example, sets hasExitTime so that its
// transition is not also one without conditions and exit time. The speeds of 1e17 lie outside the
// -1000 to 1000 a file may give, though code may set them, as the test of huge speeds does.
INSTANTIATE_TEST_SUITE_P(
    Animator, BadMachines,
    ::testing::Values(
        BadMachine{"MissingTarget",
                   "\"states\": [" + kIdle +
                       ", \"transitions\": [{\"to\": \"Runn\", "
                       "\"hasExitTime\": true}]}]",
                   "states[0].transitions[0].to: no state \"Runn\""},
        BadMachine{"MissingDefault", "\"defaultState\": \"Walk\", \"states\": [" + kIdle + "}]",
                   "defaultState: no state \"Walk\""},
        BadMachine{"UnknownParameter",
                   "\"anyStateTransitions\": [{\"to\": \"Idle\", \"conditions\": "
                   "[{\"parameter\": \"Jump\"}]}], \"states\": [" +
                       kIdle + "}]",
                   "anyStateTransitions[0].conditions[0].parameter: no parameter \"Jump\""},
        BadMachine{"TestOfAFloat",
                   "\"states\": [" + kIdle +
                       ", \"transitions\": [{\"to\": \"Idle\", "
                       "\"conditions\": [{\"parameter\": \"Speed\", \"mode\": \"If\"}]}]}]",
                   "states[0].transitions[0].conditions[0].mode: If does not test a Float"},
        BadMachine{"AlwaysTaken",
                   "\"states\": [" + kIdle + ", \"transitions\": [{\"to\": \"Idle\"}]}]",
                   "states[0].transitions[0]: a transition without conditions needs an exit "
                   "time"},
        BadMachine{"NoSuchHandler",
                   "\"states\": [{\"name\": \"Idle\", \"clip\": {\"length\": 1, \"events\": "
                   "[{\"time\": 0.5, \"handler\": \"Kick\"}]}}]",
                   "states[0].clip.events[0].handler: no component on /Hero has a handler "
                   "\"Kick\""},
        BadMachine{"HandlerOfAnotherArgument",
                   "\"states\": [{\"name\": \"Idle\", \"clip\": {\"length\": 1, \"events\": "
                   "[{\"time\": 0.5, \"handler\": \"Count\", \"arg\": \"String\"}]}}]",
                   "states[0].clip.events[0].handler: no component on /Hero has a handler "
                   "\"Count\" taking text"},
        BadMachine{"EventAfterTheClip",
                   "\"states\": [{\"name\": \"Idle\", \"clip\": {\"length\": 1, \"events\": "
                   "[{\"time\": 1.5, \"handler\": \"Hit\"}]}}]",
                   "states[0].clip.events[0].time: outside the clip"},
        BadMachine{"NoSuchChild",
                   "\"states\": [{\"name\": \"Idle\", \"clip\": {\"length\": 1, \"tracks\": "
                   "[{\"path\": \"Leg\"}]}}]",
                   "states[0].clip.tracks[0].path: no object \"Leg\" below /Hero"},
        BadMachine{"EmptyClip", "\"states\": [{\"name\": \"Idle\", \"clip\": {\"length\": 0}}]",
                   "states[0].clip.length: a clip lasts more than 0 seconds"},
        BadMachine{"NegativeBlend",
                   "\"states\": [" + kIdle +
                       ", \"transitions\": [{\"to\": \"Idle\", "
                       "\"hasExitTime\": true, \"duration\": -1}]}]",
                   "states[0].transitions[0].duration: not below 0"},
        BadMachine{"TwoStatesOfOneName", "\"states\": [" + kIdle + "}, " + kIdle + "}]",
                   "states[1].name: a second state \"Idle\""},
        BadMachine{"SpeedBeyondAFrame", "\"speed\": 1e17, \"states\": [" + kIdle + "}]",
                   "speed: from -1000 to 1000"},
        BadMachine{
            "StateSpeedBeyondAFrame",
            "\"states\": [{\"name\": \"Idle\", \"speed\": -1e17, \"clip\": {\"length\": 1}}]",
            "states[0].speed: from -1000 to 1000"}),
    [](const ::testing::TestParamInfo<BadMachine>& info) { return std::string(info.param.name); });

TEST(AnimationCheck, LegacyClipsThatCannotPlayAreErrors) {
    struct Case {
        const char* fields;
        const char* error;
    };
    // The texts are the beginnings of the messages. The second case has no clips at all, so there
    // is nothing that could play by itself.
    const Case cases[] = {
        {"\"clips\": [\"Open\"], \"clipLength\": 0", "Animation.clipLength: a clip lasts"},
        {"\"playAutomatically\": true", "Animation.playAutomatically: there is no clip"},
        {"\"clips\": [\"Open\", \"Open\"]", "Animation.clips[1]: a second clip \"Open\""},
    };
    for (const auto& c : cases) {
        runtime::SceneLibrary lib("/nonexistent-vyk-scenes");
        lib.SetText("Start.json", std::string("{\"objects\": [{\"name\": \"Door\",\n") +
                                      "\"components\": [{\"type\": \"Animation\", " + c.fields +
                                      "}]}]}");
        const auto report = lib.Check();
        ASSERT_EQ(report.errors.size(), 1u) << c.fields;
        EXPECT_NE(report.errors[0].find(std::string("/Start.json:2: /Door: ") + c.error),
                  std::string::npos)
            << report.errors[0];
    }
}

TEST(AnimatorCheck, TheFixtureIsSound) {
    runtime::SceneLibrary lib(kFixture);
    const auto report = lib.Check();
    EXPECT_EQ(report.scenes, 1);
    // gtest evaluates the streamed message only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(report.errors.empty()) << report.errors.front();
}

}  // namespace
