#include "app/window/view.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "app/window/cull.h"
#include "app/window/hud.h"
#include "app/window/night.h"
#include "host/animation.h"
#include "host/effects.h"
#include "host/physics.h"
#include "host/render.h"
#include "host/time.h"
#include "host/vehicles.h"
#include "runtime/world.h"

namespace app {

using host::Color;
using host::GameObject;
using host::Rect;
using host::Vector2;

namespace {

// Buttons tint their image the way a colour-tint transition does.
constexpr Color kHovered{1.12f, 1.12f, 1.12f, 1};
constexpr Color kPressed{0.72f, 0.72f, 0.72f, 1};
constexpr Color kDisabled{0.62f, 0.62f, 0.62f, 0.55f};
// A button without an image of its own still shows where it is.
constexpr Color kBareButton{0.27f, 0.3f, 0.36f, 0.92f};
constexpr Color kSliderTrack{0.12f, 0.13f, 0.16f, 0.85f};
constexpr Color kSliderFill{0.3f, 0.66f, 1.0f, 1};
constexpr Color kSliderHandle{0.95f, 0.95f, 0.97f, 1};
// Scenes without a camera (menus, loading screens) are drawn over this.
constexpr Color kNoCamera{0.08f, 0.09f, 0.11f, 1};

template <class T>
T* Find(const GameObject& g) {
    for (const auto& c : g.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled() && !t->destroyed()) return t;
    return nullptr;
}

Color Tint(Color c, const Color& t) {
    return {std::min(1.0f, c.r * t.r), std::min(1.0f, c.g * t.g), std::min(1.0f, c.b * t.b),
            c.a * t.a};
}

Color Alpha(Color c, float a) {
    c.a *= a;
    return c;
}

bool ContainsNoCase(const std::string& s, const char* word) {
    std::string lower(s);
    for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return lower.find(word) != std::string::npos;
}

// Blocked for the pointer: an enclosing enabled group that does not take raycasts or input.
bool BlockedAbove(const GameObject* g) {
    for (; g; g = g->parent())
        for (const auto& c : g->components())
            if (auto* group = dynamic_cast<const host::CanvasGroup*>(c.get()))
                if (group->enabled() && !group->destroyed() &&
                    (!group->blocksRaycasts || !group->interactable))
                    return true;
    return false;
}

// The rectangle an element is laid out in: its own, else its nearest ancestor's, else the
// screen.
Rect ElementRect(const GameObject& g, Vector2 screen) {
    for (const GameObject* p = &g; p; p = p->parent())
        if (auto* r = Find<host::UiRect>(*p)) return r->ScreenRect(screen);
    return {0, 0, screen.x, screen.y};
}

HAlign HorizontalOf(host::TextAlign a) {
    switch (int(a) % 3) {
        case 0:
            return HAlign::Left;
        case 1:
            return HAlign::Center;
        default:
            return HAlign::Right;
    }
}
VAlign VerticalOf(host::TextAlign a) {
    switch (int(a) / 3) {
        case 0:
            return VAlign::Top;
        case 1:
            return VAlign::Middle;
        default:
            return VAlign::Bottom;
    }
}

// Where a ray from c at angle a (radians, 0 = +x, counter-clockwise, y down flipped) leaves r.
Vector2 RayToEdge(Vector2 c, float a, const Rect& r) {
    const float dx = std::cos(a), dy = -std::sin(a);
    float t = 1e9f;
    if (dx > 1e-6f) t = std::min(t, (r.xMax() - c.x) / dx);
    if (dx < -1e-6f) t = std::min(t, (r.xMin() - c.x) / dx);
    if (dy > 1e-6f) t = std::min(t, (r.yMax() - c.y) / dy);
    if (dy < -1e-6f) t = std::min(t, (r.yMin() - c.y) / dy);
    return {c.x + dx * t, c.y + dy * t};
}

// A trigger volume is not seen: a shape on an object with an enabled trigger collider is its
// volume made visible for the editor, not a marker (markers are shapes of their own).
bool IsTriggerVolume(const GameObject& g) {
    for (const auto& c : g.components())
        if (auto* col = dynamic_cast<const host::Collider*>(c.get()))
            if (col->isTrigger() && col->enabled() && !col->destroyed()) return true;
    return false;
}

// Whether a shape is on the object or in its active subtree (as GetComponentInChildren finds
// one), without making a list.
bool HasActiveShape(const GameObject& g) {
    if (!g.activeInHierarchy()) return false;
    for (const auto& c : g.components())
        if (dynamic_cast<const host::ShapeRenderer*>(c.get())) return true;
    for (const auto& child : g.children())
        if (HasActiveShape(*child)) return true;
    return false;
}

// Shadows look for the ground this far below a caster.
constexpr float kShadowReach = 60.0f;
constexpr host::Vector3 kDown{0, -1, 0};

// The alpha that the enclosing groups give an object, multiplied from the root down as a walk
// from the root does.
float InheritedAlpha(const GameObject& g) {
    const GameObject* p = g.parent();
    if (!p) return 1;
    float alpha = InheritedAlpha(*p);
    if (auto* group = Find<host::CanvasGroup>(*p)) alpha *= host::Mathf::Clamp01(group->alpha);
    return alpha;
}

}  // namespace

void View::Shadows(std::vector<Shadow>& out) {
    out.clear();
    // Characters and vehicles: what has a body, a capsule or a vehicle's controller, and the
    // figures that an animator poses (a passenger without a body); not the UI's animated
    // buttons. A part under another caster (a ragdoll's limb, a car's wheel, an enemy's
    // figure) adds no shadow of its own.
    std::vector<GameObject*>& casters = casters_;
    casters.clear();
    auto collect = [&casters](const auto& found) {
        for (const auto* c : found)
            if (c->isActiveAndEnabled()) casters.push_back(&c->gameObject());
    };
    collect(index_.Components<host::Rigidbody>());
    collect(index_.Components<host::CapsuleCollider>());
    collect(index_.Components<host::CarController>());
    collect(index_.Components<host::TankController>());
    collect(index_.Components<host::HelicopterController>());
    for (const host::Animator* a : index_.Components<host::Animator>()) {
        if (!a->isActiveAndEnabled() || a->GetComponent<host::UiRect>()) continue;
        if (HasActiveShape(a->gameObject())) casters.push_back(&a->gameObject());
    }
    std::sort(casters.begin(), casters.end());
    casters.erase(std::unique(casters.begin(), casters.end()), casters.end());
    for (GameObject* g : casters) {
        bool under = false;
        for (const GameObject* p = g->parent(); p && !under; p = p->parent())
            under = std::binary_search(casters.begin(), casters.end(), p);
        if (under || IsTriggerVolume(*g)) continue;
        // The footprint: the object's own collider, else its scale.
        host::Vector3 centre = g->transform().position();
        const host::Vector3 scale = g->transform().lossyScale();
        float width = std::max(std::abs(scale.x), std::abs(scale.z));
        bool collider = false;
        for (const auto& c : g->components())
            if (auto* col = dynamic_cast<const host::Collider*>(c.get());
                col && col->enabled() && !col->isTrigger()) {
                const host::Bounds b = col->bounds();
                centre = b.center;
                width = 2 * std::max(b.extents.x, b.extents.z);
                collider = true;
                break;
            }
        // Without a collider the position may be the feet, on the ground: look from above them.
        const float lift = collider ? 0.0f : 0.5f;
        centre.y += lift;
        // The ground below: the first thing under it that is not part of it. The nearest hit
        // is that thing unless it belongs to the caster (a wheel below a car's body): only then
        // are all the hits along the ray sorted out.
        host::RaycastHit ground;
        bool found = host::Physics::Raycast(centre, kDown, ground, kShadowReach) &&
                     ground.collider && !ground.collider->transform().IsChildOf(g->transform());
        if (!found && ground.collider)
            for (host::RaycastHit& hit : host::Physics::RaycastAll(centre, kDown, kShadowReach))
                if (hit.collider && !hit.collider->transform().IsChildOf(g->transform())) {
                    ground = std::move(hit);
                    found = true;
                    break;
                }
        if (!found) continue;
        const float height = centre.y - lift - ground.point.y;
        const float darkness = 0.5f * std::clamp(1 - height / 12, 0.0f, 1.0f);
        out.push_back({ground.point, std::clamp(width * 1.3f, 0.4f, 14.0f), darkness});
    }
}

void View::Draw(Vector2 screen, const Pointer& pointer) {
    counts_ = {};
    DrawWorld(screen);
    // The world goes to the rasteriser now: a software renderer's threads fill it in while this
    // one lays out the UI.
    gl::Flush();
    items_.clear();
    order_ = 0;
    runtime::World* w = runtime::World::CurrentOrNull();
    if (!w) return;
    const float defaultScale = screen.y / 1080.0f;
    // Only the subtrees that hold UI: the rest of the scenes (a whole city) has nothing to draw
    // here but the alpha of the groups above them.
    for (GameObject* top : index_.Outermost<host::Canvas, host::Image, host::Text, host::Button,
                                            host::Slider, host::Scrollbar>()) {
        if (!top->activeInHierarchy() || top->destroyed()) continue;
        CollectUi(*top, InheritedAlpha(*top), 0, defaultScale, false, screen);
    }
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        return a.sorting != b.sorting ? a.sorting < b.sorting : a.order < b.order;
    });
    for (const Item& item : items_) DrawItem(item, screen, pointer);
    hud::Draw(d2_, screen, index_);
    counts_.uiElements = items_.size();
    counts_.quads = d2_.triangles() / 2;
    items_.clear();
}

