// The screen fader, the swipe carousel and the highlight stepper.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/math.h"
#include "host/object.h"
#include "host/registry.h"
#include "host/time.h"
#include "host/ui.h"
#include "menu/ParticleHighlight.h"
#include "menu/SwipeMenu.h"
#include "menu/UIScreen.h"
#include "runtime/input.h"
#include "world_fixture.h"

using namespace host;
using namespace vyk;

namespace {

// Counts the show and hide events that a scene binds.
struct ScreenEvents : Component {
    int shows = 0, hides = 0;
    void Shown() { ++shows; }
    void Hidden() { ++hides; }
};

}  // namespace

VYK_REGISTER(ScreenEvents) {
    type.handler("Shown", &ScreenEvents::Shown).handler("Hidden", &ScreenEvents::Hidden);
}

namespace {

using vyktest::Child;

class ScreenTest : public vyktest::WorldTest {
  protected:
    void Start(bool withGroup = true) {
        Scene("Start", [this, withGroup] {
            auto go = GameObject::Create("Shop screen");
            if (withGroup) group = go->AddComponent<CanvasGroup>();
            screen = go->AddComponent<UIScreen>();
            events = go->AddComponent<ScreenEvents>();
            screen->OnShow.push_back({events, "Shown", {}});
            screen->OnHide.push_back({events, "Hidden", {}});
            screen->backButton = Child(go, "Back")->AddComponent<Button>();
        });
        world().Boot();
        world().RunFrames(1);
    }
    // Runs frames until the fade ends; the number of frames it took.
    int Settle(int limit = 600) {
        int n = 0;
        while (screen->fading() && n < limit) {
            world().RunFrames(1);
            ++n;
        }
        return n;
    }

    Ref<CanvasGroup> group;
    Ref<UIScreen> screen;
    Ref<ScreenEvents> events;
};

TEST_F(ScreenTest, AHideFromFullOpacityEndsAtZeroAndRunsItsActionOnce) {
    Start();
    int done = 0;
    screen->Hide([&] { ++done; });
    EXPECT_FALSE(screen->isVisible());
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_EQ(events->hides, 1);
    world().RunFrames(1);
    EXPECT_GT(group->alpha, 0.0f);
    EXPECT_LT(group->alpha, 1.0f);
    EXPECT_EQ(done, 0);
    const int frames = Settle();
    EXPECT_LT(frames, 600);
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_EQ(done, 1);
    world().RunFrames(30);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(group->alpha, 0.0f);
    // The action is kept: a fade started through isVisible runs it again, and touches neither
    // the pointer blocking nor the events.
    screen->setIsVisible(true);
    Settle();
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_EQ(events->shows, 0);
    EXPECT_EQ(events->hides, 1);
}

TEST_F(ScreenTest, TheFadeIsASpringOnGameTimeThatEndsWithinAHundredth) {
    Start();
    screen->Hide(nullptr);
    // Paused game time holds the fade where it is.
    Time::setTimeScale(0);
    world().RunFrames(5);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(screen->fading());
    Time::setTimeScale(1);
    // Frame by frame the same spring (0.15 s, no speed limit), until the first frame within
    // 0.01 of the target, which lands on it exactly.
    float expected = 1.0f, velocity = 0.0f;
    int frames = 0;
    for (; frames < 600; ++frames) {
        world().RunFrames(1);
        expected = Mathf::SmoothDamp(expected, 0.0f, velocity, 0.15f, Time::deltaTime());
        if (std::fabs(expected) < 0.01f) break;
        ASSERT_FLOAT_EQ(group->alpha, expected) << "frame " << frames;
        ASSERT_TRUE(screen->fading());
    }
    EXPECT_GT(expected, 0.0f);  // the spring alone would not be there yet
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(screen->fading());
}

TEST_F(ScreenTest, AShowDuringAHideRetargetsAndReplacesTheAction) {
    Start();
    int hidden = 0, shown = 0;
    screen->Hide([&] { ++hidden; });
    world().RunFrames(3);
    EXPECT_GT(group->alpha, 0.0f);
    screen->Show([&] { ++shown; });
    EXPECT_TRUE(group->blocksRaycasts);
    EXPECT_EQ(events->shows, 1);
    Settle();
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(shown, 1);
}

TEST_F(ScreenTest, TheBackButtonClosesTheScreen) {
    Start();
    ASSERT_TRUE(screen->backButton->Press());
    EXPECT_FALSE(screen->gameObject().activeSelf());
}

TEST_F(ScreenTest, AScreenWithoutACanvasGroupNamesItselfInTheLog) {
    Start(false);
    screen->Hide(nullptr);
    EXPECT_TRUE(LogHas("Shop screen"));
    EXPECT_EQ(events->hides, 1);
    EXPECT_TRUE(UIScreen::IsApproximately(0.5f, 0.625f, 0.25f));
    EXPECT_FALSE(UIScreen::IsApproximately(0.5f, 0.75f, 0.25f));
}

// ---- swipe carousel -----------------------------------------------------------------------

class SwipeTest : public vyktest::WorldTest {
  protected:
    void Start(int children) {
        Scene("Start", [this, children] {
            auto bar = GameObject::Create("Scrollbar");
            scrollbar = bar->AddComponent<Scrollbar>();
            auto content = GameObject::Create("Content");
            for (int i = 0; i < children; ++i)
                items.push_back(Child(content, "Item" + std::to_string(i)));
            menu = content->AddComponent<SwipeMenu>();
            menu->ScrollBar = bar;
        });
        world().Boot();
    }
    void Pointer(bool held) { runtime::InputState::Of(world()).SetPointer(held); }
    Vector3 Scale(int i) const { return items[size_t(i)]->transform().localScale(); }

