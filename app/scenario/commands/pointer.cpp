// The script command of the pointer: a drag across the screen, as a finger or the mouse makes it.
//
//   drag FROM TO S   the pointer goes down at FROM, moves in a straight line to TO over S seconds
//                    (one step a frame, the last at TO) and lifts at TO. FROM and TO are each a
//                    UI object (the centre of its rectangle) or a point X,Y in pixels from the
//                    lower left of the run's screen of 1920 by 1080. A slider or scrollbar under
//                    FROM follows the pointer along its length, as its handle under a finger does.
#include <charconv>
#include <cmath>
#include <string>

#include "app/scenario/language/scenario.h"
#include "host/object.h"
#include "host/ui.h"
#include "runtime/input.h"

namespace app {

namespace {

using host::Vector2;

// The screen a script's pointer moves on: the canvases' reference resolution.
constexpr Vector2 kScreen{1920, 1080};

bool ParseCoordinate(std::string_view text, float& out) {
    double v = 0;
    if (!scenario::ParseNumber(text, v) || std::fabs(v) > 1e6) return false;
    out = float(v);
    return true;
}

Vector2 PointArg(ScenarioContext& s, size_t i) {
    const scenario::Word& w = s.arg(i);
    const size_t comma = w.text.find(',');
    if (!w.quoted && comma != std::string::npos) {
        Vector2 p;
        if (!ParseCoordinate(std::string_view(w.text).substr(0, comma), p.x) ||
            !ParseCoordinate(std::string_view(w.text).substr(comma + 1), p.y))
            s.Error("argument " + std::to_string(i + 1) + ": " + w.text +
                    " is not a point X,Y in pixels");
        return p;
    }
    host::GameObject& object = s.Object(i);
    auto rect = object.GetComponent<host::UiRect>();
    if (!rect)
        s.Error("argument " + std::to_string(i + 1) + ": " + object.path() +
                " is no UI object (it has no UiRect)");
    return rect->ScreenRect(kScreen).center();
}

// The topmost active slider or scrollbar whose rectangle holds the point, as its fraction of the
// length along x; the later in hierarchy order wins, as for buttons.
struct Handle {
    host::Ref<host::Slider> slider;
    host::Ref<host::Scrollbar> bar;
    host::Rect rect;

    void Follow(Vector2 p) const {
        if (rect.width <= 0) return;
        const float t = host::Mathf::Clamp01((p.x - rect.xMin()) / rect.width);
        if (slider.alive() && slider->interactable) slider->setNormalizedValue(t);
        if (bar.alive() && bar->interactable) bar->setValue(t);
    }
};

template <class T>
bool Under(const host::Ref<T>& c, Vector2 p, host::Rect& rect) {
    if (!c->gameObject().activeInHierarchy() || !c->enabled()) return false;
    auto r = c->gameObject().template GetComponent<host::UiRect>();
    if (!r) return false;
    rect = r->ScreenRect(kScreen);
    return p.x >= rect.xMin() && p.x <= rect.xMax() && p.y >= rect.yMin() && p.y <= rect.yMax();
}

Handle HandleAt(Vector2 p) {
    Handle h;
    host::Rect rect;
    for (auto& s : host::GameObject::FindObjectsOfType<host::Slider>(false))
        if (Under(s, p, rect)) h = {s, {}, rect};
    for (auto& b : host::GameObject::FindObjectsOfType<host::Scrollbar>(false))
        if (Under(b, p, rect)) h = {{}, b, rect};
    return h;
}

ScenarioCommand drag("drag", [](ScenarioContext& s) {
    s.ArgCount(3);
    s.game();
    const Vector2 from = PointArg(s, 0);
    const Vector2 to = PointArg(s, 1);
    const double seconds = s.Number(2);
    if (seconds < 0) s.Error("a drag lasts 0 seconds or more");
    const double frames = std::round(seconds * s.world().options().fps);
    if (frames >= 1e6) s.Error("a drag of " + s.arg(2).text + " seconds is too long");
    const int steps = std::max(1, int(frames));

    runtime::InputState& input = runtime::InputState::Of(s.game());
    const Handle handle = HandleAt(from);
    input.SetPointer(true, from);
    handle.Follow(from);
    for (int k = 1; k <= steps; ++k) {
        const float t = float(k) / float(steps);
        const Vector2 p{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        s.RunFrames(1);
        // The pointer moves between frames, as the window feeds it before each frame.
        input.SetPointer(true, p);
        handle.Follow(p);
    }
    s.RunFrames(1);
    input.SetPointer(false, to);
});

}  // namespace

}  // namespace app
