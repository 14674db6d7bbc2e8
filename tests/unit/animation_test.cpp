// Animation state: animator parameters, legacy clip timing, curve evaluation.
#include "host/animation.h"

#include <gtest/gtest.h>

#include <limits>

#include "host/object.h"
#include "host/registry.h"
#include "host/time.h"
#include "world_fixture.h"

using namespace host;

namespace {

class AnimationTest : public vyktest::WorldTest {
  protected:
    void SetUp() override { world().Boot(); }
};

TEST_F(AnimationTest, AnimatorKeepsParametersAndState) {
    auto a = GameObject::Create("Hero")->AddComponent<Animator>();
    EXPECT_FALSE(a->GetBool("run"));
    EXPECT_EQ(a->GetInteger("combo"), 0);
    EXPECT_EQ(a->GetFloat("speed"), 0);
    a->SetBool("run", true);
    a->SetInteger("combo", 3);
    a->SetFloat("speed", 1.5f);
    EXPECT_TRUE(a->GetBool("run"));
    EXPECT_EQ(a->GetInteger("combo"), 3);
    EXPECT_EQ(a->GetFloat("speed"), 1.5f);
    EXPECT_FALSE(a->GetBool("combo")) << "parameters of different kinds are separate";

    a->SetTrigger("jump");
    EXPECT_TRUE(a->IsTriggerSet("jump"));
    a->ResetTrigger("jump");
    EXPECT_FALSE(a->IsTriggerSet("jump"));

    a->defaultState = "Idle";
    EXPECT_EQ(a->currentState(), "Idle");
    a->Play("Attack");
    EXPECT_EQ(a->currentState(), "Attack");
    a->gameObject().SendMessage("SetTrigger", Value("hit"));
    EXPECT_TRUE(a->IsTriggerSet("hit"));
}

TEST_F(AnimationTest, LegacyClipsPlayForTheirLengthInGameTime) {
    auto an = GameObject::Create("Door")->AddComponent<Animation>();
    an->clips = {"Open", "Close"};
    an->clipLength = 0.5f;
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
    Time::setTimeScale(0);
    world().RunFrames(100);
    EXPECT_TRUE(an->IsPlaying("Close")) << "game time stands still";
    an->Stop();
    EXPECT_FALSE(an->isPlaying());
    EXPECT_EQ(an->currentClip(), "Close");

    ASSERT_TRUE(an->Play());
    EXPECT_EQ(an->currentClip(), "Open") << "Play() plays the first clip";
    an->setEnabled(false);
    EXPECT_FALSE(an->isPlaying());
    EXPECT_FALSE(an->Play("Open"));
}

TEST(AnimationCurveTest, Evaluate) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        AnimationCurve curve;
        float t;
        float expect;
    };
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
    for (const auto& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.t), c.expect, 1e-5) << c.name;
}

TEST(AnimationCurveTest, AddKeyKeepsTimeOrderAndReplacesSameTime) {
    AnimationCurve c;
    EXPECT_EQ(c.AddKey(1, 10), 0);
    EXPECT_EQ(c.AddKey(0, 0), 0);
    EXPECT_EQ(c.AddKey(2, 20), 2);
    EXPECT_EQ(c.AddKey(1, 12), 1);
    ASSERT_EQ(c.length(), 3);
    EXPECT_EQ(c.keys()[1].value, 12);
    EXPECT_NEAR(c.Evaluate(0.5f), 6, 1e-5);
}

TEST(AnimationRegistry, FieldKinds) {
    EXPECT_EQ(FieldTypeOf<AnimationCurve>().kind, FieldKind::Curve);
    const TypeInfo* a = Registry::Find("Animation");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->FindField("clips"), nullptr);
    EXPECT_EQ(a->FindField("clips")->type->kind, FieldKind::Array);
    EXPECT_EQ(a->FindField("clips")->type->element->kind, FieldKind::String);
    EXPECT_EQ(a->FindField("clipLength")->type->kind, FieldKind::Float);
    ASSERT_NE(Registry::Find("Animator"), nullptr);
}

}  // namespace
