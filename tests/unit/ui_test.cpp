// The UI model: button presses and listeners, fades, sliders, layout rectangles, the hit test.
#include "host/ui.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/object.h"
#include "host/registry.h"
#include "host/time.h"
#include "world_fixture.h"

using namespace host;

namespace {

// A click target reached through the registry, as scene bindings reach game components.
struct UiTestTarget : Component {
    // One log shared by the handlers and, in some tests, by runtime listeners that write into it,
    // so a single comparison checks both what ran and in which order.
    std::vector<std::string> calls;
    void Hit() { calls.push_back("hit"); }
    void HitN(int n) { calls.push_back("n" + std::to_string(n)); }
    // Scaled by ten before the cut to int so that a fraction shows in the log: 0.5 gives "f5", 2
    // gives "f20".
    void HitF(float f) { calls.push_back("f" + std::to_string(static_cast<int>(f * 10))); }
    void HitS(std::string s) { calls.push_back("s" + s); }
    // Throws on purpose: stands for a binding whose handler fails halfway through a click.
    void Boom() { throw std::runtime_error("boom"); }
};

}  // namespace

// The strings are the names a binding looks its handler up by. "NoSuchHandler" has to stay
// unregistered, since the failing-listener test relies on that lookup finding nothing.
VYK_REGISTER(UiTestTarget) {
    type.handler("Hit", &UiTestTarget::Hit)
        .handler("HitN", &UiTestTarget::HitN)
        .handler("HitF", &UiTestTarget::HitF)
        .handler("HitS", &UiTestTarget::HitS)
        .handler("Boom", &UiTestTarget::Boom);
}

namespace {

// Boots a fresh world for each test and builds small object trees by hand; no scene is loaded.
class UiTest : public vyktest::WorldTest {
  protected:
    void SetUp() override { world().Boot(); }