void View::DrawWorld(Vector2 screen) {
    // The cameras as Camera::allCameras() orders them (by depth, equal depths in tree order).
    // Every camera fills the screen and clears it to its background colour, so the last, of
    // the highest depth, is all that shows: only it is drawn.
    const host::Camera* cam = nullptr;
    counts_.cameras = 0;
    for (const host::Camera* c : index_.Components<host::Camera>()) {
        if (!c->isActiveAndEnabled()) continue;
        ++counts_.cameras;
        if (!cam || c->depth >= cam->depth) cam = c;
    }
    Lighting light;
    const host::Light* l = index_.First<host::Light>();
    if (l && l->isActiveAndEnabled()) {
        light.direction = l->direction();
        light.color = l->color;
        light.intensity = l->intensity;
    }
    // The sky and the ambient follow the sun.
    const Daylight daylight =
        DaylightFor(light.direction, cam ? cam->backgroundColor : kNoCamera, light.ambient);
    light.ambient = daylight.ambient;
    light.intensity *= daylight.sun;
    const Color bg = cam ? daylight.sky : kNoCamera;
    gl::ClearColor(bg.r, bg.g, bg.b, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!cam) return;
    const auto& shapes = index_.Components<host::ShapeRenderer>();
    const auto& systems = index_.Components<host::ParticleSystem>();
    Shadows(shadows_);
    // The shots, rounds and hits of the frame, by game time.
    const float now = host::Time::time();
    feedback_.Watch(index_, now);
    // Once a frame for every camera: where each shape is, and which of them the still world's
    // baked cells draw.
    frameShapes_.clear();
    lampGlows_.clear();
    const uint64_t since = stampSeen_;
    stampSeen_ = host::Transform::TakeStamp();
    placed_.resize(shapes.size());
    for (size_t k = 0; k < shapes.size(); ++k) {
        const auto& s = shapes[k];
        Placed& p = placed_[k];
        if (!s->isActiveAndEnabled() || s->color.a <= 0 || IsTriggerVolume(s->gameObject())) {
            p.renderer = nullptr;
            continue;
        }
        // Recomputed only for what moved (or came) since the last frame.
        const bool moved = p.renderer != s || s->transform().ChangedSince(since);
        if (moved) {
            // Whether it is a street lamp's globe is asked once, when the shape comes.
            if (p.renderer != s) p.lamp = s->shape == host::Shape::Sphere && IsLampGlobe(*s);
            p.renderer = s;
            p.world = s->transform().localToWorldMatrix();
        }
        // A street lamp's globe glows at night.
        if (p.lamp && daylight.lamps > 0)
            lampGlows_.push_back(p.world.MultiplyPoint(host::Vector3()));
        // A character hit a moment ago flashes.
        const Color colour = feedback_.tinting() ? feedback_.Tint(s, s->color) : s->color;
        frameShapes_.push_back({s, int(s->shape), p.world, colour, moved});
    }
    batch_.Update(frameShapes_, loose_);
    d3_.UpdateStill(batch_);
    const float aspect = screen.y > 0 ? screen.x / screen.y : 1;
    {
        View3D view;
        view.viewProjection = cam->projectionMatrix(aspect) * cam->worldToCameraMatrix();
        view.eye = cam->transform().position();
        view.farPlane = cam->farClipPlane;
        view.fog = bg;
        view.right = cam->transform().right();
        view.up = cam->transform().up();
        d3_.Begin(view, light);
        const Frustum frustum(view.viewProjection);
        seen_.clear();
        for (size_t i : loose_) {
            const StaticBatch::Shape& s = frameShapes_[i];
            const host::Vector3 at = s.world.MultiplyPoint(host::Vector3());
            const float radius = BoundingRadius(s.shape, s.world);
            if (!frustum.Sees(at, radius)) continue;
            // Nearest first (by the sphere's near side), so what lies behind fails the depth test
            // before it is shaded.
            const float d = std::max(0.0f, (at - view.eye).magnitude() - radius);
            seen_.push_back({d, s.shape, i});
        }
        std::sort(seen_.begin(), seen_.end(),
                  [](const Seen& a, const Seen& b) { return a.distance < b.distance; });
        for (const Seen& s : seen_)
            d3_.Add(Primitive(s.shape), frameShapes_[s.index].world, frameShapes_[s.index].color);
        // The baked cells in view, nearest first too, after the loose shapes (mostly the near
        // ones: the player, the vehicles).
        seenCells_.clear();
        const auto& cells = batch_.cells();
        for (size_t c = 0; c < cells.size(); ++c) {
            if (!cells[c].ready() || !frustum.Sees(cells[c].centre, cells[c].radius)) continue;
            // By the centre: a cell as wide as the ground under the city goes late, to fill only
            // what the nearer cells left uncovered.
            seenCells_.push_back({(cells[c].centre - view.eye).magnitude(), -1, c});
        }
        std::sort(seenCells_.begin(), seenCells_.end(),
                  [](const Seen& a, const Seen& b) { return a.distance < b.distance; });
        // Far away what is under a pixel across is left out (a lamp post's pole, a kerb): the
        // height of a pixel at unit distance, or everywhere for an orthographic camera.
        const float pixel =
            (cam->orthographic ? 2 * cam->orthographicSize
                               : 2 * std::tan(cam->fieldOfView * host::Mathf::Deg2Rad / 2)) /
            std::max(1.0f, screen.y);
        for (const Seen& c : seenCells_) {
            const StaticBatch::Cell& cell = cells[c.index];
            const float near = std::max(0.0f, c.distance - cell.radius);
            const float smallest = cam->orthographic ? pixel : pixel * near;
            d3_.AddCell(c.index, cell.FirstIndexOfSize(smallest));
        }
        for (const Shadow& sh : shadows_) d3_.AddShadow(sh.point, sh.diameter, sh.darkness);
        // The lamps' light: a warm halo round each globe and a fainter pool on the pavement.
        for (const host::Vector3& at : lampGlows_) {
            if ((at - view.eye).sqrMagnitude() > 220.0f * 220.0f) continue;
            d3_.AddParticle(at, 2.6f, Color{1, 0.85f, 0.5f, 0.85f * daylight.lamps});
            d3_.AddParticle(at, 1.0f, Color{1, 0.95f, 0.8f, daylight.lamps});
            d3_.AddParticle({at.x, 0.3f, at.z}, 7.0f,
                            Color{1, 0.8f, 0.45f, 0.22f * daylight.lamps});
        }
        glows_.clear();
        feedback_.Glows(now, glows_);
        for (const fx::Glow& g : glows_) d3_.AddParticle(g.at, g.size, g.color);
        for (const auto& ps : systems) {
            if (!ps->isActiveAndEnabled()) continue;
            const host::Particle* p = ps->particles();
            const int n = ps->particleCount();
            if (ps->worldSpace) {
                for (int i = 0; i < n; ++i) d3_.AddParticle(p[i].position, p[i].size, p[i].color);
            } else {
                const host::Matrix4 m = ps->transform().localToWorldMatrix();
                for (int i = 0; i < n; ++i)
                    d3_.AddParticle(m.MultiplyPoint(p[i].position), p[i].size, p[i].color);
            }
        }
        counts_.shapes += d3_.instances();
        counts_.cells += d3_.cells();
        counts_.particles += d3_.particles();
        gl::Clear(GL_DEPTH_BUFFER_BIT);
        d3_.Flush();
    }
}

