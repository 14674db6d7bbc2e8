/*
 * Turns a back key into a press of the scene's own pause or resume button or, for Escape when
 * neither takes the press, into a question whether to quit. Back raises the question or takes it
 * down, Draw paints it and Click reads the answer, all through the one flag asking_. The caller
 * does the quitting, told by Click's return value.
 */
#include "app/window/leave.h"

#include <algorithm>
#include <string_view>

#include "host/ui.h"

namespace app {

using host::Color;
using host::Rect;
using host::Vector2;

namespace {

// The first button the player could press now whose click calls `handler`.
host::Button* Bound(runtime::SceneIndex& scene, std::string_view handler) {
    for (host::Button* b : scene.Components<host::Button>()) {
        if (!b->isActiveAndEnabled() || !b->interactable) continue;
        for (const host::ButtonBinding& binding : b->bindings())
            if (binding.handler == handler) return b;
    }
    return nullptr;
}

bool Inside(const Rect& r, Vector2 p) {
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

}  // namespace

bool LeaveGuard::Back(BackKey key, runtime::SceneIndex& scene,
                      const std::function<void(host::Button&)>& pressing) {
    // With the question up, either back key only takes it down, so pressing Escape twice does not
    // quit.
    if (asking_) {
        asking_ = false;
        return true;
    }
    // Paused: the key resumes. Playing: it pauses.
    for (std::string_view handler : {"BtnResume", "BtnPause"}) {
        // Resume is tried first, so when both buttons could be pressed the key resumes. A button
        // that refuses, or whose Press fails, hands the turn to the next name.
        host::Button* b = Bound(scene, handler);
        if (!b || !b->PressRefusal().empty()) continue;
        if (pressing) pressing(*b);
        if (b->Press()) return true;
    }
    if (key != BackKey::Escape) return false;
    asking_ = true;
    return true;
}

// Lengths are in 1/1080ths of the screen's height, so the box scales with the window. At 1920x1080
// it is 1040x460 at (440, 310), with Stay from x 550 to 930 and Quit from 990 to 1370.
Rect LeaveGuard::Box(Vector2 screen) {
    const float u = screen.y / 1080.0f;
    return {screen.x / 2 - 520 * u, screen.y / 2 - 230 * u, 1040 * u, 460 * u};
}

Rect LeaveGuard::QuitButton(Vector2 screen) {
    const Rect b = Box(screen);
    const float u = screen.y / 1080.0f;
    return {b.x + b.width / 2 + 30 * u, b.y + b.height - 150 * u, 380 * u, 110 * u};
}

Rect LeaveGuard::StayButton(Vector2 screen) {
    const Rect b = Box(screen);
    const float u = screen.y / 1080.0f;
    return {b.x + b.width / 2 - 410 * u, b.y + b.height - 150 * u, 380 * u, 110 * u};
}

bool LeaveGuard::Click(Vector2 point, Vector2 screen) {
    if (!asking_) return false;
    // A yes leaves asking_ set: the question stays up until the caller quits or calls Cancel.
    if (Inside(QuitButton(screen), point)) return true;
    if (Inside(StayButton(screen), point)) asking_ = false;
    return false;
}

void LeaveGuard::Draw(Draw2D& d2, Vector2 screen, Vector2 pointer) const {
    if (!asking_) return;
    const float u = screen.y / 1080.0f;
    d2.Fill({0, 0, screen.x, screen.y}, Color{0, 0, 0, 0.72f});
    const Rect box = Box(screen);
    d2.Fill(box, Color{0.137f, 0.173f, 0.247f, 0.97f});
    TextStyle title;
    title.px = 60 * u;
    title.color = Color{0.95f, 0.69f, 0.12f, 1};
    title.h = HAlign::Center;
    title.v = VAlign::Middle;
    d2.Text("Quit the game?", {box.x, box.y + 40 * u, box.width, 100 * u}, title);
    TextStyle line = title;
    line.px = 40 * u;
    line.color = Color::white();
    d2.Text("What you have won is saved.", {box.x, box.y + 150 * u, box.width, 80 * u}, line);
    for (int k = 0; k < 2; ++k) {
        const Rect b = k == 0 ? StayButton(screen) : QuitButton(screen);
        Color c = k == 0 ? Color{0.95f, 0.69f, 0.12f, 1} : Color{0.55f, 0.6f, 0.65f, 1};
        if (Inside(b, pointer))
            c = {std::min(1.0f, c.r + 0.1f), std::min(1.0f, c.g + 0.1f), std::min(1.0f, c.b + 0.1f),
                 1};
        d2.Fill(b, c);
        TextStyle label = line;
        label.color = Color{0.08f, 0.08f, 0.08f, 1};
        d2.Text(k == 0 ? "KEEP PLAYING" : "QUIT", b, label);
    }
}

}  // namespace app