    // Appends the new object under the parent, so the order of calls is the order among siblings.
    // The hit tests depend on that order to decide what lies on top.
    static Ref<GameObject> Child(const Ref<GameObject>& parent, const std::string& name) {
        auto g = GameObject::Create(name);
        g->transform().SetParent(&parent->transform(), false);
        return g;
    }
};

// ---- press ------------------------------------------------------------------------------

TEST_F(UiTest, PressRefusalReasons) {
    // One way of making a button clickable or not. The setup changes the panel, the button's
    // object or the button itself; an empty refusal means the press must go through.
    struct Case {
        const char* name;
        std::function<void(GameObject& panel, GameObject& go, Button& b)> setup;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"clickable", [](GameObject&, GameObject&, Button&) {}, ""},
        {"object inactive", [](GameObject&, GameObject& go, Button&) { go.SetActive(false); },
         "inactive"},
        {"parent inactive", [](GameObject& p, GameObject&, Button&) { p.SetActive(false); },
         "inactive"},
        {"button disabled", [](GameObject&, GameObject&, Button& b) { b.setEnabled(false); },
         "disabled"},
        {"not interactable", [](GameObject&, GameObject&, Button& b) { b.interactable = false; },
         "not interactable"},
        {"group not interactable",
         [](GameObject& p, GameObject&, Button&) {
             // The group sits on the parent, yet the refusal names the object that carries the
             // group, not the button that was pressed.
             p.AddComponent<CanvasGroup>()->interactable = false;
         },
         "blocked by canvas group 'Panel'"},
        {"group blocks no raycasts",
         [](GameObject& p, GameObject&, Button&) {
             // A press made from code is refused as well, although no pointer and no hit test are
             // involved.
             p.AddComponent<CanvasGroup>()->blocksRaycasts = false;
         },
         "blocked by canvas group 'Panel'"},
        {"group on the button's own object",
         [](GameObject&, GameObject& go, Button&) {
             // The search for a blocking group starts at the button's own object, so this time the
             // message names 'Play'.
             go.AddComponent<CanvasGroup>()->interactable = false;
         },
         "blocked by canvas group 'Play'"},
        {"transparent group still clicks",
         [](GameObject& p, GameObject&, Button&) { p.AddComponent<CanvasGroup>()->alpha = 0; }, ""},
        {"disabled group has no effect",
         [](GameObject& p, GameObject&, Button&) {
             auto g = p.AddComponent<CanvasGroup>();
             // Would block the press if the group were enabled; without it the case would pass
             // even if disabled groups were taken into account.
             g->interactable = false;
             g->setEnabled(false);
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto panel = GameObject::Create("Panel");
        auto go = Child(panel, "Play");
        auto b = go->AddComponent<Button>();
        int clicks = 0;
        b->AddListener([&] { ++clicks; });
        // Runs after the listener is added and before the press, so the change works on a button
        // that is otherwise ready to click.
        c.setup(*panel, *go, *b);
        EXPECT_EQ(b->PressRefusal(), c.refusal);
        // Press must agree with PressRefusal: it returns true exactly when there is no reason to
        // refuse, and a refused press reaches no listener.
        EXPECT_EQ(b->Press(), c.refusal.empty());
        EXPECT_EQ(clicks, c.refusal.empty() ? 1 : 0);
        // Takes the button down with its panel while the counter its listener refers to still
        // exists, and leaves no second 'Panel' for the next case.
        GameObject::DestroyImmediate(panel);
    }
}

TEST_F(UiTest, DestroyedButtonRefuses) {
    auto go = GameObject::Create("Play");
    auto b = go->AddComponent<Button>();
    GameObject::DestroyImmediate(go);
    // The handle outlives the object it points to: the button can still be asked after its
    // destruction and answers with a reason instead of failing.
    EXPECT_EQ(b->PressRefusal(), "destroyed");
    EXPECT_FALSE(b->Press());
}

// ---- listeners ----------------------------------------------------------------------------

TEST_F(UiTest, BindingsRunFirstAndSurviveRemoveAllListeners) {
    auto go = GameObject::Create("Play");
    auto t = go->AddComponent<UiTestTarget>();
    auto b = go->AddComponent<Button>();
    // A binding is a target, a handler name and an argument; empty braces mean the handler is
    // called without one.
    b->bindings().push_back({t, "Hit", {}});
    b->AddListener([&] { t->calls.push_back("runtime"); });
    // Bindings are kept apart from the listeners added in code and are not part of this count.
    EXPECT_EQ(b->listenerCount(), 1u);

    b->Invoke();
    EXPECT_EQ(t->calls, (std::vector<std::string>{"hit", "runtime"}));

    // Clears what AddListener added and leaves the binding in place, so the second Invoke logs
    // "hit" alone.
    b->RemoveAllListeners();
    EXPECT_EQ(b->listenerCount(), 0u);
    EXPECT_EQ(b->bindings().size(), 1u);
    t->calls.clear();
    b->Invoke();
    EXPECT_EQ(t->calls, (std::vector<std::string>{"hit"}));
}

TEST_F(UiTest, BindingsCallHandlersByArgumentKind) {
    auto go = GameObject::Create("Play");
    auto t = go->AddComponent<UiTestTarget>();
    auto b = go->AddComponent<Button>();
    // The type held by the argument has to fit the handler's parameter. The bindings run in list
    // order, which the expected log relies on.
    b->bindings() = {
        {t, "HitN", Value(int32_t{3})},
        {t, "HitS", Value("x")},
        {t, "HitF", Value(int32_t{2})},  // a float handler takes an int
        {t, "HitF", Value(0.5f)},
    };
    b->Invoke();
    EXPECT_EQ(t->calls, (std::vector<std::string>{"n3", "sx", "f20", "f5"}));
}

TEST_F(UiTest, AFailingListenerDoesNotStopTheOthers) {
    auto go = GameObject::Create("Play");
    auto t = go->AddComponent<UiTestTarget>();
    auto gone = GameObject::Create("Gone")->AddComponent<UiTestTarget>();
    // The component's handle stays non-null while its object is destroyed, which makes it a
    // different case from the null target in the list below.
    GameObject::DestroyImmediate(Ref<GameObject>(&gone->gameObject()));
    auto b = go->AddComponent<Button>();
    // Five bindings that cannot succeed come before the one that can. "hit" is logged only if each
    // failure is contained by itself; one that escaped would end the run before the last entry.
    b->bindings() = {
        {t, "Boom", {}},
        {t, "NoSuchHandler", {}},
        {t, "Hit", Value(int32_t{1})},  // no int overload
        {nullptr, "Hit", {}},
        {gone, "Hit", {}},
        {t, "Hit", {}},
    };
    // The same rule for listeners added in code: this one throws first, and the one after it must
    // still run.
    b->AddListener([] { throw std::runtime_error("listener failed"); });
    b->AddListener([&] { t->calls.push_back("runtime"); });
    b->Invoke();
    EXPECT_EQ(t->calls, (std::vector<std::string>{"hit", "runtime"}));
    // The destroyed target is still readable, so its empty log proves that its handler was not
    // called.
    EXPECT_TRUE(gone->calls.empty());
    // Contained failures are not swallowed: the log must carry the exception's text or the name of
    // the handler that was not found.
    EXPECT_TRUE(LogHas("boom"));
    EXPECT_TRUE(LogHas("NoSuchHandler"));
    EXPECT_TRUE(LogHas("listener failed"));
}

TEST_F(UiTest, ListenersMayChangeTheListWhileInvoked) {
    auto b = GameObject::Create("Play")->AddComponent<Button>();
    std::vector<std::string> calls;
    // Declared ahead of the listener because the lambda captures it by reference and reads the id
    // that AddListener returns only afterwards.
    ListenerId self = 0;
    self = b->AddListener([&] {
        calls.push_back("once");
        // The lambda goes on using its captures after removing itself, so the button has to keep
        // the callable alive until the call returns.
        b->RemoveListener(self);
        b->AddListener([&] { calls.push_back("added"); });
    });
    b->AddListener([&] { calls.push_back("always"); });

    b->Invoke();
    // The running Invoke works through the listeners it started with: removing the first does not
    // skip "always", and the newcomer waits for the next Invoke.
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "always"}));
    calls.clear();
    b->Invoke();
    // The newcomer goes to the end of the list. It replaces the listener that removed itself, so
    // the count is back at two.
    EXPECT_EQ(calls, (std::vector<std::string>{"always", "added"}));
    EXPECT_EQ(b->listenerCount(), 2u);
}