bool View::IsLampGlobe(const host::ShapeRenderer& s) {
    const GameObject& g = s.gameObject();
    const GameObject* parent = g.parent();
    // The street lamp's globe: "Lamp" on a lamp post ("Lamp 12", "Street Lamp").
    return g.name() == "Lamp" && parent &&
           (parent->name().starts_with("Lamp") || parent->name().starts_with("Street Lamp"));
}

void View::CollectUi(GameObject& g, float alpha, int sorting, float scale, bool inCanvas,
                     Vector2 screen) {
    if (!g.activeInHierarchy() || g.destroyed()) return;
    if (auto* group = Find<host::CanvasGroup>(g)) alpha *= host::Mathf::Clamp01(group->alpha);
    for (const auto& c : g.components()) {
        auto* canvas = dynamic_cast<host::Canvas*>(c.get());
        if (!canvas || canvas->destroyed()) continue;
        // A switched-off canvas draws nothing of its own.
        if (!canvas->enabled()) return;
        if (!inCanvas) {
            sorting = canvas->sortingOrder;
            scale = canvas->ScaleFor(screen);
            inCanvas = true;
        }
    }
    if (alpha <= 0.001f) return;
    const bool visual = Find<host::Image>(g) || Find<host::Text>(g) || Find<host::Button>(g) ||
                        Find<host::Slider>(g) || Find<host::Scrollbar>(g);
    if (visual) items_.push_back({sorting, ++order_, &g, alpha, scale});
    for (const auto& child : g.children())
        CollectUi(*child, alpha, sorting, scale, inCanvas, screen);
}

