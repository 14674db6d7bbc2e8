/*
 * Draws the player's state over the game, a frame at a time, from values read out of the scene.
 * StatusHud::Draw calls ReadStatus and ReadCash, compares the results with the health and balance
 * it kept from the previous call, and turns a drop or a rise into a start time. DamageFlash and
 * PopupAlpha then derive each effect's strength from the time elapsed, so nothing is counted down
 * between frames. Each comparison must come before the stored value is overwritten, or no change
 * would be seen.
 */
#include "app/window/status.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/launch/layout.h"
#include "data/CashReadout.h"
#include "host/shooter.h"
#include "host/ui.h"
#include "host/weapons.h"

namespace app::hud {

using host::Color;
using host::Rect;
using host::Vector2;

namespace {

constexpr Color kPanel{0, 0, 0, 0.56f};
constexpr Color kTrack{0.16f, 0.05f, 0.07f, 0.85f};
constexpr Color kHealth{0.937f, 0.247f, 0.353f, 1};  // ef3f5a: no control has it
constexpr Color kHealthLow{1, 0.62f, 0.16f, 1};
constexpr Color kFlash{1, 0.93f, 0.93f, 1};
constexpr Color kEdge{0.85f, 0.05f, 0.05f, 1};
constexpr Color kAmmo{1, 1, 1, 1};
constexpr Color kEmpty{1, 0.36f, 0.3f, 1};
constexpr Color kPopup{1, 0.86f, 0.27f, 1};  // ffdb45, the pay's gold

// Sizes below are multiplied by this, so they keep their proportion to the screen's height: at
// 2160 pixels a unit is 2 pixels.
float Unit(Vector2 screen) {
    // The canvas's units: its reference height is 1080.
    return screen.y / 1080.0f;
}

Color Mix(const Color& a, const Color& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// The balance the cash readout shows: the digits of its text.
bool ReadCash(runtime::SceneIndex& scene, const void*& owner, long long& cash) {
    for (vyk::CashReadout* readout : scene.Components<vyk::CashReadout>()) {
        // A readout that is off or has no text is passed over, but the first one with a text
        // decides the result, even when its digits are unusable.
        if (!readout->isActiveAndEnabled()) continue;
        auto text = readout->gameObject().GetComponent<host::Text>();
        if (!text) continue;
        std::string digits;
        for (char c : text->text)
            if (c >= '0' && c <= '9') digits += c;
        // Fifteen digits fit a long long with room to spare, so the conversion cannot overflow.
        // Separators were dropped above: "1,250" reads as 1250.
        if (digits.empty() || digits.size() > 15) return false;
        owner = readout;
        cash = std::atoll(digits.c_str());
        return true;
    }
    return false;
}

}  // namespace

// Takes the first enabled health controller tagged Player. Without one the defaults stay, with
// onFoot false, and Draw leaves out both the bar and the gun.
PlayerStatus ReadStatus(runtime::SceneIndex& scene) {
    PlayerStatus s;
    for (host::HealthController* h : scene.Components<host::HealthController>()) {
        if (!h->isActiveAndEnabled() || !h->gameObject().CompareTag("Player")) continue;
        s.onFoot = true;
        s.health = h->currentHealth();
        s.maxHealth = h->maxHealth;
        auto shooter = h->gameObject().GetComponent<host::ShooterManager>();
        // The link to the weapon is tested with alive() before get(), and the gun may still have
        // no current weapon; either way armed stays false.
        const host::WeaponController* gun = shooter && shooter->weaponController.alive()
                                                ? shooter->weaponController.get()
                                                : nullptr;
        if (const host::WeaponData* w = gun ? gun->current() : nullptr) {
            s.armed = true;
            s.weapon = w->name;
            s.inClip = w->ammo.inClip;
            s.reserve = w->ammo.reserve;
            s.infinite = w->ammo.infinite;
        }
        break;
    }
    return s;
}

// The boxes the layout rule keeps the game's controls and labels clear of.
Rect HealthRect(Vector2 screen) {
    return layout::StatusHealthBox(screen);
}

Rect GunRect(Vector2 screen) {
    return layout::StatusGunBox(screen);
}

std::string AmmoText(const PlayerStatus& s) {
    if (s.infinite) return std::to_string(s.inClip);
    return std::to_string(s.inClip) + " / " + std::to_string(s.reserve);
}

float HealthShare(const PlayerStatus& s) {
    // Guards the division: a maximum of zero or less gives an empty bar.
    if (s.maxHealth <= 0) return 0;
    return std::clamp(s.health / s.maxHealth, 0.0f, 1.0f);
}

// Falls in a straight line from 1 at the hit: 0.15 s after it, a quarter of the 0.6 s has gone and
// the flash is 0.75.
float DamageFlash(float since) {
    if (since < 0 || since >= kDamageFlashSeconds) return 0;
    return 1 - since / kDamageFlashSeconds;
}

float PopupAlpha(float since) {
    if (since < 0 || since >= kPopupSeconds) return 0;
    // Full for the first half, then fading out.
    const float half = kPopupSeconds / 2;
    // Half is 0.7 s, so at 1.05 s the alpha is 1 - 0.35 / 0.7 = 0.5.
    return since < half ? 1 : 1 - (since - half) / half;
}

void StatusHud::Draw(Draw2D& d2, Vector2 screen, runtime::SceneIndex& scene, float now) {
    const float u = Unit(screen);
    const PlayerStatus s = ReadStatus(scene);

    // Hurt: the health went down since the last frame (not a new character or a revive).
    if (s.onFoot && health_ >= 0 && s.health < health_ - 1e-3f) hurtAt_ = now;
    // The -1 marks health as unknown while off foot, so the first frame back on foot is not
    // compared with an old value.
    health_ = s.onFoot ? s.health : -1;
    const float flash = DamageFlash(now - hurtAt_);

    if (s.onFoot) {
        const Rect bar = HealthRect(screen);
        d2.Fill(bar, kPanel);
        const float pad = 6 * u;
        const Rect track{bar.x + pad, bar.y + pad, bar.width - 2 * pad, bar.height - 2 * pad};
        d2.Fill(track, kTrack);
        const float share = HealthShare(s);
        Color fill = share < 0.3f ? kHealthLow : kHealth;
        fill = Mix(fill, kFlash, flash * 0.8f);
        d2.Fill({track.x, track.y, track.width * share, track.height}, fill);
        TextStyle st;
        st.px = 28 * u;
        st.h = HAlign::Center;
        st.v = VAlign::Middle;
        st.wrap = false;
        // Rounded up, so a player with 0.2 health left sees 1, and 0 appears only when nothing is
        // left.
        d2.Text(std::to_string(int(std::ceil(std::max(0.0f, s.health)))), track, st);
        if (s.armed) {
            const Rect gun = GunRect(screen);
            d2.Fill(gun, kPanel);
            TextStyle name;
            name.px = 30 * u;
            name.v = VAlign::Middle;
            name.wrap = false;
            std::string title = s.weapon;
            std::transform(title.begin(), title.end(), title.begin(),
                           [](unsigned char c) { return char(std::toupper(c)); });
            d2.Text(title, {gun.x + 14 * u, gun.y, gun.width * 0.5f, gun.height}, name);
            TextStyle ammo = name;
            ammo.px = 38 * u;
            ammo.h = HAlign::Right;
            // An infinite gun never counts as empty. An empty clip reads RELOAD only while there
            // is a reserve; with none it shows "0 / 0" in the warning colour.
            const bool empty = !s.infinite && s.inClip <= 0;
            ammo.color = empty ? kEmpty : kAmmo;
            const std::string text = empty && s.reserve > 0 ? "RELOAD" : AmmoText(s);
            d2.Text(text, {gun.x + gun.width * 0.4f, gun.y, gun.width * 0.6f - 14 * u, gun.height},
                    ammo);
        }
    }

    // The screen's edges glow red as the player is hurt.
    if (flash > 0) {
        Color edge = kEdge;
        const float w = 46 * u;
        // Four nested bands, each a quarter of the glow's width, step inwards and get fainter: at
        // full flash their alphas are 0.42, 0.21, 0.14 and 0.105.
        for (int k = 0; k < 4; ++k) {
            edge.a = 0.42f * flash / float(k + 1);
            const float o = w * float(k) / 4;
            const float t = w / 4;
            d2.Fill({0, o, screen.x, t}, edge);
            d2.Fill({0, screen.y - o - t, screen.x, t}, edge);
            d2.Fill({o, 0, t, screen.y}, edge);
            d2.Fill({screen.x - o - t, 0, t, screen.y}, edge);
        }
    }

    // The balance grew: "+N" rises from the cash.
    const void* owner = nullptr;
    long long cash = 0;
    if (ReadCash(scene, owner, cash)) {
        // A popup needs an earlier balance from the same readout, so the first reading, or a new
        // readout's, only sets the baseline. A fall in the balance lowers it silently.
        if (owner == scene_ && cash_ >= 0 && cash > cash_) {
            if (popupCount_ == 4) {
                // With all four slots taken the oldest popup is dropped and the rest move down,
                // keeping them in order of age.
                std::copy(popups_ + 1, popups_ + 4, popups_);
                --popupCount_;
            }
            popups_[popupCount_++] = {cash - cash_, now};
        }
        scene_ = owner;
        cash_ = cash;
    }
    // Expired popups are squeezed out while drawing. Since kept never passes i, writing to the
    // front cannot overwrite an entry still to be read.
    int kept = 0;
    for (int i = 0; i < popupCount_; ++i) {
        const float since = now - popups_[i].at;
        const float a = PopupAlpha(since);
        if (a <= 0) continue;
        popups_[kept++] = popups_[i];
        TextStyle st;
        st.px = 56 * u;
        st.h = HAlign::Center;
        st.v = VAlign::Middle;
        st.wrap = false;
        // From the screen's middle, above the crosshair, up and away.
        const float rise = std::min(1.0f, since / kPopupSeconds) * 120 * u;
        const Rect box{screen.x / 2 - 200 * u, screen.y / 2 - 170 * u - rise, 400 * u, 80 * u};
        // The dark copy, offset by 3 units, is drawn first so that the gold text lies over it;
        // both fade with the same alpha.
        st.color = {0, 0, 0, 0.6f * a};
        const std::string text = "+" + std::to_string(popups_[i].amount);
        d2.Text(text, {box.x + 3 * u, box.y + 3 * u, box.width, box.height}, st);
        st.color = kPopup;
        st.color.a = a;
        d2.Text(text, box, st);
    }
    popupCount_ = kept;
}

}  // namespace app::hud
