// What the power attacks need of the kits: effects that switch themselves off when they have
// played and fly again from the hand, and on-screen buttons that tap the virtual buttons the
// attacks are read from.
#include <gtest/gtest.h>

#include <string>

#include "combat/ParticleEffect.h"
#include "host/animation.h"
#include "host/effects.h"
#include "host/input.h"
#include "host/object.h"
#include "host/ui.h"
#include "runtime/scene/files.h"
#include "world_fixture.h"

using namespace host;

namespace {

runtime::WorldOptions FiftyFps() {
    runtime::WorldOptions o;
    o.fps = 50;
    return o;
}

class PowerEffects : public vyktest::WorldTest {
  protected:
    PowerEffects() : WorldTest(FiftyFps()) {}
    void SetUp() override { world().Boot(); }

    Ref<ParticleSystem> Burst(bool looping, bool disableWhenDone) {
        auto ps = GameObject::Create("Burst")->AddComponent<ParticleSystem>();
        ps->looping = looping;
        ps->duration = 0.2f;
        ps->rateOverTime = 50;
        ps->lifetime = {0.3f, 0.3f};
        ps->disableWhenDone = disableWhenDone;
        return ps;
    }
};

TEST_F(PowerEffects, APlayedOnceEffectSwitchesItselfOffAfterItsLastParticle) {
    struct Case {
        bool looping, disableWhenDone, offAtTheEnd;
    };
    for (const Case c :
         {Case{false, true, true}, Case{false, false, false}, Case{true, true, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "looping " << c.looping << ", disableWhenDone " << c.disableWhenDone);
        auto ps = Burst(c.looping, c.disableWhenDone);
        GameObject& fx = ps->gameObject();
        world().RunFrames(20);  // 0.4 s: emission over, particles still alive
        EXPECT_TRUE(fx.activeSelf());
        EXPECT_GT(ps->particleCount(), 0);
        world().RunFrames(15);  // 0.7 s: the last particle died at 0.5 s
        EXPECT_EQ(fx.activeSelf(), !c.offAtTheEnd);
        if (c.offAtTheEnd) {
            // Switched on for the next attack, it plays again and goes off again.
            fx.SetActive(true);
            world().RunFrames(5);
            EXPECT_TRUE(ps->isPlaying());
            world().RunFrames(30);
            EXPECT_FALSE(fx.activeSelf());
        }
        GameObject::Destroy(&fx);
        world().RunFrames(1);
    }
}

TEST_F(PowerEffects, AWaveThatReturnsToItsStartFliesFromTheHandEveryTime) {
    for (const bool returnToStart : {true, false}) {
        SCOPED_TRACE(returnToStart ? "returns to its start" : "flies on from where it is");
        auto hand = GameObject::Create("Hand");
        hand->transform().setPosition({2, 1, 0});
        auto wave = vyktest::Child(hand, "Wave");
        wave->transform().setLocalPosition({0, 0, 0.5f});
        auto motion = wave->AddComponent<EffectMotion>();
        motion->speed = 25;  // half a unit a frame
        motion->maxDistance = 5;
        motion->returnToStart = returnToStart;
        world().RunFrames(20);
        ASSERT_TRUE(motion->outOfDistance());
        EXPECT_NEAR(wave->transform().position().z, 5.5f, 1e-3);
        // The hand moves on; the wave is switched off and on for the next punch.
        hand->transform().setPosition({-3, 1, 4});
        wave->SetActive(false);
        wave->SetActive(true);
        world().RunFrames(1);
        // A child moves with the hand: without the return it is as far ahead of it as it flew.
        const Vector3 start = returnToStart ? Vector3(-3, 1, 4.5f) : Vector3(-3, 1, 9.5f);
        const Vector3 at = wave->transform().position();
        EXPECT_NEAR((at - (start + Vector3(0, 0, 0.5f))).magnitude(), 0, 1e-3)
            << at.x << " " << at.y << " " << at.z;
        EXPECT_TRUE(motion->isFlying());
        GameObject::Destroy(hand);
        world().RunFrames(1);
    }
}

// A power button from a scene: its click taps the virtual button, which the power character
// reads in the next frame and turns into its attack's bool.
TEST(PowerButtons, AClickTapsTheVirtualButtonForOneFrame) {
    runtime::SceneLibrary lib("/nonexistent-vyk-scenes");
    lib.SetText("Start.json", R"({"objects": [
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Ray", "components": [
            {"type": "UiRect", "sizeDelta": [100, 100]}, {"type": "Image"},
            {"type": "VirtualButton", "buttonName": "H"},
            {"type": "Button", "onClick": [{"target": {"ref": ".", "component": "VirtualButton"},
                                            "handler": "Tap"}]}]}]},
        {"name": "Hero", "components": [
          {"type": "Animator", "parameters": [{"name": "Attack", "type": "Bool"}]},
          {"type": "ParticleEffect"}]}]})");
    runtime::World w(FiftyFps());
    w.SetSceneSource(lib.Source());
    w.SetBuildList({"Start"});
    w.Boot();
    w.RunFrames(2);
    auto hero = GameObject::Find("Hero");
    ASSERT_TRUE(hero);
    auto anim = hero->GetComponent<Animator>();
    auto button = GameObject::Find("Canvas/Ray");
    ASSERT_TRUE(button);
    EXPECT_FALSE(Input::ButtonDown("H"));
    ASSERT_TRUE(button->GetComponent<Button>()->Press());
    EXPECT_TRUE(Input::ButtonDown("H")) << "down for the next frame";
    EXPECT_FALSE(anim->GetBool("Attack"));
    w.RunFrames(1);
    EXPECT_TRUE(anim->GetBool("Attack"));
    EXPECT_FALSE(Input::ButtonDown("H")) << "and up again after it";
    anim->SetBool("Attack", false);
    w.RunFrames(1);
    EXPECT_FALSE(anim->GetBool("Attack"));
}

}  // namespace