void View::DrawImage(const host::Image& image, const Rect& r, Color color) {
    if (hud::DrawIcon(d2_, image, r, color)) return;
    const float fill = image.fillAmount();
    if (fill <= 0 || color.a <= 0) return;
    const bool round = ContainsNoCase(image.sprite, "circle") ||
                       ContainsNoCase(image.sprite, "knob") ||
                       ContainsNoCase(image.sprite, "round");
    using host::FillMethod;
    const FillMethod m = image.fillMethod;
    if (round && fill >= 1) {
        const Vector2 c = r.center();
        constexpr int n = 40;
        for (int i = 0; i < n; ++i) {
            const float a0 = 2 * host::Mathf::PI * float(i) / n,
                        a1 = 2 * host::Mathf::PI * float(i + 1) / n;
            d2_.Triangle(c, {c.x + std::cos(a0) * r.width / 2, c.y + std::sin(a0) * r.height / 2},
                         {c.x + std::cos(a1) * r.width / 2, c.y + std::sin(a1) * r.height / 2},
                         color);
        }
        return;
    }
    if (fill >= 1) {
        d2_.Fill(r, color);
        return;
    }
    if (m == FillMethod::Horizontal) {
        const float w = r.width * fill;
        d2_.Fill({image.fillOrigin == 1 ? r.xMax() - w : r.xMin(), r.yMin(), w, r.height}, color);
        return;
    }
    if (m == FillMethod::Vertical) {
        // Origin 0 is the bottom edge.
        const float h = r.height * fill;
        d2_.Fill({r.xMin(), image.fillOrigin == 1 ? r.yMin() : r.yMax() - h, r.width, h}, color);
        return;
    }
    // Radial fills: a pie from the centre (360), the bottom edge's middle (180) or the lower
    // left corner (90), sweeping clockwise.
    Vector2 c = r.center();
    float start = host::Mathf::PI / 2, range = 2 * host::Mathf::PI;
    if (m == FillMethod::Radial180) {
        c = {r.center().x, r.yMax()};
        start = host::Mathf::PI, range = host::Mathf::PI;
    } else if (m == FillMethod::Radial90) {
        c = {r.xMin(), r.yMax()};
        start = host::Mathf::PI / 2, range = host::Mathf::PI / 2;
    } else {
        start += float(image.fillOrigin) * host::Mathf::PI / 2;
    }
    const int steps = std::max(2, int(std::ceil(fill * 96)));
    Vector2 prev = RayToEdge(c, start, r);
    for (int i = 1; i <= steps; ++i) {
        const Vector2 next = RayToEdge(c, start - range * fill * float(i) / float(steps), r);
        d2_.Triangle(c, prev, next, color);
        prev = next;
    }
}

