#pragma once
// The player's state over the game, as a phone action game shows it: a health bar that flashes
// when the player is hurt (the screen's edges glow red with it), the gun held with the rounds in
// its clip and in reserve (a reload hint when the clip is empty), and a "+N" that rises from the
// cash when the balance grows (a kill's pay, a reward). Shown while the game's HUD is (the
// minimap's panel is on), on foot for the health and the gun. The layout and the timings are
// display-free and tested; drawing goes through the 2D batch.
#include <string>

#include "app/window/draw2d.h"
#include "host/math.h"
#include "runtime/scene_index.h"

namespace app::hud {

// What the status shows, read from the scene.
struct PlayerStatus {
    bool onFoot = false;  // a player character is on (not in a vehicle)
    float health = 0, maxHealth = 100;
    bool armed = false;
    std::string weapon;
    int inClip = 0, reserve = 0;
    bool infinite = false;
};
PlayerStatus ReadStatus(runtime::SceneIndex& scene);

// The health bar and, under it, the gun: right of the top left readouts, left of the clock.
host::Rect HealthRect(host::Vector2 screen);
host::Rect GunRect(host::Vector2 screen);
// "12 / 120", or the clip alone for a gun that never runs out.
std::string AmmoText(const PlayerStatus& s);
// The share of the bar that is full, 0..1.
float HealthShare(const PlayerStatus& s);

// How strong the damage flash is `since` seconds after a hit (0 once over).
constexpr float kDamageFlashSeconds = 0.6f;
float DamageFlash(float since);
// A cash popup's rise in pixels per unit of height, and its alpha, `since` seconds after.
constexpr float kPopupSeconds = 1.4f;
float PopupAlpha(float since);

// Follows the player's health and the balance from frame to frame and draws the status.
// `now` is real time in seconds.
class StatusHud {
  public:
    void Draw(Draw2D& d2, host::Vector2 screen, runtime::SceneIndex& scene, float now);

  private:
    const void* scene_ = nullptr;  // the cash readout followed: another scene starts afresh
    long long cash_ = -1;
    float health_ = -1;
    float hurtAt_ = -1e9f;
    struct Popup {
        long long amount;
        float at;
    };
    Popup popups_[4]{};
    int popupCount_ = 0;
};

}  // namespace app::hud