TEST_F(UiTest, RemoveListenerRemovesOnlyThatOne) {
    auto b = GameObject::Create("Play")->AddComponent<Button>();
    std::string calls;
    const ListenerId a = b->AddListener([&] { calls += "a"; });
    b->AddListener([&] { calls += "b"; });
    b->RemoveListener(a);
    // Removing an id a second time, or the id 0 that no listener here holds, must change nothing;
    // listener "b" still runs.
    b->RemoveListener(a);
    b->RemoveListener(0);
    b->Invoke();
    EXPECT_EQ(calls, "b");
}

// ---- image fades and fill -----------------------------------------------------------------

TEST_F(UiTest, CrossFadeInGameOrRealTime) {
    // A fade from 1 to 0 under one choice of clock and time scale, with the alpha expected at two
    // moments of real time.
    struct Case {
        bool ignoreTimeScale;
        float timeScale;
        float alphaAfterHalf;  // after 0.25 s of real time of a 0.5 s fade
        float alphaAfterAll;   // after 1.33 s
    };
    // Last row: at half speed, 0.25 s of real time is 0.125 s of game time, a quarter of the 0.5 s
    // fade, hence 0.75. By 1.33 s the game clock has passed 0.66 s and the fade is over.
    const Case cases[] = {
        {false, 1, 0.5f, 0}, {true, 1, 0.5f, 0},      {false, 0, 1, 1},  // game time stands still
        {true, 0, 0.5f, 0},  {false, 0.5f, 0.75f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "ignoreTimeScale " << c.ignoreTimeScale << " scale " << c.timeScale);
        auto im = GameObject::Create("Fade")->AddComponent<Image>();
        // The scale is global and outlasts a case, so each one sets its own before the fade
        // starts.
        Time::setTimeScale(c.timeScale);
        im->CrossFadeAlpha(0, 0.5f, c.ignoreTimeScale);
        EXPECT_EQ(im->color.a, 1) << "the first step is in the next frame";
        // Frames last 1/60 s of real time: 15 make 0.25 s, and the 65 that follow bring the total
        // to 80, or 1.33 s.
        world().RunFrames(15);
        EXPECT_NEAR(im->color.a, c.alphaAfterHalf, 1e-4);
        world().RunFrames(65);
        EXPECT_NEAR(im->color.a, c.alphaAfterAll, 1e-4);
        // An expected final alpha of 1 picks out the row where game time is stopped; the other
        // fades have ended by now.
        EXPECT_EQ(im->fading(), c.alphaAfterAll == 1) << "only a stalled fade still runs";
        EXPECT_EQ(im->color.r, 1) << "only alpha moves";
        GameObject::DestroyImmediate(Ref<GameObject>(&im->gameObject()));
    }
}

