/*
 * Finds UI controls and labels that are covered, overlap or leave the screen. Check has Collect
 * flatten the object trees into Items with screen rectangles, inherited alpha and sorting, then
 * sorts them into drawing order, so a higher index means drawn later. The passes after that build
 * on each other: which control owns an item, which controls are in play, which labels are read,
 * and last the overlaps. Check works with y up, while AdRect and the status boxes give y down and
 * are flipped before they are compared.
 */
#include "app/launch/layout.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "host/controls.h"
#include "host/minimap.h"
#include "host/shooter.h"
#include "host/ui.h"
#include "runtime/scene_index.h"
#include "runtime/services/sandboxes.h"

namespace app::layout {

using host::GameObject;
using host::Rect;
using host::Vector2;
using host::ads::AdFormat;
using host::ads::AdPosition;
using host::ads::AdSize;

namespace {

// DejaVu Sans's advances for ' ' to '~', in thousandths of the font size (as FreeType gives them
// unhinted); other characters count as an 'M'.
constexpr int kAdvance[95] = {
    317, 400, 459, 837, 636, 950, 779, 274, 390, 390, 500, 837, 317, 360,  317, 336, 636, 636, 636,
    636, 636, 636, 636, 636, 636, 636, 336, 336, 837, 837, 837, 530, 1000, 684, 686, 698, 770, 631,
    575, 774, 751, 294, 294, 655, 557, 862, 748, 787, 603, 787, 694, 634,  610, 731, 684, 988, 685,
    610, 685, 390, 336, 390, 837, 500, 500, 612, 634, 549, 634, 615, 352,  634, 633, 277, 277, 579,
    277, 974, 633, 611, 634, 634, 411, 521, 392, 633, 591, 817, 591, 591,  524, 636, 336, 636, 837};
constexpr float kAscender = 0.929f, kDescender = 0.236f, kLineHeight = 1.164f, kCapHeight = 0.73f;

// Overlaps thinner than this many pixels are edges that touch, not a cover.
constexpr float kSlack = 2.0f;
// Below this alpha a thing is not seen.
constexpr float kSeen = 0.05f;
// From this alpha up a panel hides what lies behind it.
constexpr float kOpaque = 0.9f;

// Works on bytes, so a character stored as two bytes counts as two wide letters.
float Advance(unsigned char c) {
    return (c >= 32 && c < 127 ? float(kAdvance[c - 32]) : 862.0f) / 1000.0f;
}

// Adds plain advances without kerning, then scales: "Hi" at 20 pixels is (0.751 + 0.277) * 20 =
// 20.56 wide.
float Width(std::string_view s, float px) {
    float w = 0;
    for (char c : s) w += Advance(static_cast<unsigned char>(c));
    return w * px;
}

// Disabled and destroyed components are passed over rather than ending the search, so a live
// second one of the type is still found. The object keeps ownership of what is returned.
template <class T>
T* Find(const GameObject& g) {
    for (const auto& c : g.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled() && !t->destroyed()) return t;
    return nullptr;
}

// Starts at the object itself. One blocking group anywhere up the chain is enough; a group further
// in cannot undo it.
bool BlockedAbove(const GameObject* g) {
    for (; g; g = g->parent())
        if (auto* group = Find<host::CanvasGroup>(*g); group && !group->blocksRaycasts) return true;
    return false;
}

// Starts at the parent because Collect multiplies in the object's own group; starting at the
// object would count that group twice. Two groups of 0.5 above it give 0.25.
float InheritedAlpha(const GameObject& g) {
    float alpha = 1;
    for (const GameObject* p = g.parent(); p; p = p->parent())
        if (auto* group = Find<host::CanvasGroup>(*p)) alpha *= host::Mathf::Clamp01(group->alpha);
    return alpha;
}

// True for the object itself too, which the callers use to leave an item out of comparisons with
// its own relatives.
bool IsUnder(const GameObject* g, const GameObject* ancestor) {
    for (; g; g = g->parent())
        if (g == ancestor) return true;
    return false;
}

// Without an overlap this is the zero rectangle at the origin, which Holds would take for a point
// in the screen's corner. Check therefore makes sure with Meets that a thing touches the screen
// before it passes such an intersection to Holds.
Rect Intersection(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), x1 = std::min(a.xMax(), b.xMax());
    const float y0 = std::max(a.yMin(), b.yMin()), y1 = std::min(a.yMax(), b.yMax());
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}
// Both sides must exceed the slack: a strip 100 pixels long and 2 thick does not count as meeting.
bool Meets(const Rect& a, const Rect& b) {
    const Rect i = Intersection(a, b);
    return i.width > kSlack && i.height > kSlack;
}
float Area(const Rect& r) {
    return std::fabs(r.width * r.height);
}
// The inner box may stick out by up to kSlack on each side and still count as held.
bool Holds(const Rect& outer, const Rect& inner) {
    return outer.xMin() <= inner.xMin() + kSlack && outer.xMax() >= inner.xMax() - kSlack &&
           outer.yMin() <= inner.yMin() + kSlack && outer.yMax() >= inner.yMax() - kSlack;
}
// Kept from 1 to 100, so a sliver under half a percent does not read as 0%. A whole without area
// gives 100% instead of a division by zero.
std::string Share(const Rect& part, const Rect& whole) {
    const float a = Area(whole);
    const int pct = a > 0 ? std::max(1, int(std::lround(100 * Area(part) / a))) : 100;
    return std::to_string(std::min(pct, 100)) + "%";
}

// One element as the window draws it.
struct Item {
    const GameObject* object = nullptr;
    Rect rect;
    int sorting = 0;
    size_t order = 0;
    // The product of the group alphas from the root down to this object; the colours of its image
    // and text are not in it.
    float alpha = 1;
    // Turns the text's font size into screen pixels.
    float scale = 1;
    bool control = false;  // a finger presses or drags it
    bool raycast = false;  // it takes the touches on it
    float seen = 0;        // the alpha of its image (0 without one)
    const host::Text* text = nullptr;
};

// A button settles the answer alone: when it refuses the press, a slider or pad on the same object
// is not considered. For the other kinds a blocking group at or above the object rules them out
// first.
bool IsControl(const GameObject& g) {
    if (auto* b = Find<host::Button>(g)) return b->PressRefusal().empty();
    if (BlockedAbove(&g)) return false;
    if (auto* s = Find<host::Slider>(g); s && s->interactable) return true;
    if (auto* s = Find<host::Scrollbar>(g); s && s->interactable) return true;
    // Needs both the pad's sprite and an object name that Controls knows; a picture that merely
    // uses the sprite is no control.
    if (auto* im = Find<host::Image>(g);
        im && host::Controls::IsPadSprite(im->sprite) && host::Controls::Find(g.name()))
        return true;
    // The minimap opens the full map on a tap.
    return Find<host::Minimap>(g) != nullptr;
}

// Walks parents before children, so children get higher order numbers and count as drawn over
// their parent. Alpha, sorting and scale are passed by value and hold for one branch, while
// `order` is shared by the whole walk and keeps counting across the top objects. An object without
// a UiRect yields no item, but its children are still visited.
void Collect(const GameObject& g, float alpha, int sorting, float scale, bool inCanvas,
             Vector2 screen, size_t& order, std::vector<Item>& out) {
    if (!g.activeInHierarchy() || g.destroyed()) return;
    if (auto* group = Find<host::CanvasGroup>(g)) alpha *= host::Mathf::Clamp01(group->alpha);
    for (const auto& c : g.components()) {
        auto* canvas = dynamic_cast<host::Canvas*>(c.get());
        if (!canvas || canvas->destroyed()) continue;
        // Leaves with the whole subtree, also when the disabled canvas sits inside another one.
        if (!canvas->enabled()) return;
        // Only the outermost canvas sets sorting and scale; canvases nested in it inherit both.
        if (!inCanvas) {
            sorting = canvas->sortingOrder;
            scale = canvas->ScaleFor(screen);
            inCanvas = true;
        }
    }
    auto* rect = Find<host::UiRect>(g);
    if (rect) {
        Item it;
        it.object = &g;
        it.rect = rect->ScreenRect(screen);
        it.sorting = sorting;
        it.order = ++order;
        it.alpha = alpha;
        it.scale = scale;
        it.control = IsControl(g);
        auto* image = Find<host::Image>(g);
        it.raycast =
            (Find<host::Button>(g) || (image && image->raycastTarget)) && !BlockedAbove(&g);
        // An unfilled image or an icon sprite keeps `seen` at 0, so only its raycast flag can
        // still make it cover something.
        if (image && image->fillAmount() > 0 && !image->sprite.starts_with("icon:"))
            it.seen = image->color.a * alpha;
        if (auto* t = Find<host::Text>(g); t && !t->text.empty() && t->color.a * alpha >= kSeen)
            it.text = t;
        // Drops what no later pass could use: things that are neither control, touch target,
        // visible image nor visible text. Check's walks up the parents must therefore cope with
        // objects that have no item.
        if (it.control || it.raycast || it.seen >= kSeen || it.text) out.push_back(it);
    }
    for (const auto& child : g.children())
        Collect(*child, alpha, sorting, scale, inCanvas, screen, order, out);
}

// A carousel's cards glide in from beyond the screen's edges.
bool InCarousel(const GameObject& g) {
    for (const GameObject* p = g.parent(); p; p = p->parent())
        for (const auto& c : p->components())
            if (c->typeName() == "SwipeMenu") return true;
    return false;
}

std::string Name(const GameObject& g) {
    return g.path();
}

// Keeps a fault on one line and short: a text over 40 bytes is cut to 37 plus three dots, and line
// breaks become blanks.
std::string Quoted(const std::string& text) {
    std::string s = text.size() > 40 ? text.substr(0, 37) + "..." : text;
    for (char& c : s)
        if (c == '\n') c = ' ';
    return "\"" + s + "\"";
}

const char* FormatName(AdFormat f) {
    return f == AdFormat::LargeBanner ? "the large banner" : "the banner";
}
// The enum's value is the index, so the names must stay in the order of AdPosition's values.
const char* PositionName(AdPosition p) {
    static const char* names[] = {"Top",        "Bottom",      "TopLeft", "TopRight",
                                  "BottomLeft", "BottomRight", "Center"};
    return names[int(p)];
}

}  // namespace

