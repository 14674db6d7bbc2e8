// The UI model: buttons and their listeners, image fades, sliders, layout rectangles and the
// UI hit test.
#include "host/ui.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "host/controls.h"
#include "runtime/scene_index.h"
#include "runtime/world.h"

namespace host {

namespace {

// The first enabled group on the object or an ancestor that keeps clicks off.
const CanvasGroup* BlockingGroup(const GameObject* g) {
    // The walk starts at the object itself, so a group on the button's own object counts too, and
    // the nearest blocking group is the one named in a refusal.
    for (; g; g = g->parent())
        for (const auto& c : g->components())
            if (auto* group = dynamic_cast<const CanvasGroup*>(c.get()))
                if (group->enabled() && !group->destroyed() &&
                    (!group->interactable || !group->blocksRaycasts))
                    return group;
    return nullptr;
}

// Looks at blocksRaycasts alone, where BlockingGroup also looks at interactable. A button under a
// group that is not interactable is therefore still found by the hit test and still covers what
// lies beneath it, though Press refuses it. Despite the name, a group on the object itself counts
// as well.
bool RaycastsBlockedAbove(const GameObject* g) {
    for (; g; g = g->parent())
        for (const auto& c : g->components())
            if (auto* group = dynamic_cast<const CanvasGroup*>(c.get()))
                if (group->enabled() && !group->destroyed() && !group->blocksRaycasts) return true;
    return false;
}

}  // namespace

// ---- button -------------------------------------------------------------------------------

void ButtonBinding::Call() const {
    // An empty or destroyed target makes the click do nothing, while a live target without a
    // fitting handler throws further down.
    if (!target.alive()) return;
    Component& t = *target;
    const TypeInfo* type = t.typeInfo();
    if (!type) throw std::runtime_error("target " + t.typeName() + " is not registered");
    const ArgKind kind = argument.kind();
    const HandlerInfo* h = type->FindHandler(handler, kind);
    // An int argument may go to a handler that takes a float, so a binding written with 1 still
    // reaches a float setter such as the slider's SetValue. The scene builder's Bind accepts the
    // same pairing; the two have to agree, or a binding that loads would throw when clicked.
    if (!h && kind == ArgKind::Int) h = type->FindHandler(handler, ArgKind::Float);
    if (!h)
        throw std::runtime_error("no handler " + handler + "(" + ArgKindName(kind) + ") on " +
                                 type->name);
    h->call(t, argument);
}

// Runs the bindings from the scene first, in their order, then the listeners added by code. The
// loop goes over a copy of onClick_ because a handler may change or release this button, and
// OnReleased clears the vector. Each call gets a Guard of its own.
void Button::Invoke() {
    runtime::World& w = runtime::World::Current();
    const auto bound = onClick_;
    for (const auto& b : bound) w.Guard(this, "onClick", [&] { b.Call(); });
    listeners_.InvokeEach([&](const std::function<void()>& f) { w.Guard(this, "onClick", f); });
}

// Lets go of the references held by the bindings and by whatever the listeners captured, so a
// button and a target that refer to each other do not keep one another counted.
void Button::OnReleased() {
    onClick_.clear();
    listeners_.RemoveAllListeners();
}

// An empty string means the button can be pressed. The tests run in a fixed order and the first
// that fails gives the reason: a disabled button in an inactive object reports "inactive". The
// destroyed test comes first, before gameObject() is used.
std::string Button::PressRefusal() const {
    if (destroyed()) return "destroyed";
    if (!gameObject().activeInHierarchy()) return "inactive";
    if (!enabled()) return "disabled";
    if (!interactable) return "not interactable";
    if (const CanvasGroup* g = BlockingGroup(&gameObject()))
        return "blocked by canvas group '" + g->gameObject().name() + "'";
    return {};
}

// The handlers have run by the time this returns. True says that the click was delivered, not that
// a handler did anything with it.
bool Button::Press() {
    if (!PressRefusal().empty()) return false;
    Invoke();
    return true;
}

void Button::Describe(TypeBuilder<Button>& type) {
    type.field("interactable", &Button::interactable).field("onClick", &Button::onClick_);
}

// ---- image --------------------------------------------------------------------------------

// Steps the running fades after every frame's updates.
class UiFades : public runtime::Subsystem {
  public:
    // An image is listed once however often its fade is restarted: the fade's state lives in the
    // image, so a new CrossFadeAlpha overwrites it and the existing entry goes on stepping it.
    void Add(Image* image) {
        for (const auto& r : running_)
            if (r.get() == image) return;
        running_.emplace_back(image);
    }
    void AfterUpdate(runtime::World& w) override {
        // Stepped from a copy kept between frames, so that a running fade allocates nothing.
        stepping_.assign(running_.begin(), running_.end());
        for (const auto& ref : stepping_) {
            if (!ref.alive()) continue;
            Image& im = *ref;
            Image::Fade& f = im.fade_;
            // A fade set up in the current frame waits for the next one, so it does not take in
            // the time of a frame that was already under way. Started in frame 10, it first moves
            // after the updates of frame 11.
            if (!f.active || f.startFrame >= w.frameCount()) continue;
            f.elapsed += f.realTime ? w.unscaledDeltaTime() : w.deltaTime();
            // With a duration of 0.5 and 0.2 elapsed, t is 0.4, and a fade from 1 to 0 stands at
            // alpha 0.6. Past the end t is held at exactly 1, so a long frame lands on the target
            // and does not overshoot it.
            const float t = f.elapsed >= f.duration ? 1.0f : f.elapsed / f.duration;
            im.color.a = std::lerp(f.from, f.to, t);
            if (t >= 1.0f) f.active = false;
        }
        // Clearing drops the references but keeps the vector's capacity for the next frame.
        stepping_.clear();
        // Finished fades and destroyed images leave here, as do fades that CrossFadeAlpha
        // cancelled with a zero duration. alive() has to be tested before the image is read.
        std::erase_if(running_, [](const Ref<Image>& r) { return !r.alive() || !r->fade_.active; });
    }