TEST_F(UiTest, CrossFadeReplacesARunningOneAndZeroDurationSetsAtOnce) {
    auto im = GameObject::Create("Fade")->AddComponent<Image>();
    im->CrossFadeAlpha(0, 1, false);
    world().RunFrames(30);
    // Half of the one second fade is done after 30 frames. The next fade has to start from this
    // value, not from 1.
    EXPECT_NEAR(im->color.a, 0.5f, 1e-4);
    // From where it is, back up to 1 over 0.5 s.
    im->CrossFadeAlpha(1, 0.5f, false);
    world().RunFrames(15);
    EXPECT_NEAR(im->color.a, 0.75f, 1e-4);
    // Applied inside the call, with no frame in between, while the fade up to 1 is only half done.
    // Had that one survived, the 30 frames below would carry alpha on to 1.
    im->CrossFadeAlpha(0.2f, 0, false);
    EXPECT_EQ(im->color.a, 0.2f);
    EXPECT_FALSE(im->fading());
    world().RunFrames(30);
    EXPECT_EQ(im->color.a, 0.2f) << "the replaced fade must not go on";
}

TEST_F(UiTest, FadeOfADestroyedImageStops) {
    auto go = GameObject::Create("Fade");
    auto im = go->AddComponent<Image>();
    im->CrossFadeAlpha(0, 1, false);
    world().RunFrames(6);
    GameObject::Destroy(go);
    world().RunFrames(60);
    // Six frames of a one second fade leave alpha near 0.9. A fade that outlived its object would
    // have reached 0 in the 60 frames since, so the loose bound is enough.
    EXPECT_GT(im->color.a, 0.5f);
}

TEST_F(UiTest, FillAmountIsClampedAlsoWhenSetThroughItsField) {
    auto im = GameObject::Create("Bar")->AddComponent<Image>();
    EXPECT_EQ(im->fillAmount(), 1);
    im->setFillAmount(-2);
    EXPECT_EQ(im->fillAmount(), 0);
    // The registered field gives the address of the raw float, so a write through it bypasses
    // setFillAmount. The clamp therefore has to be applied on reading too: 7 is stored, 1 is read.
    const FieldInfo* f = im->typeInfo()->FindField("fillAmount");
    ASSERT_NE(f, nullptr);
    *static_cast<float*>(f->address(static_cast<Component*>(im.get()))) = 7;
    EXPECT_EQ(im->fillAmount(), 1);
}

// ---- slider -------------------------------------------------------------------------------