void View::DrawItem(const Item& item, Vector2 screen, const Pointer& pointer) {
    const GameObject& g = *item.object;
    const Rect r = ToWindow(ElementRect(g, screen), screen.y);
    auto* button = Find<host::Button>(g);
    Color tint{1, 1, 1, 1};
    bool hovered = false;
    if (button) {
        const bool usable = button->PressRefusal().empty();
        const bool over = pointer.inside && pointer.hovered.get() == button;
        hovered = usable && over && !pointer.pressed;
        const bool pressed = usable && over && pointer.pressed.get() == button;
        tint = !usable ? kDisabled : pressed ? kPressed : hovered ? kHovered : tint;
    }
    auto* image = Find<host::Image>(g);
    if (image) {
        DrawImage(*image, r, Alpha(Tint(image->color, tint), item.alpha));
    } else if (button) {
        d2_.Fill(r, Alpha(Tint(kBareButton, tint), item.alpha));
    }
    if (hovered)
        d2_.Outline(r, std::max(1.0f, 2 * item.scale), Alpha({1, 1, 1, 0.45f}, item.alpha));

    if (auto* slider = Find<host::Slider>(g)) {
        const float t = slider->normalizedValue();
        if (slider->interactable) {
            // A control: a thin track, its filled part and a handle to take hold of.
            const float trackH = std::max(2.0f, r.height * 0.3f);
            const Rect track{r.xMin(), r.center().y - trackH / 2, r.width, trackH};
            d2_.Fill(track, Alpha(kSliderTrack, item.alpha));
            d2_.Fill({track.x, track.y, track.width * t, track.height},
                     Alpha(kSliderFill, item.alpha));
            const float knob = std::max(6.0f, r.height);
            d2_.Fill({r.xMin() + r.width * t - knob / 4, r.center().y - knob / 2, knob / 2, knob},
                     Alpha(kSliderHandle, item.alpha));
        } else {
            // A read-out (a fighter's health): a framed bar filled to its value, no handle.
            const float edge = std::max(1.0f, 2 * item.scale);
            d2_.Fill(r, Alpha(kSliderTrack, item.alpha));
            const Rect inner{r.x + edge, r.y + edge, std::max(0.0f, r.width - 2 * edge),
                             std::max(0.0f, r.height - 2 * edge)};
            d2_.Fill({inner.x, inner.y, inner.width * t, inner.height},
                     Alpha(kSliderFill, item.alpha));
            d2_.Outline(r, edge, Alpha({1, 1, 1, 0.35f}, item.alpha));
        }
    }
    if (auto* bar = Find<host::Scrollbar>(g)) {
        d2_.Fill(r, Alpha(kSliderTrack, item.alpha));
        const bool vertical = r.height > r.width;
        const float len = (vertical ? r.height : r.width) * std::max(0.05f, bar->size());
        const float pos = ((vertical ? r.height : r.width) - len) * bar->value();
        d2_.Fill(vertical ? Rect{r.x, r.yMax() - pos - len, r.width, len}
                          : Rect{r.x + pos, r.y, len, r.height},
                 Alpha(kSliderHandle, item.alpha * 0.8f));
    }
    if (auto* text = Find<host::Text>(g)) {
        TextStyle st;
        st.px = std::max(9.0f, float(text->fontSize) * item.scale);
        st.color = Alpha(text->color, item.alpha * (button && tint == kDisabled ? 0.6f : 1.0f));
        st.h = HorizontalOf(text->alignment);
        st.v = VerticalOf(text->alignment);
        d2_.Text(text->text, r, st);
    }
}

