// The commands a recorded session is written in (app/scenario/recording/recorder.h), which also
// serve hand-written scripts:
//
//   session [fps N] [seed N] [platform NAME] [dev] [clock S]   the run's options, first of all
//   down NAME / up NAME        a control held from now until it is let go
//   pointer X,Y / pointer up X,Y   the primary pointer held at a point, or free there
//   screen W H                 the screen that press-at and slide points are on
//   press-at X,Y "PATH"        the click of the window: the topmost button at the point, which
//                              must be PATH, is pressed
//   slide T F                  the slider or scrollbar on T dragged to F of its length
//   overlays on|off            full-screen ads and purchases wait for `answer`, as in the window
//   answer close|earn|buy|cancel|fail   what the player answered the overlay
//   mark N                     a tester's mark; `vyk run --until-mark N` stops there
//   expect player X Y Z [~TOL] the player (the object tagged "Player", or the vehicle driven)
//                              is there
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "app/launch/options.h"
#include "app/scenario/language/scenario.h"
#include "app/scenario/recording/recorder.h"
#include "host/controls.h"
#include "host/object.h"
#include "host/ui.h"
#include "runtime/input.h"
#include "runtime/services/sandboxes.h"

namespace app {

namespace {

using host::Vector2;

// The screen of press-at and slide: a script's 1920 by 1080 until `screen` says otherwise.
struct ReplayScreen {
    Vector2 size{1920, 1080};
};
ReplayScreen& Screen() {
    static ReplayScreen s;
    return s;
}
ScenarioReset resetScreen([](runtime::World&) { Screen() = {}; });

std::string Show(double v) {
    return scenario::FormatFloat(v);
}

bool Whole(std::string_view text, int64_t lo, int64_t hi, int64_t& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && out >= lo && out <= hi;
}

Vector2 Point(ScenarioContext& s, size_t i) {
    const scenario::Word& w = s.arg(i);
    const size_t comma = w.text.find(',');
    double x = 0, y = 0;
    if (w.quoted || comma == std::string::npos ||
        !scenario::ParseNumber(std::string_view(w.text).substr(0, comma), x) ||
        !scenario::ParseNumber(std::string_view(w.text).substr(comma + 1), y) ||
        std::fabs(x) > 1e6 || std::fabs(y) > 1e6)
        s.Error("argument " + std::to_string(i + 1) + ": " + w.text +
                " is not a point X,Y in pixels");
    return {float(x), float(y)};
}

ScenarioCommand session("session", [](ScenarioContext& s) {
    if (s.world().booted() || s.world().frameCount() > 0)
        s.Error("comes before the game starts (the first command of a recording)");
    runtime::WorldOptions o = s.world().options();
    for (size_t i = 0; i < s.count(); ++i) {
        const std::string& what = s.Name(i);
        if (what == "dev") {
            o.development = true;
            continue;
        }
        if (what != "fps" && what != "seed" && what != "platform" && what != "clock")
            s.Error("argument " + std::to_string(i + 1) + ": " + what +
                    " is not one of fps, seed, platform, dev, clock");
        const std::string& value = s.Name(++i);
        int64_t n = 0;
        if (what == "fps") {
            if (!Whole(value, 1, 1000, n)) s.Error("fps takes a whole number from 1 to 1000");
            o.fps = int(n);
        } else if (what == "seed") {
            if (!Whole(value, 0, 4294967295LL, n))
                s.Error("seed takes a whole number from 0 to 4294967295");
            o.seed = uint32_t(n);
        } else if (what == "clock") {
            if (!Whole(value, 0, std::numeric_limits<int32_t>::max(), n))
                s.Error("clock takes the seconds since 2020, a whole number 0 or more");
            o.systemClock = true;
            o.calendarStart = n;
        } else {
            if (value != "ios" && value != "android" && value != HostPlatform())
                s.Error("platform takes ios, android or " + std::string(HostPlatform()) + ", not " +
                        value);
            o.platform = value;
        }
    }
    s.Reopen(o);
});

void SetHeld(ScenarioContext& s, bool down) {
    s.ArgCount(1);
    const std::string name = s.Name(0);
    if (std::string why = host::Controls::Refusal(name, host::ControlKind::Hold); !why.empty())
        s.Error(why);
    runtime::InputState::Of(s.game()).SetHeld(name, down);
}
ScenarioCommand down("down", [](ScenarioContext& s) { SetHeld(s, true); });
ScenarioCommand up("up", [](ScenarioContext& s) { SetHeld(s, false); });

ScenarioCommand pointer("pointer", [](ScenarioContext& s) {
    s.ArgCount(1, 2);
    const bool free = s.count() == 2;
    if (free && s.Choice(0, {"up"}) != 0) s.Error("expected pointer X,Y or pointer up X,Y");
    const Vector2 p = Point(s, free ? 1 : 0);
    runtime::InputState::Of(s.game()).SetPointer(!free, p);
});

ScenarioCommand screen("screen", [](ScenarioContext& s) {
    s.ArgCount(2);
    const int32_t w = s.Int(0), h = s.Int(1);
    if (w < 1 || h < 1 || w > 16384 || h > 16384) s.Error("a screen is 1 to 16384 pixels each way");
    Screen().size = {float(w), float(h)};
});

ScenarioCommand pressAt("press-at", [](ScenarioContext& s) {
    s.ArgCount(2);
    const Vector2 p = Point(s, 0);
    const std::string& want = s.Text(1);
    s.game();
    const host::Ref<host::Button> b = host::Ui::ButtonAt(p, Screen().size);
    if (!b) s.Fail("the button " + want + " at " + s.arg(0).text, "no button there");
    const std::string found = b->gameObject().path();
    if (found != want) s.Fail("the button " + want + " at " + s.arg(0).text, found);
    const std::string why = b->PressRefusal();
    if (!why.empty()) s.Fail(found + " to take the click", why);
    b->Press();
});

ScenarioCommand slide("slide", [](ScenarioContext& s) {
    s.ArgCount(2);
    host::GameObject& g = s.Object(0);
    const double t = s.Number(1);
    if (!(t >= 0 && t <= 1)) s.Error("a slide goes to 0 to 1 of the length, not " + Show(t));
    if (auto slider = g.GetComponent<host::Slider>())
        slider->setNormalizedValue(float(t));
    else if (auto bar = g.GetComponent<host::Scrollbar>())
        bar->setValue(float(t));
    else
        s.Error(g.path() + " has no slider or scrollbar");
});

ScenarioCommand overlays("overlays", [](ScenarioContext& s) {
    s.ArgCount(1);
    const bool on = s.Choice(0, {"off", "on"}) == 1;
    auto* ads = s.world().Get<runtime::AdsSandbox>();
    auto* store = s.world().Get<runtime::PurchasesSandbox>();
    if (!ads || !store) s.Error("the ad networks and purchases are not running in this game");
    ads->SetInteractive(on);
    store->SetInteractive(on);
});

ScenarioCommand answer("answer", [](ScenarioContext& s) {
    s.ArgCount(1);
    const size_t how = s.Choice(0, {"close", "earn", "buy", "cancel", "fail"});
    runtime::World& w = s.game();
    if (how <= 1) {
        auto* ads = w.Get<runtime::AdsSandbox>();
        if (!ads || !ads->Showing()) s.Fail("a full-screen ad on screen to answer", "none");
        ads->Dismiss(how == 1);
        return;
    }
    auto* store = w.Get<runtime::PurchasesSandbox>();
    if (!store || !store->Pending()) s.Fail("a purchase waiting for an answer", "none");
    store->Answer(how == 2   ? runtime::StoreOutcome::Succeed
                  : how == 3 ? runtime::StoreOutcome::Cancel
                             : runtime::StoreOutcome::Fail);
});

ScenarioCommand mark("mark", [](ScenarioContext& s) {
    s.ArgCount(1);
    const int32_t n = s.Count(0);
    if (n < 1) s.Error("marks count from 1");
    if (s.untilMark() == n) throw ScenarioStop("mark " + std::to_string(n));
});

ScenarioExpectation player("player", [](ScenarioContext& s) {
    s.ArgCount(3, 4);
    const host::Vector3 want{float(s.Number(0)), float(s.Number(1)), float(s.Number(2))};
    double tol = 0.5;
    if (s.count() == 4) {
        const scenario::Word& w = s.arg(3);
        if (w.quoted || w.text.size() < 2 || w.text[0] != '~' ||
            !scenario::ParseNumber(std::string_view(w.text).substr(1), tol) || tol < 0)
            s.Error("argument 4: a tolerance is written ~TOL, not " + w.text);
    }
    s.game();
    auto g = RecordedPlayer();
    if (!g)
        s.Fail("the player at " + Show(want.x) + " " + Show(want.y) + " " + Show(want.z),
               "no active object tagged Player and no vehicle driven");
    const host::Vector3 p = g->transform().position();
    if (!(host::Vector3::Distance(p, want) <= tol))
        s.Fail("the player at " + Show(want.x) + " " + Show(want.y) + " " + Show(want.z) + " (~" +
                   Show(tol) + ")",
               Show(p.x) + " " + Show(p.y) + " " + Show(p.z) + ", " +
                   Show(host::Vector3::Distance(p, want)) + " from it");
});

}  // namespace

}  // namespace app