const std::vector<ScreenSize>& PhoneScreens() {
    static const std::vector<ScreenSize> screens = {
        {"16:9", {1920, 1080}},
        {"19.5:9", {2340, 1080}},
        {"4:3", {1440, 1080}},
        {"1280x720", {1280, 720}},
    };
    return screens;
}

// At 1080 pixels high one unit is 3 pixels, so a 320x50 banner is 960x150. On a 1920 wide screen
// Bottom puts it at x 480, y 930. The start values are the centred ones, so Top and Bottom set
// only y and Center sets nothing.
Rect AdRect(AdSize size, AdPosition position, Vector2 screen) {
    const float dp = screen.y / 360.0f;
    const float w = float(size.width) * dp, h = float(size.height) * dp;
    float x = (screen.x - w) / 2, y = (screen.y - h) / 2;
    switch (position) {
        case AdPosition::Top:
            y = 0;
            break;
        case AdPosition::Bottom:
            y = screen.y - h;
            break;
        case AdPosition::TopLeft:
            x = 0, y = 0;
            break;
        case AdPosition::TopRight:
            x = screen.x - w, y = 0;
            break;
        case AdPosition::BottomLeft:
            x = 0, y = screen.y - h;
            break;
        case AdPosition::BottomRight:
            x = screen.x - w, y = screen.y - h;
            break;
        case AdPosition::Center:
            break;
    }
    return {x, y, w, h};
}