TEST_F(UiTest, SliderClampsRoundsAndNotifiesOnChange) {
    auto s = GameObject::Create("Volume")->AddComponent<Slider>();
    s->minValue = 0;
    s->maxValue = 10;
    std::vector<float> seen;
    s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

    struct Step {
        float set;
        bool whole;
        float expect;
    };
    // Six steps, four notifications. The repeated 4.5 is silent, 20 and -3 stop at the ends of the
    // range, 2.6 rounds to 3, and 3.2 rounds to the 3 already there, so it is silent too.
    const Step steps[] = {{4.5f, false, 4.5f}, {4.5f, false, 4.5f}, {20, false, 10},
                          {-3, false, 0},      {2.6f, true, 3},     {3.2f, true, 3}};
    for (const auto& st : steps) {
        // Set before the value, because rounding happens as part of setValue.
        s->wholeNumbers = st.whole;
        s->setValue(st.set);
        EXPECT_EQ(s->value(), st.expect) << "set " << st.set;
    }
    EXPECT_EQ(seen, (std::vector<float>{4.5f, 10, 0, 3})) << "only changes notify";
    // The position within the range: 3 between 0 and 10.
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.3f);

    s->SetValueWithoutNotify(8);
    EXPECT_EQ(s->value(), 8);
    // Still four: the value moved to 8 without reaching the listener.
    EXPECT_EQ(seen.size(), 4u);
    s->maxValue = 5;
    // maxValue is a plain field, so nothing runs when it changes; value() itself has to hold the 8
    // down to the new limit.
    EXPECT_EQ(s->value(), 5) << "a narrower range clamps what is read";
}

// ---- scroll view --------------------------------------------------------------------------

TEST_F(UiTest, ScrollViewSlidesItsContentAsItsScrollbarMoves) {
    auto canvasGo = GameObject::Create("Canvas");
    canvasGo->AddComponent<Canvas>();
    auto viewGo = Child(canvasGo, "View");
    auto viewRect = viewGo->AddComponent<UiRect>();
    viewRect->sizeDelta = {1200, 500};
    auto contentGo = Child(viewGo, "Content");
    auto content = contentGo->AddComponent<UiRect>();
    content->sizeDelta = {2100, 500};
    // The content is centred on its anchor: half its width is 1050, so its left end is at 450 -
    // 1050 = -600, which is where the 1200 wide view begins.
    content->anchoredPosition = {450, 10};  // its left end at the view's
    auto barGo = Child(canvasGo, "Bar");
    barGo->AddComponent<UiRect>();
    auto bar = barGo->AddComponent<Scrollbar>();
    auto view = viewGo->AddComponent<ScrollRect>();
    view->content = content;
    view->horizontalScrollbar = bar;
    // Travel is the part of the content that does not fit: 2100 - 1200.
    EXPECT_FLOAT_EQ(view->travel(), 900);

    struct Step {
        float value, x;
    };
    // The expected x is 450 - 900 * value, so 0.25 gives 225. Going back to 0 at the end shows
    // that the position follows from the bar's value and does not drift from step to step.
    const Step steps[] = {{0, 450}, {1, -450}, {0.5f, 0}, {0.25f, 225}, {0, 450}};
    for (const auto& st : steps) {
        bar->setValue(st.value);
        // The view takes over the bar's value during a frame, so one has to run before the
        // position is read.
        world().Frame();
        EXPECT_FLOAT_EQ(content->anchoredPosition.x, st.x) << "value " << st.value;
        EXPECT_FLOAT_EQ(content->anchoredPosition.y, 10) << "only along x";
    }
    // Content that fits the view does not move.
    content->sizeDelta = {800, 500};
    bar->setValue(1);
    world().Frame();
    // 800 in 1200 would give a negative travel; it stops at 0, and the content stays at the 450 of
    // the last step although the bar is at its end.
    EXPECT_FLOAT_EQ(view->travel(), 0);
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, 450);
    // A view whose content is gone is left alone.
    content->gameObject().transform().SetParent(nullptr, false);
    // The view itself lives on with an empty content reference, and its next frame has to cope
    // with that.
    view->content = {};
    EXPECT_NO_THROW(world().Frame());
}

// ---- layout -------------------------------------------------------------------------------