namespace {
// The topmost interactable T under the point: the last in hierarchy order wins, as for buttons
// (sorting orders aside).
template <class T>
host::Ref<T> DraggableAt(Vector2 point, Vector2 screen) {
    runtime::World* w = runtime::World::CurrentOrNull();
    if (!w) return {};
    host::Ref<T> found;
    struct Walk {
        Vector2 point, screen;
        host::Ref<T>& found;
        void Visit(GameObject& g) {
            if (!g.activeInHierarchy() || g.destroyed()) return;
            if (auto* s = Find<T>(g); s && s->interactable && !BlockedAbove(&g))
                if (ElementRect(g, screen).Contains(point)) found = host::Ref<T>(s);
            for (const auto& c : g.children()) Visit(*c);
        }
    } walk{point, screen, found};
    for (GameObject* root : w->Roots()) walk.Visit(*root);
    return found;
}
}  // namespace

host::Ref<host::Slider> View::SliderAt(Vector2 point, Vector2 screen) {
    return DraggableAt<host::Slider>(point, screen);
}

host::Ref<host::Scrollbar> View::ScrollbarAt(Vector2 point, Vector2 screen) {
    return DraggableAt<host::Scrollbar>(point, screen);
}

float View::DragScrollbar(host::Scrollbar& bar, Vector2 point, Vector2 screen) {
    const Rect r = ElementRect(bar.gameObject(), screen);
    if (r.width <= 0) return -1;
    const float t = host::Mathf::Clamp01((point.x - r.xMin()) / r.width);
    bar.setValue(t);
    return t;
}

float View::DragSlider(host::Slider& slider, Vector2 point, Vector2 screen) {
    const Rect r = ElementRect(slider.gameObject(), screen);
    if (r.width <= 0) return -1;
    const float t = host::Mathf::Clamp01((point.x - r.xMin()) / r.width);
    slider.setNormalizedValue(t);
    return t;
}

}  // namespace app
