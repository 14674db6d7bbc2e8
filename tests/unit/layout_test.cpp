// The layout rule on small screens built for each case: what it finds covered, what it lets be
// (a control's own label, a panel that hides what it covers, a carousel's waiting cards), and
// where DejaVu Sans puts a text's ink.
#include "app/launch/layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/ui.h"
#include "menu/SwipeMenu.h"
#include "world_fixture.h"

namespace {

using host::GameObject;
using host::Ref;
using host::Vector2;
using host::ads::AdFormat;
using host::ads::AdPosition;
using host::ads::AdSize;

// Both screens are 1080 high, so they differ only in width. From the canvas's centre, the side
// edges lie at 960 on the 16:9 screen and at 720 on the 4:3 one.
constexpr Vector2 k169{1920, 1080}, k43{1440, 1080};

// The members are public because the case lambdas reach them through a `Layout&`. A test body
// belongs to a derived class and could not use protected members through a reference to the base.
class Layout : public vyktest::WorldTest {
  public:
    void SetUp() override {
        world().Boot();
        canvas_ = GameObject::Create("Canvas");
        canvas_->AddComponent<host::Canvas>();
    }
    // A rect centred at `at` from the canvas's centre.
    Ref<GameObject> Rect(const std::string& name, Vector2 at, Vector2 size,
                         Ref<GameObject> parent = {}) {
        // With no parent given, the rect hangs directly under the canvas, which gives the
        // "/Canvas/Name" paths that the expected fault lines spell out.
        auto g = vyktest::Child(parent ? parent : canvas_, name);
        auto r = g->AddComponent<host::UiRect>();
        r->anchoredPosition = at;
        r->sizeDelta = size;
        return g;
    }
    Ref<GameObject> Button(const std::string& name, Vector2 at, Vector2 size = {300, 100},
                           Ref<GameObject> parent = {}) {
        auto g = Rect(name, at, size, parent);
        g->AddComponent<host::Image>();
        g->AddComponent<host::Button>();
        return g;
    }
    Ref<GameObject> Label(const std::string& name, const std::string& text, Vector2 at,
                          Vector2 size, Ref<GameObject> parent = {}) {
        auto g = Rect(name, at, size, parent);
        auto t = g->AddComponent<host::Text>();
        t->text = text;
        t->fontSize = 40;
        t->alignment = host::TextAlign::MiddleCenter;
        return g;
    }
    // A full-screen cover of that alpha, taking the touches.
    Ref<GameObject> Cover(const std::string& name, float alpha) {
        // The anchors span the whole parent and `sizeDelta` adds nothing, so the cover fills
        // whichever screen size is checked. Being created after the control in a case, it is the
        // later sibling and is drawn over it.
        auto g = vyktest::Child(canvas_, name);
        auto r = g->AddComponent<host::UiRect>();
        r->anchorMin = {0, 0};
        r->anchorMax = {1, 1};
        r->sizeDelta = {0, 0};
        g->AddComponent<host::Image>()->color = {0, 0, 0, alpha};
        return g;
    }
    std::string Faults(Vector2 screen, std::vector<app::layout::AdBox> ads = {}) {
        // Each fault becomes one line made of the control's path, a space and the finding, so an
        // empty string means that the check found nothing.
        std::string out;
        for (const auto& f : app::layout::Check(world(), screen, ads))
            out += f.control + " " + f.what + "\n";
        return out;
    }
    Ref<GameObject> canvas_;
};

const app::layout::AdBox kBanner{AdFormat::Banner, AdSize::Banner(), AdPosition::Bottom};
const app::layout::AdBox kLarge{AdFormat::LargeBanner, AdSize::MediumRectangle(),
                                AdPosition::BottomLeft};

TEST_F(Layout, EachWayACoverIsFoundAndNamed) {
    struct Case {
        const char* name;
        std::function<void(Layout&)> build;
        Vector2 screen;
        std::vector<app::layout::AdBox> ads;
        const char* found;  // a fault line's start and what it says, "" for none
    };
    // Positions count from the screen's centre with y upwards. Play spans x -150 to 150 and y -50
    // to 50, Quit x -50 to 250 and y -20 to 80. They share 200 by 70, which is 14000 of a button's
    // 30000, hence 47%. Exit at x 750 spans 615 to 885, so 105 of its 270 units lie inside the 4:3
    // edge at 720, hence 39%, while it fits a 16:9 screen whole.
    const std::vector<Case> cases = {
        {"apart, with their own labels",
         [](Layout& t) {
             t.Label("Label", "PLAY", {0, 0}, {280, 80}, t.Button("Play", {-200, 0}));
             t.Button("Quit", {200, 0});
         },
         k169,
         {kBanner},
         ""},
        {"two controls overlapping",
         [](Layout& t) {
             t.Button("Play", {0, 0});
             t.Button("Quit", {100, 30});
         },
         k169,
         {},
         "/Canvas/Play overlaps the control /Canvas/Quit (47% of it)"},
        {"under the banner",
         [](Layout& t) {
             // The button spans y -470 to -370 above a screen bottom at -540. Being 80% covered
             // puts the banner's top at -390, which is 150 units up.
             t.Button("Buy", {0, -420});
         },
         k169,
         {kBanner},
         "/Canvas/Buy lies 80% under the banner (Bottom)"},
        {"under the large banner",
         [](Layout& t) {
             t.Button("Play", {-700, -200});
         },
         k169,
         {kLarge},
         "/Canvas/Play lies 100% under the large banner (BottomLeft)"},
        {"a label over a control",
         [](Layout& t) {
             t.Button("Exit", {0, 0});
             t.Label("Step", "STEP 12 OF 12", {0, 0}, {600, 60});
         },
         k169,
         {},
         "/Canvas/Exit overlaps the label /Canvas/Step \"STEP 12 OF 12\""},
        {"a label's box over a control, its ink clear",
         [](Layout& t) {
             // The button reaches up to y 5 and the label's box down to -10, so the two boxes do
             // overlap. No fault is expected because the drawn text, not its box, is what has to
             // stay clear.
             t.Button("Exit", {0, -45});
             t.Label("Step", "STEP", {0, 20}, {600, 60});
         },
         k169,
         {},
         ""},
        {"off a 4:3 screen, not a 16:9 one",
         [](Layout& t) {
             t.Button("Exit", {750, 0}, {270, 100});
         },
         k43,
         {},
         "/Canvas/Exit lies partly off the screen (39% on it)"},
        {"wholly off the screen",
         [](Layout& t) {
             t.Button("Left", {-840, 0}, {110, 170});
         },
         k43,
         {},
         "/Canvas/Left lies off the screen"},
        {"a carousel's card waiting beyond the edge",
         [](Layout& t) {
             // The card spans x 700 to 1100, so only 20 of its 400 units are on the 4:3 screen.
             // The `SwipeMenu` on its parent is what excuses it; the plain Exit button above is
             // reported for less.
             auto packs = t.Rect("Packs", {0, 0}, {1920, 1080});
             packs->AddComponent<vyk::SwipeMenu>();
             t.Button("Kingpin", {900, 0}, {400, 500}, packs);
         },
         k43,
         {},
         ""},
        {"behind a panel that shows it through",
         [](Layout& t) {
             // This case and the two after it differ mainly in the cover's alpha. At 0.7 the
             // button still shows through, at 0.95 it counts as hidden and is let be, and at 0 the
             // cover is unseen but still blocks touches.
             t.Button("Resume", {0, 0});
             t.Cover("Controls", 0.7f);
         },
         k169,
         {},
         "/Canvas/Resume shows through /Canvas/Controls, which is drawn over it and takes its "
         "touches"},
        {"behind a panel that hides it",
         [](Layout& t) {
             t.Button("Resume", {0, 0});
             t.Cover("Controls", 0.95f);
         },
         k169,
         {},
         ""},
        {"behind a cover that cannot be seen but takes the touches",
         [](Layout& t) {
             t.Button("Pause", {0, 0});
             t.Cover("Wait", 0);
         },
         k169,
         {},
         "/Canvas/Pause is behind /Canvas/Wait, which cannot be seen but takes its touches"},
        {"a label under the large banner",
         [](Layout& t) {
             t.Label("Title", "LOADING", {-300, 0}, {1000, 140});
         },
         k169,
         {kLarge},
         "the label /Canvas/Title \"LOADING\" lies"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.build(*this);
        const std::string found = Faults(c.screen, c.ads);
        // An expected "" needs its own exact comparison, because searching any string for an empty
        // one succeeds and the case would pass whatever faults were found.
        if (std::string(c.found).empty())
            EXPECT_EQ(found, "");
        else
            EXPECT_NE(found.find(c.found), std::string::npos) << found;
        // The next case starts from an empty canvas.
        GameObject::DestroyImmediate(canvas_);
        // `SetUp` runs once for the whole table, so the canvas has to be rebuilt here for the next
        // case's `build` to have a parent for its controls.
        canvas_ = GameObject::Create("Canvas");
        canvas_->AddComponent<host::Canvas>();
    }
}

TEST(LayoutInk, WrapsAndAlignsAsTheWindowDrawsDejaVuSans) {
    const host::Rect box{0, 0, 600, 200};
    // "MOVE" at 40 px: M O V E advance 0.862 + 0.787 + 0.684 + 0.631 em.
    const host::Rect one = app::layout::TextInk("MOVE", 40, box, 4);  // MiddleCenter
    // The advances add up to 2.964 em, which at 40 px is about 118.6 px. Centred in the 600 wide
    // box, the ink's middle must then fall at x 300.
    EXPECT_NEAR(one.width, 40 * (0.862f + 0.787f + 0.684f + 0.631f), 0.5f);
    EXPECT_NEAR(one.x + one.width / 2, 300, 0.5f);
    // Wider than the box: two lines, as wide as the wider, the block as high as two lines.
    const host::Rect two = app::layout::TextInk(
        "Drag anywhere away from the controls to turn the camera", 40, box, 0);  // UpperLeft
    // The half pixel is slack for rounding. A height above 40 * 1.164, about 46.6 px or one line,
    // shows that the sentence wrapped instead of running out of the box.
    EXPECT_LE(two.width, 600.5f);
    EXPECT_GT(two.height, 40 * 1.164f);
    EXPECT_NEAR(two.x, 0, 0.01f);
    EXPECT_LE(two.y + two.height, 200.0f);
    EXPECT_EQ(app::layout::TextInk("", 40, box, 4).width, 0);
}

}  // namespace