  private:
    std::vector<Ref<Image>> running_, stepping_;
};

static runtime::SubsystemRegistration g_fades([]() -> std::unique_ptr<runtime::Subsystem> {
    return std::make_unique<UiFades>();
});

// The fade begins at the alpha the image has now, so a call in the middle of another fade carries
// on from the value reached, without a jump.
void Image::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    if (destroyed()) return;
    // With no time to fade over, the alpha is set at once. Switching off a running fade matters
    // here: its next step would otherwise overwrite this alpha.
    if (duration <= 0) {
        fade_.active = false;
        color.a = alpha;
        return;
    }
    runtime::World& w = runtime::World::Current();
    fade_ = Fade{true, ignoreTimeScale, color.a, alpha, duration, 0, w.frameCount()};
    if (auto* s = w.Get<UiFades>()) s->Add(this);
}

std::vector<std::pair<std::string, std::string>> Image::Needs() const {
    const GameObject& g = gameObject();
    // Only a panel that is switched off in itself is of interest, since it is one that gets shown
    // later; a panel without raycastTarget does not stop clicks.
    if (!raycastTarget || !enabled() || g.activeSelf()) return {};
    auto rect = g.GetComponent<UiRect>();
    if (!rect) return {};
    // At the canvases' reference size; a panel of the whole screen at any size covers this.
    const Rect r = rect->ScreenRect({1920, 1080});
    // One unit of slack at each edge lets rounding in the layout pass: a rect from 0.5 to 1919.5
    // across still counts as covering the width.
    if (r.xMin() > 1 || r.yMin() > 1 || r.xMax() < 1919 || r.yMax() < 1079) return {};
    if (!g.GetComponentsInChildren<Button>(true).empty()) return {};
    // A cover run by a component of its own (a countdown, a loading screen) is that component's
    // to take away.
    for (const auto& c : g.components())
        if (!dynamic_cast<const UiRect*>(c.get()) && !dynamic_cast<const Image*>(c.get()) &&
            !dynamic_cast<const Text*>(c.get()) && !dynamic_cast<const CanvasGroup*>(c.get()) &&
            !dynamic_cast<const Canvas*>(c.get()))
            return {};
    return {{"raycastTarget",
             "a panel over the whole screen, shown later, without a button: once it shows, "
             "nothing takes the player out of it"}};
}

void Image::Describe(TypeBuilder<Image>& type) {
    type.field("color", &Image::color)
        .field("sprite", &Image::sprite)
        .field("fillAmount", &Image::fillAmount_)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("raycastTarget", &Image::raycastTarget);
    // The scene builder calls this after all fields are set, and only if its caller asked for
    // needs. What it returns does not make the load fail.
    type.needs(&Image::Needs);
}

// ---- slider, scrollbar --------------------------------------------------------------------