TEST_F(UiTest, UiRectScreenRectangles) {
    // Anchors are fractions of the parent's rectangle and span a box; size is added to that span,
    // position shifts the pivot, and the result is in screen pixels with y growing upwards from
    // the lower left corner.
    struct Case {
        const char* name;
        Vector2 screen;
        Vector2 anchorMin, anchorMax, pivot, position, size;
        Rect expect;
    };
    const Vector2 mid{0.5f, 0.5f};
    // Centred: the middle (960, 540) less half of 200 by 100 gives (860, 490). Upper right: 1920 -
    // 20 - 200 = 1700 and 1080 - 30 - 100 = 950. At 1280x720 the scale is 720 / 1080, so 300 by
    // 150 units become 200 by 100 pixels. The strip at 960x540 is halved to 100 high and starts at
    // 540 - 100 = 440.
    const Case cases[] = {
        {"centred at reference size",
         {1920, 1080},
         mid,
         mid,
         mid,
         {},
         {200, 100},
         {860, 490, 200, 100}},
        {"moved by anchoredPosition",
         {1920, 1080},
         mid,
         mid,
         mid,
         {100, -40},
         {200, 100},
         {960, 450, 200, 100}},
        {"lower left corner, pivot at its corner",
         {1920, 1080},
         {0, 0},
         {0, 0},
         {0, 0},
         {20, 30},
         {200, 100},
         {20, 30, 200, 100}},
        {"upper right corner, pivot at its corner",
         {1920, 1080},
         {1, 1},
         {1, 1},
         {1, 1},
         {-20, -30},
         {200, 100},
         {1700, 950, 200, 100}},
        {"stretched over the canvas",
         {1920, 1080},
         {0, 0},
         {1, 1},
         mid,
         {},
         {0, 0},
         {0, 0, 1920, 1080}},
        {"stretched with a 10 unit margin",
         {1920, 1080},
         {0, 0},
         {1, 1},
         mid,
         {},
         {-20, -20},
         {10, 10, 1900, 1060}},
        {"smaller screen scales by height",
         {1280, 720},
         mid,
         mid,
         mid,
         {},
         {300, 150},
         {540, 310, 200, 100}},
        {"wider screen: canvas is wider, not taller",
         {2400, 1080},
         {1, 0},
         {1, 0},
         {1, 0},
         {},
         {100, 100},
         {2300, 0, 100, 100}},
        {"top strip on a small screen",
         {960, 540},
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {},
         {0, 200},
         {0, 440, 960, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvasGo = GameObject::Create("Canvas");
        canvasGo->AddComponent<Canvas>();
        auto go = Child(canvasGo, "Box");
        auto r = go->AddComponent<UiRect>();
        r->anchorMin = c.anchorMin;
        r->anchorMax = c.anchorMax;
        r->pivot = c.pivot;
        r->anchoredPosition = c.position;
        r->sizeDelta = c.size;
        // The rectangle is worked out on request from the given screen size; no frame has to run
        // first.
        const Rect got = r->ScreenRect(c.screen);
        // Compared with a tolerance because scales such as 2/3 are not exact in floating point.
        EXPECT_NEAR(got.x, c.expect.x, 1e-3);
        EXPECT_NEAR(got.y, c.expect.y, 1e-3);
        EXPECT_NEAR(got.width, c.expect.width, 1e-3);
        EXPECT_NEAR(got.height, c.expect.height, 1e-3);
        GameObject::DestroyImmediate(canvasGo);
    }
}

TEST_F(UiTest, UiRectNestsInParentRectsAndSkipsPlainObjects) {
    auto canvasGo = GameObject::Create("Canvas");
    canvasGo->AddComponent<Canvas>();
    // The canvas's own rect is ignored: the canvas fills the screen.
    canvasGo->AddComponent<UiRect>()->sizeDelta = {5, 5};
    auto panel = Child(canvasGo, "Panel");
    auto pr = panel->AddComponent<UiRect>();
    // With anchors and pivot all in the lower left corner, anchoredPosition is simply that corner
    // of the panel.
    pr->anchorMin = pr->anchorMax = pr->pivot = {0, 0};
    pr->anchoredPosition = {100, 100};
    pr->sizeDelta = {400, 200};
    auto group = Child(panel, "Group");  // no rect: passes its parent's through
    auto item = Child(group, "Item");
    auto ir = item->AddComponent<UiRect>();
    // Anchored to the right half of the panel: x from 300 to 500, less 10 of width, is 190; the
    // height is 200 - 20 = 180. The pivot at the lower left keeps that corner fixed while the size
    // shrinks.
    ir->anchorMin = {0.5f, 0};
    ir->anchorMax = {1, 1};
    ir->pivot = {0, 0};
    ir->sizeDelta = {-10, -20};

    EXPECT_EQ(pr->ScreenRect({1920, 1080}), Rect(100, 100, 400, 200));
    EXPECT_EQ(ir->ScreenRect({1920, 1080}), Rect(300, 100, 190, 180));
    // Half the reference height halves position and size alike, while CanvasRect below stays in
    // canvas units and is the same on both screens.
    EXPECT_EQ(ir->ScreenRect({960, 540}), Rect(150, 50, 95, 90));
    EXPECT_EQ(ir->CanvasRect({960, 540}), Rect(300, 100, 190, 180));
}

TEST_F(UiTest, CanvasReferenceResolutionSetsTheScale) {
    auto canvasGo = GameObject::Create("Canvas");
    canvasGo->AddComponent<Canvas>()->referenceResolution = {800, 600};
    auto r = Child(canvasGo, "Box")->AddComponent<UiRect>();
    r->sizeDelta = {100, 100};
    // The scale follows height, 1200 / 600 = 2; by width it would be 1.5. The box is 200 wide
    // around the middle at 600, so it starts at 500.
    EXPECT_EQ(r->ScreenRect({1200, 1200}), Rect(500, 500, 200, 200));
}

// ---- hit test -----------------------------------------------------------------------------

class HitTest : public UiTest {
  protected:
    // The same size as the reference resolution, so the scale is 1 and element sizes can be read
    // as pixels.
    const Vector2 screen{1920, 1080};
    const Vector2 centre{960, 540};

    Ref<GameObject> NewCanvas(const std::string& name, int sorting) {
        auto g = GameObject::Create(name);
        g->AddComponent<Canvas>()->sortingOrder = sorting;
        return g;
    }
    // A centred element of that size.
    template <class T>
    Ref<T> Element(const Ref<GameObject>& parent, const std::string& name, Vector2 size) {
        // Without anchors set, the rectangle lies around the middle of its parent, so elements
        // made here overlap at the centre point and compete for the hit there.
        auto g = Child(parent, name);
        g->AddComponent<UiRect>()->sizeDelta = size;
        return g->AddComponent<T>();
    }
};

TEST_F(HitTest, LaterInHierarchyIsOnTop) {
    auto canvas = NewCanvas("Canvas", 0);
    auto under = Element<Button>(canvas, "Under", {400, 400});
    auto over = Element<Button>(canvas, "Over", {100, 100});
    EXPECT_EQ(Ui::ButtonAt(centre, screen), over);
    // 150 to the right is x = 1110: past the small button, which ends at 1010, and still within
    // the large one, which ends at 1160.
    EXPECT_EQ(Ui::ButtonAt(centre + Vector2(150, 0), screen), under);
    EXPECT_EQ(Ui::ButtonAt({5, 5}, screen), nullptr);
    over->gameObject().SetActive(false);
    EXPECT_EQ(Ui::ButtonAt(centre, screen), under);
}

TEST_F(HitTest, HigherSortingOrderWinsOverHierarchyOrder) {
    // Created first and so earlier in the hierarchy: by order alone "B" would be on top, and only
    // the sorting order can turn that round.
    auto top = NewCanvas("Top", 5);
    auto low = NewCanvas("Low", 0);
    auto onTop = Element<Button>(top, "A", {100, 100});
    Element<Button>(low, "B", {100, 100});
    EXPECT_EQ(Ui::ButtonAt(centre, screen), onTop);
}

TEST_F(HitTest, ImagesShieldWhatLiesBelowAndLabelsClickTheirButton) {
    auto canvas = NewCanvas("Canvas", 0);
    auto button = Element<Button>(canvas, "Play", {300, 100});
    // A label on the button: hits resolve to the button.
    auto label = Child(Ref<GameObject>(&button->gameObject()), "Label");
    label->AddComponent<UiRect>()->sizeDelta = {50, 50};
    label->AddComponent<Image>();
    // The label's image is what lies on top here; the hit climbs from it to the button above it in
    // the hierarchy.
    EXPECT_EQ(Ui::ButtonAt(centre, screen), button);

    auto overlay = Element<Image>(canvas, "Overlay", {1920, 1080});
    // The overlay has no button on itself or above it, yet it still ends the search: the result is
    // null, not the button behind it.
    EXPECT_EQ(Ui::ButtonAt(centre, screen), nullptr);
    overlay->raycastTarget = false;
    EXPECT_EQ(Ui::ButtonAt(centre, screen), button);
    // Switched back on so that the group added next is the one reason left for the hit to pass
    // through.
    overlay->raycastTarget = true;
    overlay->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(Ui::ButtonAt(centre, screen), button);
}

TEST_F(HitTest, ANonInteractableButtonIsStillHit) {
    auto canvas = NewCanvas("Canvas", 0);
    Element<Button>(canvas, "Under", {400, 400});
    auto over = Element<Button>(canvas, "Over", {100, 100});
    over->interactable = false;
    // The hit test does not look at interactable: the button still covers the one below it, so a
    // click on it cannot land on "Under". The refusal comes later, in Press.
    EXPECT_EQ(Ui::ButtonAt(centre, screen), over);
    EXPECT_FALSE(over->Press());
}

// ---- registered fields --------------------------------------------------------------------

TEST(UiRegistry, SceneFieldNamesAndKinds) {
    // A field looked up by the names of its type and itself, and the kind of value it must hold;
    // renaming or retyping a registered field fails here.
    struct Case {
        const char* type;
        const char* field;
        FieldKind kind;
    };
    const Case cases[] = {
        {"Text", "text", FieldKind::String},
        {"Text", "color", FieldKind::Color},
        {"Text", "fontSize", FieldKind::Int},
        {"Text", "alignment", FieldKind::Enum},
        {"Button", "interactable", FieldKind::Bool},
        {"Button", "onClick", FieldKind::Array},
        {"Image", "color", FieldKind::Color},
        {"Image", "sprite", FieldKind::String},
        {"Image", "fillAmount", FieldKind::Float},
        {"Image", "fillMethod", FieldKind::Enum},
        {"Image", "raycastTarget", FieldKind::Bool},
        {"Slider", "value", FieldKind::Float},
        {"Slider", "wholeNumbers", FieldKind::Bool},
        {"Scrollbar", "size", FieldKind::Float},
        {"CanvasGroup", "blocksRaycasts", FieldKind::Bool},
        {"Canvas", "referenceResolution", FieldKind::Vector2},
        {"Canvas", "sortingOrder", FieldKind::Int},
        {"UiRect", "anchoredPosition", FieldKind::Vector2},
        {"UiRect", "sizeDelta", FieldKind::Vector2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.field);
        const TypeInfo* t = Registry::Find(c.type);
        // A missing type or field ends the whole test, not just this row, because the lines that
        // follow would dereference null.
        ASSERT_NE(t, nullptr);
        const FieldInfo* f = t->FindField(c.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->type->kind, c.kind);
    }
    // Dereferenced without a check: the loop above has already proved that this field and onClick
    // below exist.
    const FieldType& align = *Registry::Find("Text")->FindField("alignment")->type;
    ASSERT_EQ(align.enumNames.size(), 9u);
    // Nine names, so index 4 is the middle one; the order matters where an alignment is given as a
    // number.
    EXPECT_EQ(align.enumNames[4], "MiddleCenter");
    const FieldType& onClick = *Registry::Find("Button")->FindField("onClick")->type;
    // Has to hold before the record is looked into: onClick is an array whose elements are records
    // with named parts.
    ASSERT_EQ(onClick.element->kind, FieldKind::Record);
    EXPECT_NE(onClick.element->record->Find("target"), nullptr);
    EXPECT_NE(onClick.element->record->Find("handler"), nullptr);
}

}  // namespace