    Ref<Scrollbar> scrollbar;
    Ref<SwipeMenu> menu;
    std::vector<Ref<GameObject>> items;
};

TEST_F(SwipeTest, ThreeItemsSnapToTheOneUnderTheLastHeldPosition) {
    Start(3);
    Pointer(true);
    world().RunFrames(1);
    scrollbar->setValue(0.3f);
    world().RunFrames(1);
    EXPECT_FLOAT_EQ(menu->scrollPos(), 0.3f);
    EXPECT_EQ(menu->positions(), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    Pointer(false);
    const Vector3 middle = Scale(1), first = Scale(0);
    world().RunFrames(1);
    EXPECT_NEAR(scrollbar->value(), 0.32f, 1e-6);
    // The middle item grows, the others shrink, a tenth of the way per frame; z is flattened.
    EXPECT_NEAR(Scale(1).x, middle.x + (1.7f - middle.x) * 0.1f, 1e-6);
    EXPECT_NEAR(Scale(0).y, first.y + (0.8f - first.y) * 0.1f, 1e-6);
    EXPECT_EQ(Scale(0).z, 0.0f);
    world().RunFrames(200);
    EXPECT_NEAR(scrollbar->value(), 0.5f, 1e-3);
    EXPECT_NEAR(Scale(1).x, 1.7f, 1e-3);
    EXPECT_NEAR(Scale(2).x, 0.8f, 1e-3);
    // Released elsewhere without a new hold: the snap still aims at the middle.
    scrollbar->setValue(0.9f);
    world().RunFrames(1);
    EXPECT_LT(scrollbar->value(), 0.9f);
}

TEST_F(SwipeTest, ABorderBetweenTwoItemsBelongsToNeither) {
    // Three items: the windows are (-0.25, 0.25), (0.25, 0.75) and (0.75, 1.25), open at both
    // ends, so a release right on 0.25 snaps to no item and scales none.
    Start(3);
    Pointer(true);
    scrollbar->setValue(0.25f);
    world().RunFrames(2);
    ASSERT_FLOAT_EQ(menu->scrollPos(), 0.25f);
    Pointer(false);
    world().RunFrames(10);
    EXPECT_FLOAT_EQ(scrollbar->value(), 0.25f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Scale(i), Vector3::one()) << "item " << i;
}

TEST_F(SwipeTest, ASingleItemNeitherSnapsNorScales) {
    Start(1);
    scrollbar->setValue(0.3f);
    Pointer(true);
    world().RunFrames(2);
    Pointer(false);
    world().RunFrames(10);
    EXPECT_FLOAT_EQ(scrollbar->value(), 0.3f);
    EXPECT_EQ(Scale(0), Vector3::one());
}

// ---- highlight stepper ---------------------------------------------------------------------

class HighlightTest : public vyktest::WorldTest {};

TEST_F(HighlightTest, StepsOneAtATimeAndWrapsAtBothEnds) {
    Ref<ParticleHighlight> h;
    std::vector<Ref<GameObject>> lights;
    Scene("Start", [&] {
        auto go = GameObject::Create("Highlights");
        h = go->AddComponent<ParticleHighlight>();
        for (int i = 0; i < 3; ++i) {
            lights.push_back(Child(go, "Glow" + std::to_string(i)));
            lights.back()->SetActive(i == 0);
            h->Highlights.push_back(lights.back());
        }
    });
    world().Boot();
    auto shown = [&] {
        std::string s;
        for (const auto& l : lights) s += l->activeSelf() ? '1' : '0';
        return s;
    };
    h->ToggleLeft();
    EXPECT_EQ(h->current(), 2);
    EXPECT_EQ(shown(), "001");
    h->ToggleRight();
    EXPECT_EQ(h->current(), 0);
    EXPECT_EQ(shown(), "100");
    h->ToggleRight();
    h->ToggleRight();
    h->ToggleRight();
    EXPECT_EQ(h->current(), 0);
    EXPECT_EQ(shown(), "100");
}

}  // namespace
