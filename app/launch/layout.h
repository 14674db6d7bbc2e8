#pragma once
// The layout rule of every screen a player meets: no control a player must press lies under an
// ad, under or over another control, under a label or under an overlay, and none leaves the
// screen; no label a player reads lies under an ad or off the screen. It is checked on the screen
// as the game shows it now (the UI that is on, the banners that the ad networks have on screen), at
// the phone screens the game is made for.
//
// A control is what a finger presses or drags: a usable button, an on-screen pad, an
// interactable slider or scrollbar. Its own children (its label, its icon) are part of it, and
// what lies wholly behind a panel that takes the touches there (the HUD behind the pause
// panel) is out of play, not covered.
#include <string>
#include <vector>

#include "host/ads.h"
#include "host/math.h"
#include "runtime/world.h"

namespace app::layout {

struct ScreenSize {
    std::string name;  // "16:9"
    host::Vector2 size;
};
// 16:9, 19.5:9 and 4:3 phones, and a 1280x720 window.
const std::vector<ScreenSize>& PhoneScreens();

// A banner view on screen: its size in density-independent units at its position.
struct AdBox {
    host::ads::AdFormat format;
    host::ads::AdSize size;
    host::ads::AdPosition position;
};
// Where the platform puts a banner of that size at that position on a screen: a landscape phone
// is 360 density-independent units high. Window pixels, y down from the top left.
host::Rect AdRect(host::ads::AdSize size, host::ads::AdPosition position, host::Vector2 screen);
// The banners the World's ad sandbox has on screen now (none without the sandbox).
std::vector<AdBox> AdsOnScreen(runtime::World& world);

// The window's status of the player on foot, right of the HUD's readouts at the top left: the
// health bar and, under it, the gun held. Window pixels, y down from the top left. The window
// draws them there while the level's HUD is on (its minimap is) and no panel fills the screen,
// so the rule keeps the game's controls and labels clear of them.
host::Rect StatusHealthBox(host::Vector2 screen);
host::Rect StatusGunBox(host::Vector2 screen);

struct Fault {
    std::string control;  // the path of the control, or "the label PATH \"TEXT\""
    std::string what;     // what is wrong: "lies 62% under the large banner (BottomLeft)"
};
// The faults of the UI shown now, on a screen of that size with those banners, in the order of
// the controls as they are drawn.
std::vector<Fault> Check(runtime::World& world, host::Vector2 screen,
                         const std::vector<AdBox>& ads);

// The ink of a text as DejaVu Sans draws it at `px` in `box` (y up): the box its lines fill, cap
// height to baseline. Empty (zero size) for an empty text.
host::Rect TextInk(const std::string& text, float px, host::Rect box, int alignment);

}  // namespace app::layout