// Measured for a screen 1080 high and scaled by height alone: at 720 high the factor is 2/3 and
// the box starts at 260, 16. The gun box must stay below this one, with 8 units between them.
Rect StatusHealthBox(Vector2 screen) {
    const float u = screen.y / 1080.0f;
    return {390 * u, 24 * u, 400 * u, 44 * u};
}

Rect StatusGunBox(Vector2 screen) {
    const float u = screen.y / 1080.0f;
    return {390 * u, 76 * u, 400 * u, 64 * u};
}

std::vector<AdBox> AdsOnScreen(runtime::World& world) {
    std::vector<AdBox> out;
    if (auto* ads = world.Get<runtime::AdsSandbox>())
        for (const auto& b : ads->Banners()) out.push_back({b.format, b.size, b.position});
    return out;
}

Rect TextInk(const std::string& text, float px, Rect box, int alignment) {
    if (text.empty()) return {};
    // Lines broken between words where they overflow the box, as the window wraps them.
    std::vector<float> lines;
    // The half pixel keeps a line that just fits from wrapping through rounding; fabs allows for a
    // box of negative width.
    const float wrap = std::fabs(box.width) + 0.5f;
    size_t start = 0;
    // The test includes the end of the text, so "a\n" yields a second, empty line. It also means
    // at least one line is measured, which max_element below relies on.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        const std::string_view para = std::string_view(text).substr(start, nl - start);
        float line = 0;
        size_t i = 0;
        while (i < para.size()) {
            size_t j = para.find(' ', i);
            if (j == std::string_view::npos) j = para.size();
            const float word = Width(para.substr(i, j - i), px);
            const float blank = line > 0 ? Width(" ", px) : 0;
            // A word wraps only when the line already holds something, so a word wider than the
            // box stays whole on its own line and makes the ink wider than the box.
            if (line > 0 && line + blank + word > wrap) {
                lines.push_back(line);
                line = word;
            } else {
                line += blank + word;
            }
            i = j + 1;
        }
        lines.push_back(line);
        start = nl + 1;
    }
    const float n = float(lines.size());
    const float widest = *std::max_element(lines.begin(), lines.end());
    // Full line steps between baselines, plus one ascender and descender: two lines at 20 pixels
    // take 23.28 + 23.3 = 46.58.
    const float blockH = kLineHeight * px * (n - 1) + (kAscender + kDescender) * px;
    // The alignment counts row by row from the top left: 5 gives h = 2 and v = 1, right-aligned
    // and centred vertically.
    const int h = alignment % 3, v = alignment / 3;
    float top = box.yMax();  // y up
    if (v == 1) top = box.yMax() - (std::fabs(box.height) - blockH) / 2;
    if (v == 2) top = box.yMin() + blockH;
    const float firstBase = top - kAscender * px;
    const float lastBase = firstBase - kLineHeight * px * (n - 1);
    float left = box.xMin();
    if (h == 1) left = box.xMin() + (std::fabs(box.width) - widest) / 2;
    if (h == 2) left = box.xMax() - widest;
    // From the last baseline to the cap height of the first line, without descenders: two lines at
    // 20 pixels give 23.28 + 14.6 = 37.88 high.
    return {left, lastBase, widest, firstBase + kCapHeight * px - lastBase};
}

