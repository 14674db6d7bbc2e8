// The script command of a finger's tap on the screen:
//
//   touch T|X,Y   a finger goes down and lifts at the centre of UI object T (a target with a
//                 UiRect) or at the point X,Y in pixels from the lower left of the run's screen
//                 of 1920 by 1080. What it lands on is found by the hit test the window's fingers
//                 use (host::Ui::ButtonAt): the topmost element that takes raycasts there. So a
//                 panel in front of T takes the touch, and the command fails saying what covers
//                 T; a button that is there but not interactable fails as well. A banner the ad
//                 networks have on screen lies over the game, as in the window: a touch on it
//                 reaches nothing below.
#include <cmath>
#include <string>

#include "app/launch/layout.h"
#include "app/scenario/language/scenario.h"
#include "host/object.h"
#include "host/ui.h"

namespace app {

namespace {

using host::Vector2;

constexpr Vector2 kScreen{1920, 1080};  // the canvases' reference resolution

std::string Shown(Vector2 p) {
    return scenario::FormatFloat(p.x) + "," + scenario::FormatFloat(p.y);
}

bool Coordinate(std::string_view text, float& out) {
    double v = 0;
    if (!scenario::ParseNumber(text, v) || std::fabs(v) > 1e6) return false;
    out = float(v);
    return true;
}

// What covers a point: the element in front, and the button it belongs to.
std::string InFront(Vector2 p) {
    const auto element = host::Ui::ElementAt(p, kScreen);
    if (!element.alive()) return "nothing there";
    const auto button = host::Ui::ButtonAt(p, kScreen);
    if (!button.alive()) return element->path() + " in front (no button)";
    if (&button->gameObject() == element.get()) return "the button " + element->path();
    return element->path() + " of the button " + button->gameObject().path();
}

ScenarioCommand touch("touch", [](ScenarioContext& s) {
    s.ArgCount(1);
    s.game();
    const scenario::Word& w = s.arg(0);
    const size_t comma = w.text.find(',');
    Vector2 p;
    host::Ref<host::Button> meant;  // the button of T, when a UI object is touched
    std::string what;
    if (!w.quoted && comma != std::string::npos && !scenario::LooksLikeTarget(w.text)) {
        if (!Coordinate(std::string_view(w.text).substr(0, comma), p.x) ||
            !Coordinate(std::string_view(w.text).substr(comma + 1), p.y))
            s.Error(w.text + " is not a point X,Y in pixels");
        what = Shown(p);
    } else {
        host::GameObject& object = s.Object(0);
        auto rect = object.GetComponent<host::UiRect>();
        if (!rect) s.Error(object.path() + " is no UI object (it has no UiRect)");
        if (!object.activeInHierarchy())
            s.Fail(object.path() + " to take the touch", "it is not shown (inactive)");
        p = rect->ScreenRect(kScreen).center();
        for (const host::GameObject* g = &object; g && !meant; g = g->parent())
            meant = g->GetComponent<host::Button>();
        if (!meant) s.Error(object.path() + " is on no button");
        what = object.path() + " (at " + Shown(p) + ")";
    }
    for (const auto& ad : layout::AdsOnScreen(s.game())) {
        host::Rect r = layout::AdRect(ad.size, ad.position, kScreen);
        r.y = kScreen.y - r.y - r.height;  // y up
        if (r.Contains(p))
            s.Fail(what + " to take the touch",
                   std::string(ad.format == host::ads::AdFormat::LargeBanner ? "the large banner"
                                                                             : "the banner") +
                       " in front");
    }
    const auto hit = host::Ui::ButtonAt(p, kScreen);
    if (!hit.alive() || (meant && hit.get() != meant.get()))
        s.Fail(what + " to take the touch", InFront(p));
    if (!hit->Press())
        s.Fail(what + " to take the touch", hit->gameObject().path() + " not interactable");
});

}  // namespace

}  // namespace app
