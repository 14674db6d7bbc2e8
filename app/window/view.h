#pragma once
// Draws what the running World shows: the shapes through its cameras, then its canvases.
#include <cstddef>
#include <vector>

#include "app/window/draw2d.h"
#include "app/window/draw3d.h"
#include "app/window/feedback.h"
#include "host/math.h"
#include "host/ref.h"
#include "host/ui.h"
#include "runtime/scene_index.h"

namespace app {

// The player's pointer in screen pixels (origin lower left, y up, as host::Ui uses).
struct Pointer {
    host::Vector2 position{-1, -1};
    bool inside = false;
    bool down = false;
    // The topmost button under the pointer (host::Ui::ButtonAt), interactable or not.
    host::Ref<host::Button> hovered;
    // The button the pointer went down on, while it is held.
    host::Ref<host::Button> pressed;
    // The slider being dragged.
    host::Ref<host::Slider> dragging;
    host::Ref<host::Scrollbar> draggingBar;
};

struct ViewCounts {
    // Shapes sent one by one, and baked cells of the still world.
    size_t shapes = 0, particles = 0, uiElements = 0, quads = 0, cameras = 0, cells = 0;
};

class View {
  public:
    View(Draw2D& draw2d, Draw3D& draw3d) : d2_(draw2d), d3_(draw3d) {}

    // Clears, draws the world through every camera, then queues the UI into the 2D batch
    // (Flush of the 2D batch is left to the caller, so overlays can go on top).
    void Draw(host::Vector2 screen, const Pointer& pointer);
    // The running scenes' components by type, as the drawing finds them.
    runtime::SceneIndex& index() { return index_; }
    const ViewCounts& counts() const { return counts_; }

    // The interactable slider on top under a screen point, or null.
    static host::Ref<host::Slider> SliderAt(host::Vector2 point, host::Vector2 screen);
    // Sets a slider's value from a pointer's x across its rectangle; returns the fraction of
    // its length it set (below 0: none, the slider has no width).
    static float DragSlider(host::Slider& slider, host::Vector2 point, host::Vector2 screen);
    // The same for scrollbars.
    static host::Ref<host::Scrollbar> ScrollbarAt(host::Vector2 point, host::Vector2 screen);
    static float DragScrollbar(host::Scrollbar& bar, host::Vector2 point, host::Vector2 screen);

  private:
    struct Item {
        int sorting;
        size_t order;
        host::GameObject* object;
        float alpha;
        float scale;  // reference units to pixels
    };
    void DrawWorld(host::Vector2 screen);
    // Where the characters' and vehicles' shadows fall this frame.
    struct Shadow {
        host::Vector3 point;
        float diameter = 1, darkness = 0.5f;
    };
    void Shadows(std::vector<Shadow>& out);
    std::vector<Shadow> shadows_;
    // The shapes a camera sees this frame, sent nearest first.
    struct Seen {
        float distance;
        int shape;
        size_t index;  // into frameShapes_, or the batch's cells
    };
    std::vector<Seen> seen_, seenCells_;
    // Every shape drawn this frame, the still ones baked by the batch, the rest (loose_) sent
    // one by one.
    std::vector<StaticBatch::Shape> frameShapes_;
    // Each shape's world matrix as of the last frame, by its place in the index's list: kept
    // while the shape's transform stamp says it has not moved since.
    struct Placed {
        const host::ShapeRenderer* renderer = nullptr;
        host::Matrix4 world;
        bool lamp = false;  // a street lamp's globe, which glows at night
    };
    std::vector<Placed> placed_;
    uint64_t stampSeen_ = 0;  // the transforms' stamp of the last frame's look
    std::vector<size_t> loose_;
    StaticBatch batch_;
    void CollectUi(host::GameObject& g, float alpha, int sorting, float scale, bool inCanvas,
                   host::Vector2 screen);
    void DrawItem(const Item& item, host::Vector2 screen, const Pointer& pointer);
    void DrawImage(const host::Image& image, const host::Rect& r, host::Color color);

    Draw2D& d2_;
    Draw3D& d3_;
    std::vector<Item> items_;
    size_t order_ = 0;
    ViewCounts counts_;
    // The scenes' components by type, walked again only when their structure changes.
    runtime::SceneIndex index_;
    // The street lamps' globes in this frame, when the night lights them.
    std::vector<host::Vector3> lampGlows_;
    static bool IsLampGlobe(const host::ShapeRenderer& s);
    std::vector<host::GameObject*> casters_;
    // Muzzle flashes, tracers, rounds' trails and hit flashes.
    Feedback feedback_;
    std::vector<fx::Glow> glows_;
};

// Screen rectangle (y up) to window pixels (y down) for a screen of that height.
inline host::Rect ToWindow(const host::Rect& r, float screenHeight) {
    return {r.xMin(), screenHeight - r.yMax(), r.xMax() - r.xMin(), r.yMax() - r.yMin()};
}

}  // namespace app
