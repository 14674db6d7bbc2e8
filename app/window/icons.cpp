// The drawn icons of the on-screen controls: each is a few triangles in its own square, found
// by the name in an image's sprite.
#include "app/window/icons.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "host/controls.h"
#include "host/input.h"

namespace app::hud {

using host::Color;
using host::Rect;
using host::Vector2;

namespace {

// Draws in an icon's own square: x right and y up from -1 to 1 round the centre, turned by
// `turn` radians clockwise.
class Pen {
  public:
    // One unit is 0.42 of the shorter side, so the icon keeps its proportions in an oblong
    // rectangle and has a margin: 100 by 60 pixels gives 25.2 pixels a unit. The turn's sine and
    // cosine are taken once here. The batch is held by reference, so a pen must not outlive it.
    Pen(Draw2D& d2, const Rect& r, Color c, float turn = 0)
        : d2_(d2),
          c_(r.center()),
          s_(std::min(r.width, r.height) * 0.42f),
          col_(c),
          cos_(std::cos(turn)),
          sin_(std::sin(turn)) {}
    // Turns the point first, then scales it and flips y into window pixels. With a turn of a
    // quarter, (0, 1) becomes rx = 1, ry = 0: what was drawn pointing up points right.
    Vector2 At(float x, float y) const {
        // Clockwise on screen, where y grows downwards.
        const float rx = x * cos_ + y * sin_, ry = -x * sin_ + y * cos_;
        return {c_.x + rx * s_, c_.y - ry * s_};
    }
    // The corners go to the batch in the order given. Quad lists them counter-clockwise and Line
    // clockwise, so the icons rely on both windings being filled.
    void Tri(float ax, float ay, float bx, float by, float cx, float cy) {
        d2_.Triangle(At(ax, ay), At(bx, by), At(cx, cy), col_);
    }
    // Opposite corners in the icon's square; the two halves share the diagonal and do not overlap,
    // so a translucent colour stays even.
    void Quad(float x0, float y0, float x1, float y1) {
        Tri(x0, y0, x1, y0, x1, y1);
        Tri(x0, y0, x1, y1, x0, y1);
    }
    // A stroke of width w from a to b.
    void Line(float ax, float ay, float bx, float by, float w) {
        // The floor on the length keeps a stroke of no length from dividing by zero; its two
        // triangles then have no area.
        const float dx = bx - ax, dy = by - ay, len = std::max(1e-4f, std::hypot(dx, dy));
        // Half the width, at right angles to the stroke. From (0, 0) to (0, -0.8) with w = 0.18
        // this is (0.09, 0), so the stroke spans x from -0.09 to 0.09. The ends are cut square at
        // a and b.
        const float nx = -dy / len * w / 2, ny = dx / len * w / 2;
        Tri(ax + nx, ay + ny, bx + nx, by + ny, bx - nx, by - ny);
        Tri(ax + nx, ay + ny, bx - nx, by - ny, ax - nx, ay - ny);
    }
    // A ring from angle a0 to a1 (radians, counter-clockwise from +x), radius r, width w.
    void Arc(float cx, float cy, float r, float w, float a0, float a1) {
        // Six pieces a radian and at least four: a full ring gets 37. The absolute value lets a1
        // lie below a0, and the arc then runs clockwise.
        const int n = std::max(4, int(std::abs(a1 - a0) * 6));
        for (int i = 0; i < n; ++i) {
            // Both angles are worked out from the index and not added up, so one piece ends
            // exactly where the next begins and no crack shows.
            const float t0 = a0 + (a1 - a0) * float(i) / float(n);
            const float t1 = a0 + (a1 - a0) * float(i + 1) / float(n);
            // The radius runs along the middle of the stroke: r = 0.86 with w = 0.22 covers 0.75
            // to 0.97.
            const float ri = r - w / 2, ro = r + w / 2;
            Tri(cx + ri * std::cos(t0), cy + ri * std::sin(t0), cx + ro * std::cos(t0),
                cy + ro * std::sin(t0), cx + ro * std::cos(t1), cy + ro * std::sin(t1));
            Tri(cx + ri * std::cos(t0), cy + ri * std::sin(t0), cx + ro * std::cos(t1),
                cy + ro * std::sin(t1), cx + ri * std::cos(t1), cy + ri * std::sin(t1));
        }
    }
    void Ring(float cx, float cy, float r, float w) { Arc(cx, cy, r, w, 0, 2 * host::Mathf::PI); }
    void Dot(float cx, float cy, float r) {
        constexpr int n = 14;
        for (int i = 0; i < n; ++i) {
            const float t0 = 2 * host::Mathf::PI * float(i) / n;
            const float t1 = 2 * host::Mathf::PI * float(i + 1) / n;
            Tri(cx, cy, cx + r * std::cos(t0), cy + r * std::sin(t0), cx + r * std::cos(t1),
                cy + r * std::sin(t1));
        }
    }
    // An arrow head pointing up, its tip at (x, y).
    void Head(float x, float y, float size) { Tri(x, y, x - size, y - size, x + size, y - size); }
    // Two strokes meeting in a tip at (0, y), with arms that fall at 45 degrees to y - size.
    void Chevron(float y, float size, float w) {
        Line(-size, y - size, 0, y, w);
        Line(0, y, size, y - size, w);
    }
    // Placed from the centre and the scale without going through At, so the text stays upright
    // whatever the pen's turn.
    void Text(const char* text) {
        TextStyle st;
        st.px = s_ * 1.5f;
        st.color = col_;
        st.h = HAlign::Center;
        st.v = VAlign::Middle;
        st.wrap = false;
        d2_.Text(text, {c_.x - s_ * 2, c_.y - s_ * 1.2f, s_ * 4, s_ * 2.4f}, st);
    }
    // Holds for what is drawn afterwards; triangles already sent keep their colour.
    void SetColor(Color c) { col_ = c; }

