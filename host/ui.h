#pragma once
// The UI model: texts, buttons, images, sliders, canvas groups and the layout rectangles that the
// window draws. Headless nothing is drawn, but everything is kept so that game code, scene files
// and scenario scripts see the same state a player would.
//
// Screen space is in pixels with the origin at the lower left corner and y up. Layout positions
// are in the canvas's landscape reference resolution; the root canvas fills the screen and is
// scaled to match the reference height.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/math.h"
#include "host/object.h"
#include "host/ref.h"
#include "host/registry.h"

namespace host {

// Identifies a listener added at run time, for RemoveListener. 0 is none.
using ListenerId = uint64_t;

// Listeners added at run time. Invoke runs them over a copy of the list, so a listener may add or
// remove listeners (itself included) while it runs; a listener removed that way still runs this
// once if it came after.
template <class... A>
class Event {
  public:
    ListenerId AddListener(std::function<void(A...)> fn) {
        const ListenerId id = ++next_;
        listeners_.push_back({id, std::move(fn)});
        return id;
    }
    void RemoveListener(ListenerId id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }
    // Exceptions pass through; callers that need one failing listener not to stop the others
    // use InvokeEach.
    void Invoke(A... args) const {
        InvokeEach([&](const std::function<void(A...)>& f) { f(args...); });
    }
    template <class Call>
    void InvokeEach(Call&& call) const {
        const auto copy = listeners_;
        for (const auto& e : copy)
            if (e.fn) call(e.fn);
    }

