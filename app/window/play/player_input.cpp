// The player's window: its events, from the keys, the mouse and the fingers to the game's controls
// and the window's own keys.
#include <SDL2/SDL.h>

#include <algorithm>
#include <iostream>

#include "app/window/hud.h"
#include "app/window/play/player.h"
#include "host/input.h"
#include "host/ui.h"
#include "host/vehicles.h"
#include "runtime/input.h"
#include "runtime/services/sandboxes.h"

namespace app {

namespace {

const char* OutcomeWord(runtime::StoreOutcome o) {
    return o == runtime::StoreOutcome::Succeed  ? "succeed"
           : o == runtime::StoreOutcome::Cancel ? "cancel"
                                                : "fail";
}

}  // namespace

template <class C>
void Player::Slid(C& c, float fraction) {
    if (rec_ && fraction >= 0) rec_->Slide(c.gameObject().path(), fraction);
}

bool Player::Events(bool game) {
    UpdateSize();
    if (rec_ && game) rec_->Screen(screen_);
    SDL_Event ev;
    bool open = true;
    // A touch that begins and ends between two frames still holds for one of them.
    bool wentDown = false;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool down = ev.type == SDL_KEYDOWN;
                const bool repeat = ev.key.repeat != 0;
                const SDL_Scancode sc = ev.key.keysym.scancode;
                // Escape is a phone's back: it pauses and resumes a level, and elsewhere
                // asks before leaving the game; P pauses and resumes. A script's window
                // takes no input: Escape there stops it.
                if (down && !repeat && game &&
                    (sc == SDL_SCANCODE_ESCAPE || sc == SDL_SCANCODE_P)) {
                    if (hud::FullMapOpen())
                        hud::CloseFullMap();
                    else if (!platform_.blocking())
                        leave_.Back(sc == SDL_SCANCODE_ESCAPE ? BackKey::Escape : BackKey::Pause,
                                    view_.index(), [this](host::Button& b) {
                                        // Recorded as the touch on the button it stands for.
                                        if (!rec_) return;
                                        host::Vector2 at{screen_.x / 2, screen_.y / 2};
                                        if (auto r = b.gameObject().GetComponent<host::UiRect>()) {
                                            const host::Rect s = r->ScreenRect(screen_);
                                            at = {s.x + s.width / 2, s.y + s.height / 2};
                                        }
                                        rec_->Press(at, b.gameObject().path());
                                    });
                    break;
                }
                if (down && sc == SDL_SCANCODE_ESCAPE) open = false;
                // While the question is up keys answer it (Enter quits) and reach no control;
                // a key let go still lets its control go.
                if (leave_.asking() && down) {
                    if (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) open = false;
                    break;
                }
                if (down && !repeat && sc == SDL_SCANCODE_F1) showStats_ = !showStats_;
                if (down && !repeat && sc == SDL_SCANCODE_F12) shot_ = true;
                if (game && rec_ && down && !repeat && sc == SDL_SCANCODE_F9) {
                    const int n = rec_->Mark();
                    markPicture_ = rec_->MarkPicture(n);
                    std::cout << "vyk play: mark " << n << " at frame " << rec_->frames() << " ("
                              << markPicture_ << ")" << std::endl;
                }
                if (game && down && !repeat && sc == SDL_SCANCODE_F5)
                    if (auto* w = runtime::World::CurrentOrNull()) {
                        platform_.CycleViewer(*w);
                        if (rec_) rec_->Viewer(platform_.viewer() == runtime::Viewer::Earn);
                    }
                if (game && down && !repeat && sc == SDL_SCANCODE_F6)
                    if (auto* w = runtime::World::CurrentOrNull()) {
                        platform_.CycleStore(*w);
                        if (rec_) rec_->StoreOutcome(OutcomeWord(platform_.storeOutcome()));
                    }
                // Behind an overlay keys take no effect, but one let go is let go: it must not
                // stay held once the overlay closes.
                if (game && (!platform_.blocking() || !down)) controls_.Key(sc, down, repeat);
                break;
            }
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    fingers_.ReleaseAll();
                    controls_.ReleaseAll();
                }
                if (ev.window.event == SDL_WINDOWEVENT_LEAVE) pointer_.inside = false;
                // Minimised, the app is in the background, as a phone's app behind another.
                if (game && (ev.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                             ev.window.event == SDL_WINDOWEVENT_RESTORED))
                    if (auto* w = runtime::World::CurrentOrNull())
                        if (auto* ads = w->Get<runtime::AdsSandbox>()) {
                            const bool back = ev.window.event == SDL_WINDOWEVENT_MINIMIZED;
                            if (rec_) rec_->App(!back);
                            ads->SetAppState(back ? host::ads::AppState::Background
                                                  : host::ads::AppState::Foreground);
                        }
                break;
            // A touch screen: each finger on its own (SDL also turns touches into mouse
            // events, which are left out here so that no touch counts twice).
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                if (game) Finger(ev.type, ev.tfinger);
                break;
            case SDL_MOUSEMOTION:
                if (!game || ev.motion.which == SDL_TOUCH_MOUSEID) break;
                Move(ev.motion.x, ev.motion.y);
                controls_.TouchMove(pointer_.position);
                if (pointer_.dragging && pointer_.dragging->gameObject().activeInHierarchy())
                    Slid(*pointer_.dragging,
                         View::DragSlider(*pointer_.dragging, pointer_.position, screen_));
                if (pointer_.draggingBar && pointer_.draggingBar->gameObject().activeInHierarchy())
                    Slid(*pointer_.draggingBar,
                         View::DragScrollbar(*pointer_.draggingBar, pointer_.position, screen_));
                break;
            case SDL_MOUSEBUTTONDOWN: {
                if (ev.button.which == SDL_TOUCH_MOUSEID) break;
                // The right button only turns the camera, wherever it goes down.
                if (game && ev.button.button == SDL_BUTTON_RIGHT && !platform_.blocking()) {
                    Move(ev.button.x, ev.button.y);
                    turning_ = wentDown = true;
                    break;
                }
                if (!game || ev.button.button != SDL_BUTTON_LEFT) break;
                Move(ev.button.x, ev.button.y);
                // The platform's views lie over the game: an overlay, a banner.
                if (leave_.asking()) {
                    if (leave_.Click(WindowPoint(), screen_)) open = false;
                    break;
                }
                auto* w = runtime::World::CurrentOrNull();
                if (w && platform_.Click(*w, WindowPoint(), screen_)) break;
                // The minimap opens the full map; a tap closes it.
                if (hud::TapMap(WindowPoint(), screen_, view_.index())) break;
                pointer_.down = true;
                wentDown = true;
                pointer_.pressed = host::Ui::ButtonAt(pointer_.position, screen_);
                // A finger on an on-screen pad holds its control and turns no camera.
                onPad_ = !pointer_.pressed && controls_.TouchDown(pointer_.position, screen_);
                if (!pointer_.pressed && !onPad_) {
                    pointer_.dragging = View::SliderAt(pointer_.position, screen_);
                    if (pointer_.dragging)
                        Slid(*pointer_.dragging,
                             View::DragSlider(*pointer_.dragging, pointer_.position, screen_));
                    else
                        pointer_.draggingBar = View::ScrollbarAt(pointer_.position, screen_);
                    if (pointer_.draggingBar)
                        Slid(
                            *pointer_.draggingBar,
                            View::DragScrollbar(*pointer_.draggingBar, pointer_.position, screen_));
                }
                break;
            }
            case SDL_MOUSEBUTTONUP: {
                if (ev.button.which == SDL_TOUCH_MOUSEID) break;
                if (game && ev.button.button == SDL_BUTTON_RIGHT) {
                    Move(ev.button.x, ev.button.y);
                    turning_ = false;
                    break;
                }
                if (!game || ev.button.button != SDL_BUTTON_LEFT) break;
                Move(ev.button.x, ev.button.y);
                controls_.TouchUp();
                onPad_ = false;
                // A click: let go over the button it went down on, as a touch ends.
                if (pointer_.pressed && !platform_.blocking()) {
                    auto under = host::Ui::ButtonAt(pointer_.position, screen_);
                    if (under.get() == pointer_.pressed.get()) {
                        // Only a press that takes: a refused one does nothing to replay.
                        if (rec_ && under->PressRefusal().empty())
                            rec_->Press(pointer_.position, under->gameObject().path());
                        under->Press();
                    }
                }
                pointer_.down = false;
                pointer_.pressed = {};
                pointer_.dragging = {};
                pointer_.draggingBar = {};
                break;
            }
            default:
                break;
        }
    }
    if (game) {
        FeedPointer(wentDown);
        const auto now = Clock::now();
        // Recording, the steering eases by the game's own frame step, as the replay sees it.
        controls_.Steer(rec_ ? float(1.0 / opt_.launch.world.fps)
                        : steered_ == Clock::time_point{}
                            ? 0.0f
                            : float(std::min(0.1, Ms(now - steered_) / 1000.0)));
        steered_ = now;
        if (rec_) {
            const int scheme = host::CarController::mobileController.get();
            rec_->Steering(scheme, host::Input::Axis(scheme == 1 ? host::Controls::Tilt
                                                                 : host::Controls::Wheel));
        }
    }
    return open;
}