  private:
    Draw2D& d2_;
    Vector2 c_;
    // Pixels in one unit of the icon's square.
    float s_;
    Color col_;
    float cos_, sin_;
};

constexpr float kPi = host::Mathf::PI;

// Arrows share one shape, turned.
void ArrowShape(Draw2D& d2, const Rect& r, Color col, float turn) {
    Pen p(d2, r, col, turn);
    // The head's base lies at 0.95 - 0.62 = 0.33 and the shaft ends at 0.34, a small overlap that
    // leaves no gap between them.
    p.Head(0, 0.95f, 0.62f);
    p.Quad(-0.24f, -0.85f, 0.24f, 0.34f);
}

void ArrowUp(Draw2D& d2, Icon, const Rect& r, Color col) {
    ArrowShape(d2, r, col, 0);
}

void ArrowRight(Draw2D& d2, Icon, const Rect& r, Color col) {
    ArrowShape(d2, r, col, kPi / 2);
}

void ArrowDown(Draw2D& d2, Icon, const Rect& r, Color col) {
    ArrowShape(d2, r, col, kPi);
}

void ArrowLeft(Draw2D& d2, Icon, const Rect& r, Color col) {
    ArrowShape(d2, r, col, -kPi / 2);
}

void Wheel(Draw2D& d2, Icon, const Rect& r, Color col) {
    // Turned with the wheel's own turn: a quarter turn at full lock.
    Pen p(d2, r, col, host::Input::Axis(host::Controls::Wheel) * kPi / 2);
    p.Ring(0, 0, 0.86f, 0.22f);
    p.Dot(0, 0, 0.22f);
    // The spokes end about 0.8 from the centre, inside the ring's band of 0.75 to 0.97, so they
    // join it without sticking out.
    p.Line(0, 0, -0.8f, 0.1f, 0.18f);
    p.Line(0, 0, 0.8f, 0.1f, 0.18f);
    p.Line(0, 0, 0, -0.8f, 0.18f);
    p.Quad(-0.06f, 0.7f, 0.06f, 0.98f);  // the top mark
}

void PedalOrBrake(Draw2D& d2, Icon icon, const Rect& r, Color col) {
    Pen p(d2, r, col);
    // Half the width and half the height of the plate: the pedal stands upright, the brake lies
    // flat.
    const float w = icon == Icon::Pedal ? 0.45f : 0.8f, h = icon == Icon::Pedal ? 0.9f : 0.6f;
    p.Quad(-w, -h, w, h);
    // A darker shade of the same colour with its alpha unchanged, so the grooves fade together
    // with the plate.
    Color groove = col;
    groove.r *= 0.35f;
    groove.g *= 0.35f;
    groove.b *= 0.35f;
    p.SetColor(groove);
    // Grooves at half the height either way and in the middle, -0.45, 0 and 0.45 for the pedal.
    // They must follow the plate, which would cover them.
    for (int k = -1; k <= 1; ++k)
        p.Quad(-w * 0.7f, k * h * 0.5f - 0.05f, w * 0.7f, k * h * 0.5f + 0.05f);
}

void Reverse(Draw2D& d2, Icon, const Rect& r, Color col) {
    // Turned half round: the arrow written upwards points down, and the bar written at the bottom
    // shows at the top.
    Pen p(d2, r, col, kPi);
    p.Head(0, 0.9f, 0.55f);
    p.Quad(-0.2f, -0.3f, 0.2f, 0.35f);
    p.Quad(-0.6f, -0.85f, 0.6f, -0.6f);
}

void Nitro(Draw2D& d2, Icon, const Rect& r, Color col) {
    // A bolt.
    Pen p(d2, r, col);
    // The second triangle is the first with every sign changed, so a change to one needs the same
    // change in the other. The small square covers the middle where they meet.
    p.Tri(0.15f, 1, -0.55f, -0.1f, 0.05f, -0.1f);
    p.Tri(-0.15f, -1, 0.55f, 0.1f, -0.05f, 0.1f);
    p.Quad(-0.12f, -0.1f, 0.12f, 0.1f);
}

void Fire(Draw2D& d2, Icon, const Rect& r, Color col) {
    // Three rounds.
    Pen p(d2, r, col);
    for (int k = -1; k <= 1; ++k) {
        const float x = k * 0.55f;
        p.Quad(x - 0.18f, -0.8f, x + 0.18f, 0.3f);
        p.Tri(x - 0.18f, 0.3f, x + 0.18f, 0.3f, x, 0.85f);
    }
}

void JumpOrClimb(Draw2D& d2, Icon icon, const Rect& r, Color col) {
    Pen p(d2, r, col);
    p.Chevron(0.75f, 0.6f, 0.22f);
    p.Chevron(0.2f, 0.6f, 0.22f);
    // The ground under the chevrons is all that tells a jump from a climb.
    if (icon == Icon::Jump) p.Quad(-0.7f, -0.9f, 0.7f, -0.7f);
}

void CrouchOrDescend(Draw2D& d2, Icon icon, const Rect& r, Color col) {
    // The same figure as for a jump or climb, half turned: the chevrons point down and the bar for
    // crouching ends up on top.
    Pen p(d2, r, col, kPi);
    p.Chevron(0.75f, 0.6f, 0.22f);
    p.Chevron(0.2f, 0.6f, 0.22f);
    if (icon == Icon::Crouch) p.Quad(-0.7f, -0.9f, 0.7f, -0.7f);
}

void Run(Draw2D& d2, Icon, const Rect& r, Color col) {
    // With the quarter turn a chevron's y becomes its x on screen, so the three stand in a row
    // pointing right, 0.6 apart.
    Pen p(d2, r, col, kPi / 2);
    p.Chevron(0.7f, 0.55f, 0.22f);
    p.Chevron(0.1f, 0.55f, 0.22f);
    p.Chevron(-0.5f, 0.55f, 0.22f);
}

void Reload(Draw2D& d2, Icon, const Rect& r, Color col) {
    Pen p(d2, r, col);
    // Leaves a gap of 0.7 radians round the right side. The triangle sits on the arc's start, near
    // (0.64, 0.23), and points up into the gap.
    p.Arc(0, 0, 0.68f, 0.2f, 0.35f, 2 * kPi - 0.35f);
    p.Tri(0.45f, 0.05f, 0.95f, 0.05f, 0.7f, 0.45f);
}

void EnterOrExit(Draw2D& d2, Icon icon, const Rect& r, Color col) {
    // A door, and an arrow going through it.
    Pen p(d2, r, col);
    p.Line(0.15f, -0.9f, 0.15f, 0.9f, 0.14f);
    p.Line(0.15f, 0.9f, 0.9f, 0.9f, 0.14f);
    p.Line(0.9f, 0.9f, 0.9f, -0.9f, 0.14f);
    p.Line(0.9f, -0.9f, 0.15f, -0.9f, 0.14f);
    Pen a(d2, r, col, kPi / 2);
    if (icon == Icon::Enter) {
        // Turned to the right, the arrow starts at x = -0.9 and its tip stops at 0.55, between the
        // door's sides at 0.15 and 0.9.
        a.Head(0, 0.55f, 0.4f);
        a.Quad(-0.12f, -0.9f, 0.12f, 0.2f);
    } else {
        Pen b(d2, r, col, -kPi / 2);
        // Turned to the left, the shaft starts at x = 0.3 inside the door and the tip comes out at
        // -0.95.
        b.Head(0, 0.95f, 0.4f);
        b.Quad(-0.12f, -0.3f, 0.12f, 0.6f);
    }
}

void Aim(Draw2D& d2, Icon, const Rect& r, Color col) {
    Pen p(d2, r, col);
    p.Ring(0, 0, 0.62f, 0.14f);
    p.Quad(-0.07f, 0.35f, 0.07f, 1);
    p.Quad(-0.07f, -1, 0.07f, -0.35f);
    p.Quad(0.35f, -0.07f, 1, 0.07f);
    p.Quad(-1, -0.07f, -0.35f, 0.07f);
    p.Dot(0, 0, 0.1f);
}

void Zoom(Draw2D& d2, Icon, const Rect& r, Color col) {
    Pen p(d2, r, col);
    p.Ring(-0.2f, 0.2f, 0.55f, 0.18f);
    p.Line(0.2f, -0.2f, 0.85f, -0.85f, 0.26f);
    p.Quad(-0.45f, 0.14f, 0.05f, 0.26f);
    p.Quad(-0.26f, -0.05f, -0.14f, 0.45f);
}

void Turn(Draw2D& d2, Icon icon, const Rect& r, Color col) {
    const float s = icon == Icon::TurnRight ? 1.f : -1.f;
    Pen p(d2, r, col);
    if (s > 0) {
        // The angle falls from the left side over the top to the right, ending near (0.53, 0.07),
        // where the head pointing down takes over. The left turn is its mirror image.
        p.Arc(0, -0.2f, 0.6f, 0.2f, kPi, kPi * 0.15f);
        p.Tri(0.3f, 0.05f, 0.95f, 0.05f, 0.62f, -0.45f);
    } else {
        p.Arc(0, -0.2f, 0.6f, 0.2f, kPi * 0.85f, 0);
        p.Tri(-0.3f, 0.05f, -0.95f, 0.05f, -0.62f, -0.45f);
    }
}

void Tilt(Draw2D& d2, Icon, const Rect& r, Color col) {
    // A phone held sideways, tilted with the tilt.
    Pen p(d2, r, col, host::Input::Axis(host::Controls::Tilt) * kPi / 6);
    p.Line(-0.95f, -0.5f, 0.95f, -0.5f, 0.14f);
    p.Line(0.95f, -0.5f, 0.95f, 0.5f, 0.14f);
    p.Line(0.95f, 0.5f, -0.95f, 0.5f, 0.14f);
    p.Line(-0.95f, 0.5f, -0.95f, -0.5f, 0.14f);
    p.Dot(0.78f, 0, 0.07f);
    // A second pen without the turn: the short arc above stays level while the phone tilts under
    // it, up to 30 degrees at an axis value of 1.
    Pen q(d2, r, col);
    q.Arc(0, 0, 1.0f, 0.08f, kPi * 0.62f, kPi * 0.38f);
}

void NextGun(Draw2D& d2, Icon, const Rect& r, Color col) {
    Pen p(d2, r, col);
    p.Quad(-0.8f, 0.25f, 0.4f, 0.45f);
    p.Tri(0.4f, 0.65f, 0.4f, 0.05f, 0.9f, 0.35f);
    // The lower arrow is the upper one with every sign changed, pointing left.
    p.Quad(-0.4f, -0.45f, 0.8f, -0.25f);
    p.Tri(-0.4f, -0.05f, -0.4f, -0.65f, -0.9f, -0.35f);
}

void Power(Draw2D& d2, Icon, const Rect& r, Color col) {
    // A star of five points.
    Pen p(d2, r, col);
    for (int k = 0; k < 5; ++k) {
        // The points stand 72 degrees apart from straight up, and b and c lie 36 degrees to either
        // side on the inner radius of 0.4. The second triangle fills the star's middle, which the
        // points alone leave open.
        const float a = kPi / 2 + 2 * kPi * float(k) / 5;
        const float b = a + kPi / 5, c = a - kPi / 5;
        p.Tri(std::cos(a), std::sin(a), 0.4f * std::cos(b), 0.4f * std::sin(b), 0.4f * std::cos(c),
              0.4f * std::sin(c));
        p.Tri(0, 0, 0.4f * std::cos(b), 0.4f * std::sin(b), 0.4f * std::cos(c), 0.4f * std::sin(c));
    }
}

void Cash(Draw2D& d2, Icon, const Rect& r, Color col) {
    Pen p(d2, r, col);
    p.Ring(0, 0, 0.82f, 0.16f);
    p.Text("$");
}

void Enemy(Draw2D& d2, Icon, const Rect& r, Color col) {
    // A head and shoulders.
    Pen p(d2, r, col);
    p.Dot(0, 0.38f, 0.42f);
    // A half ring from 0.3 to 0.8 round a centre at y = -0.95, so the shoulders top out at -0.15,
    // just clear of the head's lowest point at -0.04.
    p.Arc(0, -0.95f, 0.55f, 0.5f, 0, kPi);
}

// Every icon: its name after "icon:" and how it is drawn.
struct IconShape {
    // In lower case, since IconNamed lowers the sprite before it compares.
    const char* name;
    Icon icon;
    // Gets the icon as well, so one function can draw a pair such as the pedal and the brake.
    void (*draw)(Draw2D& d2, Icon icon, const Rect& r, Color col);
};
// Serves both lookups below, by name and by icon. An Icon without a row here can be neither named
// nor drawn.
constexpr IconShape kIcons[] = {
    {"arrow-up", Icon::ArrowUp, ArrowUp},
    {"arrow-down", Icon::ArrowDown, ArrowDown},
    {"arrow-left", Icon::ArrowLeft, ArrowLeft},
    {"arrow-right", Icon::ArrowRight, ArrowRight},
    {"wheel", Icon::Wheel, Wheel},
    {"pedal", Icon::Pedal, PedalOrBrake},
    {"brake", Icon::Brake, PedalOrBrake},
    {"reverse", Icon::Reverse, Reverse},
    {"nitro", Icon::Nitro, Nitro},
    {"fire", Icon::Fire, Fire},
    {"jump", Icon::Jump, JumpOrClimb},
    {"crouch", Icon::Crouch, CrouchOrDescend},
    {"run", Icon::Run, Run},
    {"reload", Icon::Reload, Reload},
    {"enter", Icon::Enter, EnterOrExit},
    {"exit", Icon::Exit, EnterOrExit},
    {"aim", Icon::Aim, Aim},
    {"zoom", Icon::Zoom, Zoom},
    {"climb", Icon::Climb, JumpOrClimb},
    {"descend", Icon::Descend, CrouchOrDescend},
    {"turn-left", Icon::TurnLeft, Turn},
    {"turn-right", Icon::TurnRight, Turn},
    {"tilt", Icon::Tilt, Tilt},
    {"next-gun", Icon::NextGun, NextGun},
    {"power", Icon::Power, Power},
    {"cash", Icon::Cash, Cash},
    {"enemy", Icon::Enemy, Enemy},
};

}  // namespace

// Lowers a copy, checks the prefix and looks the rest up: "ICON:Jump" gives Icon::Jump. Any other
// sprite, or "icon:" with nothing after it, gives nullopt.
std::optional<Icon> IconNamed(std::string_view sprite) {
    std::string s(sprite);
    // The cast matters: tolower is undefined for a negative char, which a byte of UTF-8 text can
    // be.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    if (s.rfind("icon:", 0) != 0) return std::nullopt;
    const std::string_view name = std::string_view(s).substr(5);
    for (const auto& shape : kIcons)
        if (name == shape.name) return shape.icon;
    return std::nullopt;
}

// An icon without a row in the table draws nothing and reports nothing.
void DrawIconShape(Draw2D& d2, Icon icon, const Rect& r, Color col) {
    for (const auto& shape : kIcons)
        if (shape.icon == icon) return shape.draw(d2, icon, r, col);
}

}  // namespace app::hud