  private:
    struct Entry {
        ListenerId id;
        std::function<void(A...)> fn;
    };
    std::vector<Entry> listeners_;
    ListenerId next_ = 0;
};

// ---- text ---------------------------------------------------------------------------------

enum class TextAlign : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
inline std::vector<std::string_view> EnumNames(TextAlign*) {
    return {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
            "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
}

class Text : public Component {
  public:
    std::string text;
    Color color = Color::white();
    int32_t fontSize = 32;
    TextAlign alignment = TextAlign::UpperLeft;
};

// ---- button -------------------------------------------------------------------------------

// A click listener bound in the scene: calls the registered handler `handler` of `target`
// with `argument` (empty: a handler without argument). The argument is not a field kind of the
// registry, so the scene loader fills it through Button::bindings().
struct ButtonBinding {
    Ref<Component> target;
    std::string handler;
    Value argument;

    static void Fields(RecordBuilder<ButtonBinding>& r) {
        r.field("target", &ButtonBinding::target).field("handler", &ButtonBinding::handler);
    }
    // Calls the bound handler (an integer argument also fits a float handler). Does nothing for
    // a target that is gone; throws when the target has no such handler.
    void Call() const;
};

class Button : public Component {
  public:
    // Scene field "interactable".
    bool interactable = true;

    // The listeners bound in the scene (scene field "onClick").
    std::vector<ButtonBinding>& bindings() { return onClick_; }
    const std::vector<ButtonBinding>& bindings() const { return onClick_; }

    // Listeners added at run time; RemoveAllListeners leaves the scene bindings alone.
    ListenerId AddListener(std::function<void()> fn) {
        return listeners_.AddListener(std::move(fn));
    }
    void RemoveListener(ListenerId id) { listeners_.RemoveListener(id); }
    void RemoveAllListeners() { listeners_.RemoveAllListeners(); }
    // Run-time listeners only.
    size_t listenerCount() const { return listeners_.listenerCount(); }

    // Runs the scene bindings, then the run-time listeners, whatever the button's state. Each
    // listener is guarded: one that throws is logged and the others still run.
    void Invoke();

    // A click as a player makes it: only when the object is active in the hierarchy, the
    // button is enabled and interactable, and no enclosing enabled CanvasGroup has interactable
    // or blocksRaycasts off. A group's alpha does not matter (a transparent button still takes
    // clicks; games hide panels by turning blocksRaycasts off). Returns whether it clicked.
    bool Press();
    // Why Press would refuse, or "" when it would click: "destroyed", "inactive", "disabled",
    // "not interactable", "blocked by canvas group 'Name'".
    std::string PressRefusal() const;

    static void Describe(TypeBuilder<Button>& type);

    // A destroyed button can never be clicked: it lets go of its listeners, which often refer
    // back to what refers to the button, so that a scene that is left is freed whole.
    void OnReleased() override;

  private:
    std::vector<ButtonBinding> onClick_;
    Event<> listeners_;
};

// ---- image --------------------------------------------------------------------------------

enum class FillMethod : uint8_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };
inline std::vector<std::string_view> EnumNames(FillMethod*) {
    return {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"};
}

class Image : public Component {
  public:
    Color color = Color::white();
    std::string sprite;
    FillMethod fillMethod = FillMethod::Horizontal;
    int32_t fillOrigin = 0;
    bool raycastTarget = true;

    // 0..1; a value written by a scene file is clamped when read.
    float fillAmount() const { return Mathf::Clamp01(fillAmount_); }
    void setFillAmount(float v) { fillAmount_ = Mathf::Clamp01(v); }

    // Moves the colour's alpha to `alpha` over `duration` seconds of game time, or of real time
    // with ignoreTimeScale. A new fade replaces a running one; duration <= 0 sets it at once.
    // The first step is taken in the next frame.
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    bool fading() const { return fade_.active; }

    static void Describe(TypeBuilder<Image>& type);
    // For `vyk check`: a panel that covers the whole screen, switched off in its scene (so it
    // shows later) and takes the touches there, without a button anywhere in it: once shown,
    // nothing takes the player out of it. A cover run by a component of its own is left alone.
    std::vector<std::pair<std::string, std::string>> Needs() const;

  private:
    friend class UiFades;
    struct Fade {
        bool active = false;
        bool realTime = false;
        float from = 0, to = 0, duration = 0, elapsed = 0;
        int startFrame = 0;
    };
    float fillAmount_ = 1;
    Fade fade_;
};

// ---- slider, scrollbar --------------------------------------------------------------------

class Slider : public Component {
  public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    // Run-time listeners, called with the new value when a set changes it.
    Event<float> onValueChanged;

    // Clamped to minValue..maxValue (and rounded with wholeNumbers) when read.
    float value() const;
    void setValue(float v);
    void SetValueWithoutNotify(float v);
    // value as 0..1 of the range.
    float normalizedValue() const;
    void setNormalizedValue(float t);

    static void Describe(TypeBuilder<Slider>& type);
    void OnReleased() override { onValueChanged.RemoveAllListeners(); }

  private:
    float Constrain(float v) const;
    float value_ = 0;
};

class Scrollbar : public Component {
  public:
    bool interactable = true;
    Event<float> onValueChanged;

    // Both 0..1, clamped when read.
    float value() const { return Mathf::Clamp01(value_); }
    void setValue(float v);
    float size() const { return Mathf::Clamp01(size_); }
    void setSize(float s) { size_ = Mathf::Clamp01(s); }

    static void Describe(TypeBuilder<Scrollbar>& type);

  private:
    float value_ = 0;
    float size_ = 0.2f;
};

// Applies to its object and every descendant.
class CanvasGroup : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// ---- layout -------------------------------------------------------------------------------

class Canvas : public Component {
  public:
    Vector2 referenceResolution{1920, 1080};
    // Higher draws on top and takes clicks first.
    int32_t sortingOrder = 0;

    // Reference units to screen pixels: the canvas matches the reference height.
    float ScaleFor(Vector2 screenSize) const;
};

// A rectangle anchored in its parent's rectangle. The anchors are fractions of the parent
// rectangle; with equal anchors sizeDelta is the size, otherwise it is added to the span of the
// anchors. anchoredPosition moves the pivot from its anchored place.
class UiRect : public Component {
  public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};

    // The rectangle in screen pixels for a screen of that size. The parent rectangle is the
    // nearest enclosing UiRect, up to the outermost Canvas, which fills the screen; without a
    // canvas the screen stands in for it, at the default reference height.
    Rect ScreenRect(Vector2 screenSize) const;
    // The same rectangle in the root canvas's reference units (x, y from its lower left).
    Rect CanvasRect(Vector2 screenSize) const;
};

// A scroll view along x: its content (a child rectangle wider than the view's own) slides inside
// the view as its scrollbar moves: value 0 leaves the content where the scene puts it, value 1
// moves it left by its extra width, so that its far end meets the view's. Widths are taken at
// the canvases' reference size (1920 x 1080); give the content and the view fixed sizes.
class ScrollRect : public Component {
  public:
    Ref<UiRect> content;
    Ref<Scrollbar> horizontalScrollbar;

    // How far the content travels from value 0 to 1, in canvas units (0 when it fits).
    float travel() const;
    void OnStart() override;
    void OnLateUpdate() override;

    static void Describe(TypeBuilder<ScrollRect>& type);

  private:
    bool placed_ = false;
    Vector2 rest_;  // the content's place at value 0
};

namespace Ui {
// The button under a screen point: the topmost element that takes raycasts there (an enabled
// Button, or an enabled Image with raycastTarget, with a UiRect, active, not under a group with
// blocksRaycasts off), resolved to the Button on it or its nearest ancestor. Null when nothing
// is hit or the hit element belongs to no button (it shields what lies below). Topmost: the
// highest sortingOrder of the root canvas, then the later in hierarchy order. The button is
// returned even when not interactable; Press decides.
Ref<Button> ButtonAt(Vector2 screenPoint, Vector2 screenSize);
// The topmost element that takes raycasts under a screen point, as ButtonAt finds it, before it
// is resolved to a button; null when nothing is hit.
Ref<GameObject> ElementAt(Vector2 screenPoint, Vector2 screenSize);
}  // namespace Ui

}  // namespace host