float Slider::Constrain(float v) const {
    // The two limits may be given in either order. With minValue 10 and maxValue 0 the range is
    // still 0 to 10, and 12 becomes 10.
    const float lo = Mathf::Min(minValue, maxValue), hi = Mathf::Max(minValue, maxValue);
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

// Constrained again on reading, because value_ can be out of range: a scene writes the field
// directly, and the limits are fields that may change after the value was set.
float Slider::value() const {
    return Constrain(value_);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Constrain(v);
}

// Listeners hear about a change in the constrained value, not about the call. On a slider from 0
// to 10 standing at 10, setting 15 gives 10 again and notifies nobody.
void Slider::setValue(float v) {
    const float before = value();
    value_ = Constrain(v);
    if (value_ == before) return;
    // A copy, so that all listeners of this change get the same number even if one of them sets
    // the slider again.
    const float now = value_;
    onValueChanged.InvokeEach([&](const std::function<void(float)>& f) {
        runtime::World::Current().Guard(this, "onValueChanged", [&] { f(now); });
    });
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero; it counts as standing at the start. A reversed range
    // works without a special case: from 10 to 0, the value 7.5 gives -2.5 / -10 = 0.25.
    if (maxValue == minValue) return 0;
    return Mathf::Clamp01((value() - minValue) / (maxValue - minValue));
}

// A t outside 0 to 1 runs past the limits in the lerp and is brought back by the constraint in
// setValue.
void Slider::setNormalizedValue(float t) {
    setValue(std::lerp(minValue, maxValue, t));
}

void Slider::Describe(TypeBuilder<Slider>& type) {
    // The field is value_ itself, so loading a scene notifies no listener, and it does not matter
    // whether the value or its limits are written first. The SetValue handler does go through
    // setValue and notifies.
    type.field("value", &Slider::value_)
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("interactable", &Slider::interactable)
        .handler("SetValue", &Slider::setValue);
}

// Follows the slider's rule with a fixed range of 0 to 1: clamp first, then notify only if the
// stored value differs from the one before.
void Scrollbar::setValue(float v) {
    const float before = value();
    value_ = Mathf::Clamp01(v);
    if (value_ == before) return;
    const float now = value_;
    onValueChanged.InvokeEach([&](const std::function<void(float)>& f) {
        runtime::World::Current().Guard(this, "onValueChanged", [&] { f(now); });
    });
}

void Scrollbar::Describe(TypeBuilder<Scrollbar>& type) {
    type.field("value", &Scrollbar::value_)
        .field("size", &Scrollbar::size_)
        .field("interactable", &Scrollbar::interactable)
        .handler("SetValue", &Scrollbar::setValue);
}

// ---- scroll view --------------------------------------------------------------------------

float ScrollRect::travel() const {
    // How far the content can slide, in canvas units: content 3000 wide in a view 1200 wide gives
    // 1800. Content that fits gives 0, as does a missing content or view rect.
    auto view = GetComponent<UiRect>();
    if (!content || !view) return 0;
    const Vector2 screen{1920, 1080};
    return std::max(0.0f, content->CanvasRect(screen).width - view->CanvasRect(screen).width);
}

// The position the content has at the start is the one for scrollbar value 0. OnLateUpdate
// measures from it and does nothing until placed_ is set.
void ScrollRect::OnStart() {
    if (!content) return;
    rest_ = content->anchoredPosition;
    placed_ = true;
}

void ScrollRect::OnLateUpdate() {
    if (!placed_ || !content || !horizontalScrollbar) return;
    // The content moves left as the bar moves right: from a rest x of 0 with a travel of 1800, a
    // bar at 0.5 puts it at -900. Counting from rest_, not from the current position, keeps the
    // offset from adding up frame after frame.
    const float x = rest_.x - travel() * horizontalScrollbar->value();
    if (content->anchoredPosition.x != x) content->anchoredPosition = {x, rest_.y};
}

void ScrollRect::Describe(TypeBuilder<ScrollRect>& type) {
    type.field("content", &ScrollRect::content)
        .field("horizontalScrollbar", &ScrollRect::horizontalScrollbar);
}

// ---- layout -------------------------------------------------------------------------------

namespace {

constexpr float kDefaultReferenceHeight = 1080;

// The walk does not stop at the first canvas, so the outermost one wins. The scale and sorting
// order of a canvas nested inside another are not used.
const Canvas* RootCanvas(const GameObject* g) {
    const Canvas* found = nullptr;
    for (; g; g = g->parent())
        if (auto c = g->GetComponent<Canvas>()) found = c.get();
    return found;
}

// Places a rect in its parent's. In a parent of 1920 x 1080 at 0,0, with both anchors and the
// pivot at 0.5, sizeDelta 200 x 100 and anchoredPosition 0,50, lo and hi are both 960,540, the
// pivot lands at 960,590 and the result is 860,540 with size 200 x 100.
Rect RectIn(const UiRect& r, const Rect& parent) {
    const Vector2 lo{parent.x + parent.width * r.anchorMin.x,
                     parent.y + parent.height * r.anchorMin.y};
    const Vector2 hi{parent.x + parent.width * r.anchorMax.x,
                     parent.y + parent.height * r.anchorMax.y};
    // sizeDelta is added to the span between the anchors: it is the whole size when the anchors
    // coincide, and 0 fills the span when they are apart.
    const Vector2 size = (hi - lo) + r.sizeDelta;
    const Vector2 pivotAt = lo + Vector2::Scale(hi - lo, r.pivot) + r.anchoredPosition;
    return {pivotAt.x - size.x * r.pivot.x, pivotAt.y - size.y * r.pivot.y, size.x, size.y};
}

}  // namespace

// Height alone sets the scale: a reference height of 1080 on a screen 2160 high gives 2, whatever
// the width. Without a reference height, canvas units are pixels.
float Canvas::ScaleFor(Vector2 screenSize) const {
    return referenceResolution.y > 0 ? screenSize.y / referenceResolution.y : 1.0f;
}

Rect UiRect::CanvasRect(Vector2 screenSize) const {
    const GameObject* self = &gameObject();
    const Canvas* canvas = RootCanvas(self);
    const float scale =
        canvas ? canvas->ScaleFor(screenSize) : screenSize.y / kDefaultReferenceHeight;
    const GameObject* top = canvas ? &canvas->gameObject() : nullptr;
    // The canvas's own object fills the screen, whatever its anchors say. At 1280 x 720 with a
    // reference height of 1080 the scale is 2/3 and this rect is 1920 x 1080.
    if (self == top) return {0, 0, screenSize.x / scale, screenSize.y / scale};

    // The rects from this one up to (not including) the canvas object, innermost first.
    std::vector<const UiRect*> chain;
    // An object without a UiRect is passed over, so its children are laid out in the next rect
    // further up.
    for (const GameObject* g = self; g && g != top; g = g->parent())
        if (auto r = g->GetComponent<UiRect>()) chain.push_back(r.get());
    Rect rect{0, 0, screenSize.x / scale, screenSize.y / scale};
    // Backwards, since a rect can be placed only once the one around it is known.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) rect = RectIn(**it, rect);
    return rect;
}

// The same layout in screen pixels. The scale must be worked out as in CanvasRect, which divided
// the screen by it.
Rect UiRect::ScreenRect(Vector2 screenSize) const {
    const Canvas* canvas = RootCanvas(&gameObject());
    const float scale =
        canvas ? canvas->ScaleFor(screenSize) : screenSize.y / kDefaultReferenceHeight;
    const Rect r = CanvasRect(screenSize);
    return {r.x * scale, r.y * scale, r.width * scale, r.height * scale};
}

// ---- hit test -----------------------------------------------------------------------------

namespace {

// The topmost object found so far. order is its place in the walk and settles ties between equal
// sorting values.
struct Hit {
    int sorting = 0;
    size_t order = 0;
    const GameObject* object = nullptr;
};

// A button takes the pointer with or without an image, and also while it is not interactable; an
// image does so only as a raycastTarget. Disabled components do not count.
bool TakesRaycasts(const GameObject& g) {
    for (const auto& c : g.components()) {
        if (!c->enabled() || c->destroyed()) continue;
        if (dynamic_cast<const Button*>(c.get())) return true;
        if (auto* im = dynamic_cast<const Image*>(c.get()); im && im->raycastTarget) return true;
    }
    return false;
}

// Visits parents before children and siblings in order, so what comes later lies on top. With
// equal sorting the later object wins; an object with sorting 5 keeps its place against later ones
// with 0. An inactive object ends the walk for its whole subtree.
void Visit(const GameObject& g, Vector2 point, Vector2 screen, size_t& order, Hit& best) {
    if (!g.activeInHierarchy() || g.destroyed()) return;
    ++order;
    if (TakesRaycasts(g) && !RaycastsBlockedAbove(&g)) {
        if (auto r = g.GetComponent<UiRect>(); r && r->enabled()) {
            if (r->ScreenRect(screen).Contains(point)) {
                const Canvas* canvas = RootCanvas(&g);
                const int sorting = canvas ? canvas->sortingOrder : 0;
                if (!best.object || sorting > best.sorting ||
                    (sorting == best.sorting && order > best.order))
                    best = {sorting, order, &g};
            }
        }
    }
    // Children are visited even if the point misses this object, as a child's rect may reach
    // outside its parent's.
    for (const auto& child : g.children()) Visit(*child, point, screen, order, best);
}

}  // namespace

Ref<GameObject> Ui::ElementAt(Vector2 screenPoint, Vector2 screenSize) {
    runtime::World* w = runtime::World::CurrentOrNull();
    if (!w) return nullptr;
    // Only the subtrees that hold buttons or images (asked every frame under the pointer, and the
    // rest of the scenes is a whole city); a walk from there keeps the hierarchy's order.
    static runtime::SceneIndex index;
    // One count runs on through all the subtrees, so objects from different ones can be compared
    // by order.
    size_t order = 0;
    Hit best;
    for (GameObject* top : index.Outermost<Button, Image>())
        Visit(*top, screenPoint, screenSize, order, best);
    return const_cast<GameObject*>(best.object);
}

// Starts from the topmost element and climbs to the nearest button, so an image inside a button
// counts as the button. A panel in front without a button among its ancestors hides the buttons
// behind it. Whether the button may be pressed is left to Press.
Ref<Button> Ui::ButtonAt(Vector2 screenPoint, Vector2 screenSize) {
    const Ref<GameObject> hit = ElementAt(screenPoint, screenSize);
    if (!hit.alive()) return nullptr;
    for (const GameObject* g = hit.get(); g; g = g->parent())
        if (auto b = g->GetComponent<Button>(); b && !b->destroyed()) return b;
    return nullptr;
}

}  // namespace host