// Faults come out pass by pass: controls off the screen or behind a panel, then labels, then
// overlaps. Within each pass they follow the drawing order of the control or label they name.
std::vector<Fault> Check(runtime::World&, Vector2 screen, const std::vector<AdBox>& ads) {
    std::vector<Item> items;
    size_t order = 0;
    static runtime::SceneIndex index;
    const float defaultScale = screen.y / 1080.0f;
    for (GameObject* top : index.Outermost<host::Canvas, host::Image, host::Text, host::Button,
                                           host::Slider, host::Scrollbar, host::Minimap>()) {
        if (!top->activeInHierarchy() || top->destroyed()) continue;
        // The walk starts below any groups further up, so their alpha is handed in. Sorting 0 and
        // the default scale hold until the walk meets a canvas.
        Collect(*top, InheritedAlpha(*top), 0, defaultScale, false, screen, order, items);
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.sorting != b.sorting ? a.sorting < b.sorting : a.order < b.order;
    });
    const Rect screenRect{0, 0, screen.x, screen.y};

    // Built after the sort because it stores positions in `items`; sorting again would make it and
    // `owner` wrong.
    std::unordered_map<const GameObject*, size_t> at;
    for (size_t i = 0; i < items.size(); ++i) at[items[i].object] = i;
    // The control an item is part of: itself or its nearest ancestor that is one.
    std::vector<const GameObject*> owner(items.size(), nullptr);
    for (size_t i = 0; i < items.size(); ++i)
        for (const GameObject* g = items[i].object; g && !owner[i]; g = g->parent())
            if (auto f = at.find(g); f != at.end() && items[f->second].control) owner[i] = g;

    // In play: not wholly behind a panel drawn after it that takes the touches there (a panel
    // that shows it through, or not at all, is a fault of its own), and on the screen.
    std::vector<bool> inPlay(items.size(), false);
    std::vector<Fault> faults;
    for (size_t c = 0; c < items.size(); ++c) {
        const Item& C = items[c];
        if (!C.control) continue;
        if (!Meets(C.rect, screenRect)) {
            // A carousel's cards wait beyond the edges; anything else there is out of reach.
            if (!InCarousel(*C.object)) faults.push_back({Name(*C.object), "lies off the screen"});
            continue;
        }
        bool hidden = false;
        // Only items drawn later can hide the control, and the first one that holds its on-screen
        // part settles the matter. A control hanging half off the edge is thus hidden by a panel
        // covering just the visible half.
        for (size_t x = c + 1; x < items.size() && !hidden; ++x) {
            const Item& X = items[x];
            if (!X.raycast || IsUnder(X.object, C.object) || IsUnder(C.object, X.object)) continue;
            if (owner[x] && owner[x] != X.object) continue;  // a part of a control
            if (!Holds(X.rect, Intersection(C.rect, screenRect))) continue;
            hidden = true;
            // Collect keeps only text that can be seen, so having a text is enough to count as
            // visible here.
            const float seenC = std::max(C.seen, C.text ? 1.0f : 0.0f);
            // For a visible control behind a panel that is no control itself: panel alpha 0.03
            // reports an unseen blocker, 0.5 reports showing through, and 0.9 or more reports
            // nothing, as the control is simply out of play.
            if (X.seen < kSeen && !X.control && seenC >= kSeen)
                faults.push_back({Name(*C.object), "is behind " + Name(*X.object) +
                                                       ", which cannot be seen but takes its "
                                                       "touches"});
            else if (X.seen < kOpaque && X.seen >= kSeen && seenC >= kSeen && !X.control)
                faults.push_back({Name(*C.object), "shows through " + Name(*X.object) +
                                                       ", which is drawn over it and takes its "
                                                       "touches"});
        }
        if (hidden) continue;
        inPlay[c] = true;
        if (!Holds(screenRect, C.rect) && !InCarousel(*C.object))
            faults.push_back({Name(*C.object), "lies partly off the screen (" +
                                                   Share(Intersection(C.rect, screenRect), C.rect) +
                                                   " on it)"});
    }

    // Over it all, as ads are: the banners, and the window's status of the player on foot while
    // the HUD is on and no panel fills the screen.
    struct Over {
        Rect rect;
        std::string name;
    };
    std::vector<Over> over;
    for (const AdBox& ad : ads) {
        Rect r = AdRect(ad.size, ad.position, screen);
        // A Bottom banner 150 high on a 1080 screen has y 930 counted down, which becomes 1080 -
        // 930 - 150 = 0 counted up.
        r.y = screen.y - r.y - r.height;  // y up
        over.push_back(
            {r, std::string(FormatName(ad.format)) + " (" + PositionName(ad.position) + ")"});
    }
    bool hud = false, onFoot = false, fullPanel = false;
    for (const Item& it : items) {
        if (Find<host::Minimap>(*it.object)) hud = true;
        // A far lower bar than kOpaque: a see-through backdrop of alpha 0.25 over the whole screen
        // already takes the status boxes out of the check.
        if (it.seen >= 0.25f && Holds(it.rect, screenRect)) fullPanel = true;
    }
    for (host::HealthController* h : index.Components<host::HealthController>())
        if (h->isActiveAndEnabled() && h->gameObject().CompareTag("Player")) onFoot = true;
    if (hud && onFoot && !fullPanel)
        for (Rect r : {StatusHealthBox(screen), StatusGunBox(screen)}) {
            r.y = screen.y - r.y - r.height;  // y up
            over.push_back({r, "the player's status (the window's)"});
        }

    // Labels: the ink of each, and whether a panel drawn after it hides it whole.
    std::vector<Rect> ink(items.size());
    std::vector<bool> read(items.size(), false);
    for (size_t t = 0; t < items.size(); ++t) {
        const Item& T = items[t];
        if (!T.text) continue;
        // Small type is measured at no less than 9 pixels: size 14 at scale 0.5 would be 7 and
        // counts as 9.
        const float px = std::max(9.0f, float(T.text->fontSize) * T.scale);
        ink[t] = TextInk(T.text->text, px, T.rect, int(T.text->alignment));
        if (!Meets(ink[t], screenRect)) continue;
        bool hidden = false;
        for (size_t x = t + 1; x < items.size() && !hidden; ++x) {
            const Item& X = items[x];
            // Only a nearly opaque panel hides a label, and the label's own ancestors are exempt.
            // Behind a panel of alpha 0.8 the label still counts as read and can cause faults.
            hidden = X.seen >= kOpaque && !IsUnder(T.object, X.object) &&
                     Holds(X.rect, Intersection(ink[t], screenRect));
        }
        read[t] = !hidden;
    }
    // Read whole, so on the screen and clear of the ads.
    for (size_t t = 0; t < items.size(); ++t) {
        if (!read[t]) continue;
        const Item& T = items[t];
        const std::string label = "the label " + Name(*T.object) + " " + Quoted(T.text->text);
        if (!Holds(screenRect, ink[t]) && !InCarousel(*T.object))
            faults.push_back({label, "lies partly off the screen (" +
                                         Share(Intersection(ink[t], screenRect), ink[t]) +
                                         " on it)"});
        for (const Over& o : over)
            if (Meets(ink[t], o.rect))
                faults.push_back({label, "lies " + Share(Intersection(ink[t], o.rect), ink[t]) +
                                             " under " + o.name});
    }

    for (size_t c = 0; c < items.size(); ++c) {
        if (!inPlay[c]) continue;
        const Item& C = items[c];
        const std::string name = Name(*C.object);
        // Ads lie over everything.
        for (const Over& o : over)
            if (Meets(C.rect, o.rect))
                faults.push_back({name, "lies " + Share(Intersection(C.rect, o.rect), C.rect) +
                                            " under " + o.name});
        for (size_t x = 0; x < items.size(); ++x) {
            if (x == c) continue;
            const Item& X = items[x];
            if (IsUnder(X.object, C.object) || IsUnder(C.object, X.object)) continue;
            // Another control: reported once, on the one drawn first.
            if (X.control) {
                // Asking for x > c reports each pair once, with the share measured on the control
                // drawn first. Controls out of play are left out on both sides.
                if (x > c && inPlay[x] && Meets(C.rect, X.rect))
                    faults.push_back({name, "overlaps the control " + Name(*X.object) + " (" +
                                                Share(Intersection(C.rect, X.rect), C.rect) +
                                                " of it)"});
                continue;
            }
            const GameObject* xOwner = owner[x];
            // Skips the parts of this control and those of a control it sits inside, such as the
            // label of an enclosing button.
            if (xOwner && (xOwner == C.object || IsUnder(C.object, xOwner))) continue;
            // A label over or under it (another control's own label only where it leaves that
            // control's box).
            if (X.text && read[x]) {
                bool counts = Meets(ink[x], C.rect);
                // Where the other control's box meets this one, the overlap is a matter for the
                // control test above, and the label would only repeat it. Owners are taken from
                // `at`, so this lookup adds no entry.
                if (counts && xOwner) counts = !Meets(items[at[xOwner]].rect, C.rect);
                if (counts)
                    faults.push_back({name, "overlaps the label " + Name(*X.object) + " " +
                                                Quoted(X.text->text)});
            }
            // An image drawn over it.
            if (!xOwner && x > c && (X.seen >= kSeen || X.raycast) && Meets(C.rect, X.rect) &&
                !X.text)
                faults.push_back({name, "lies " + Share(Intersection(C.rect, X.rect), C.rect) +
                                            " under " + Name(*X.object)});
        }
    }
    return faults;
}

}  // namespace app::layout
