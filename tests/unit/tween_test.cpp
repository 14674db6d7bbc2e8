// Tweens: timing in scaled game time, the completion callback's once-only rule, replacement.
#include "host/tween.h"

#include <gtest/gtest.h>

#include "host/object.h"
#include "host/time.h"
#include "host/ui.h"
#include "world_fixture.h"

using namespace host;

namespace {

// Runs the world a set number of frames at a time and reads an image's fill between them, to pin
// when a tween moves, ends and calls back. SetUp boots the world before it creates the image,
// whose fill starts at 1. Callbacks add to the shared counter or to a list local to the test, so
// both how often and when they ran can be checked. Frame counts stand for time: at time scale 1,
// 15 frames are a quarter of a second.
class TweenTest : public vyktest::WorldTest {
  protected:
    void SetUp() override {
        world().Boot();
        bar = GameObject::Create("Bar")->AddComponent<Image>();
    }
    Ref<Image> bar;
    int done = 0;
};

TEST_F(TweenTest, MovesLinearlyAndCompletesOnce) {
    bar->setFillAmount(0);
    auto h = Tween::FillAmount(bar, 1, 1, [&] { ++done; });
    EXPECT_TRUE(h.active());
    EXPECT_EQ(bar->fillAmount(), 0) << "the first step is in the next frame";
    world().RunFrames(15);
    EXPECT_NEAR(bar->fillAmount(), 0.25f, 1e-4);
    world().RunFrames(45);
    // 60 frames of 1/60 s may sum to just under a second: one more frame ends it for sure.
    world().RunFrames(1);
    EXPECT_EQ(bar->fillAmount(), 1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(h.active());
    world().RunFrames(60);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, RunsInScaledGameTime) {
    Tween::FillAmount(bar, 0, 1, [&] { ++done; });
    Time::setTimeScale(0);
    world().RunFrames(120);
    EXPECT_EQ(bar->fillAmount(), 1);
    Time::setTimeScale(2);
    // 15 frames at scale 2 are 0.5 s of game time, halfway from 1 to 0. The 16 frames after that
    // make 31/30 s, just past the end.
    world().RunFrames(15);
    EXPECT_NEAR(bar->fillAmount(), 0.5f, 1e-4);
    world().RunFrames(16);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, ZeroDurationCompletesAtTheNextFrameNotAtOnce) {
    Tween::FillAmount(bar, 0.3f, 0, [&] { ++done; });
    EXPECT_EQ(done, 0);
    EXPECT_EQ(bar->fillAmount(), 1);
    world().Frame();
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.3f);
}

TEST_F(TweenTest, ZeroDurationStartedInAnUpdateWaitsForTheNextFrame) {
    struct Starter : Component {
        Ref<Image> image;
        int* done = nullptr;
        int startedAt = -1;
        int doneAt = -1;
        void OnUpdate() override {
            // Without this guard each update would start another tween in place of the last one.
            if (startedAt >= 0) return;
            startedAt = Time::frameCount();
            Tween::FillAmount(image, 0, 0, [this] {
                ++*done;
                doneAt = Time::frameCount();
            });
        }
    };
    auto s = bar->gameObject().AddComponent<Starter>();
    s->image = bar;
    s->done = &done;
    world().RunFrames(3);
    EXPECT_EQ(done, 1);
    // Started in the middle of a frame, the tween must not end later in that same frame, nor slip
    // to the one after next.
    EXPECT_EQ(s->doneAt, s->startedAt + 1);
}

TEST_F(TweenTest, KilledOrReplacedTweensNeverCallBack) {
    int old = 0;
    auto killed = Tween::FillAmount(bar, 0, 0.5f, [&] { ++old; });
    world().RunFrames(10);
    killed.Kill();
    // Ten of its 30 frames have run, so the fill is near 0.67; the next 60 frames would take a
    // live tween down to 0.
    const float where = bar->fillAmount();
    world().RunFrames(60);
    EXPECT_EQ(bar->fillAmount(), where) << "a killed tween stops where it is";
    EXPECT_FALSE(killed.active());

    auto first = Tween::FillAmount(bar, 0, 0.5f, [&] { ++old; });
    world().RunFrames(10);
    auto second = Tween::FillAmount(bar, 1, 0.5f, [&] { ++done; });
    // Replacement takes effect at once, before another frame runs.
    EXPECT_FALSE(first.active());
    world().RunFrames(40);
    EXPECT_EQ(old, 0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(bar->fillAmount(), 1);
    second.Kill();  // harmless once over
}

TEST_F(TweenTest, ADestroyedImageEndsTheTweenSilently) {
    auto h = Tween::FillAmount(bar, 0, 0.5f, [&] { ++done; });
    world().RunFrames(5);
    GameObject::Destroy(Ref<GameObject>(&bar->gameObject()));
    world().RunFrames(60);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(h.active());
    // Starting on a destroyed image gives back an inactive handle and drops the callback.
    EXPECT_FALSE(Tween::FillAmount(bar, 1, 1, [&] { ++done; }).active());
    world().RunFrames(2);
    EXPECT_EQ(done, 0);
}

TEST_F(TweenTest, ACallbackMayStartTheNextTweenOfTheSameImage) {
    std::vector<std::string> marks;
    Tween::FillAmount(bar, 0, 0.25f, [&] {
        marks.push_back("down");
        Tween::FillAmount(bar, 1, 0.25f, [&] { marks.push_back("up"); });
    });
    world().RunFrames(14);
    EXPECT_TRUE(marks.empty());
    // Rounding can move the end of the 0.25 s by a frame. Stepping singly stops right at the
    // callback, before the second tween has moved the fill.
    for (int i = 0; i < 3 && marks.empty(); ++i) world().Frame();
    ASSERT_EQ(marks, (std::vector<std::string>{"down"}));
    EXPECT_EQ(bar->fillAmount(), 0) << "the next tween steps from the next frame";
    world().RunFrames(14);
    EXPECT_EQ(marks.size(), 1u);
    world().RunFrames(2);
    EXPECT_EQ(marks, (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(bar->fillAmount(), 1);
}

TEST_F(TweenTest, AThrowingCallbackIsLogged) {
    Tween::FillAmount(bar, 0, 0, [] { throw std::runtime_error("tween callback failed"); });
    world().Frame();
    EXPECT_TRUE(LogHas("tween callback failed"));
    // The end value is written even though the callback throws.
    EXPECT_EQ(bar->fillAmount(), 0);
}

}  // namespace