VYK_REGISTER_AS(Text, host::Text, "Text") {
    type.field("text", &host::Text::text)
        .field("color", &host::Text::color)
        .field("fontSize", &host::Text::fontSize)
        .field("alignment", &host::Text::alignment);
}
VYK_REGISTER_AS(Button, host::Button, "Button") {
    host::Button::Describe(type);
}
VYK_REGISTER_AS(Image, host::Image, "Image") {
    host::Image::Describe(type);
    // An on-screen pad stands for the control its object is named after.
    type.check([](const host::Image& image) {
        // What this returns counts as an error, unlike what Needs returns: the scene builder adds
        // it to the problems and then gives back no objects at all.
        std::vector<std::pair<std::string, std::string>> out;
        const host::GameObject& g = image.gameObject();
        if (host::Controls::IsPadSprite(image.sprite) && !g.GetComponent<host::Button>() &&
            !host::Controls::Find(g.name()))
            out.emplace_back("sprite", "a pad on '" + g.name() +
                                           "', which names no control (host/controls.h): a pad "
                                           "stands for the control its object is named after");
        return out;
    });
}
VYK_REGISTER_AS(Slider, host::Slider, "Slider") {
    host::Slider::Describe(type);
}
VYK_REGISTER_AS(Scrollbar, host::Scrollbar, "Scrollbar") {
    host::Scrollbar::Describe(type);
}
VYK_REGISTER_AS(ScrollRect, host::ScrollRect, "ScrollRect") {
    host::ScrollRect::Describe(type);
}
VYK_REGISTER_AS(CanvasGroup, host::CanvasGroup, "CanvasGroup") {
    type.field("alpha", &host::CanvasGroup::alpha)
        .field("interactable", &host::CanvasGroup::interactable)
        .field("blocksRaycasts", &host::CanvasGroup::blocksRaycasts);
}
VYK_REGISTER_AS(Canvas, host::Canvas, "Canvas") {
    type.field("referenceResolution", &host::Canvas::referenceResolution)
        .field("sortingOrder", &host::Canvas::sortingOrder);
}
VYK_REGISTER_AS(UiRect, host::UiRect, "UiRect") {
    type.field("anchorMin", &host::UiRect::anchorMin)
        .field("anchorMax", &host::UiRect::anchorMax)
        .field("pivot", &host::UiRect::pivot)
        .field("anchoredPosition", &host::UiRect::anchoredPosition)
        .field("sizeDelta", &host::UiRect::sizeDelta);
}