void Player::FeedPointer(bool wentDown) {
    const bool held = ((pointer_.down || wentDown) && !onPad_) || turning_;
    const bool finger = fingers_.TakeCameraHeld();
    const host::Vector2 at = finger ? fingers_.cameraPosition() : pointer_.position;
    if (auto* in = Input()) {
        if (rec_) rec_->Pointer(held || finger, at);
        in->SetPointer(held || finger, at);
    }
}

void Player::Finger(Uint32 type, const SDL_TouchFingerEvent& f) {
    const host::Vector2 p{f.x * screen_.x, screen_.y - f.y * screen_.y};
    const long id = long(f.fingerId);
    if (type == SDL_FINGERDOWN) {
        // The platform's views lie over the game: an overlay, a banner.
        auto* w = runtime::World::CurrentOrNull();
        if (w && platform_.Click(*w, {p.x, screen_.y - p.y}, screen_)) return;
        if (!platform_.blocking()) fingers_.Down(id, p, screen_);
    } else if (type == SDL_FINGERMOTION) {
        fingers_.Move(id, p, screen_);
    } else {
        fingers_.Up(id, p, screen_, platform_.blocking());
    }
}

void Player::Move(int x, int y) {
    pointer_.position = {float(x) * pointScale_, screen_.y - float(y) * pointScale_};
    pointer_.inside = true;
}

}  // namespace app
