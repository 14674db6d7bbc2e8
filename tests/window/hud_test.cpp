// The window's on-screen controls without a display: pads under the pointer hold or tap their
// controls, the steering wheel follows a drag round its centre, keys stand for tilt and the wheel,
// the icons are known by name, and shapes outside a camera's view are left out. The fights'
// feedback (flashes, tracers, hit flashes) and the level's objective on the map, read from the
// running game.
#include "app/window/hud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/window/cull.h"
#include "app/window/feedback.h"
#include "app/window/input.h"
#include "app/window/leave.h"
#include "app/window/objective.h"
#include "app/window/status.h"
#include "host/minimap.h"
#include "host/physics.h"
#include "host/render.h"
#include "host/shooter.h"
#include "host/ui.h"
#include "host/vehicles.h"
#include "host/weapons.h"
#include "play/Checkpoint.h"
#include "play/CheckpointComplete.h"
#include "play/CheckpointController.h"
#include "play/LevelComplete.h"
#include "tests/unit/world_fixture.h"
#include "world/CarDelievry.h"
#include "world/Destination.h"
#include "world/MissionAI.h"

namespace {

using host::Vector2;
using host::Vector3;

constexpr Vector2 kScreen{1920, 1080};  // the canvas's reference size: one unit a pixel

class WindowTouch : public vyktest::WorldTest {
  protected:
    void SetUp() override {
        world().Boot();
        canvas_ = host::GameObject::Create("Canvas");
        canvas_->AddComponent<host::Canvas>();
        sink_.hold = [this](std::string_view n, bool down) {
            events_.push_back(std::string(down ? "+" : "-") + std::string(n));
        };
        sink_.tap = [this](std::string_view n) { events_.push_back("!" + std::string(n)); };
        sink_.axis = [this](std::string_view n, float v) { axes_[std::string(n)] = v; };
        controls_.SetSink(sink_);
    }
    // A rect of the canvas, centred at `at` (pixels from the lower left), `side` wide.
    host::Ref<host::GameObject> Rect(const std::string& name, Vector2 at, float side,
                                     const host::Ref<host::GameObject>& parent = {}) {
        auto g = vyktest::Child(parent ? parent : canvas_, name);
        auto r = g->AddComponent<host::UiRect>();
        r->anchorMin = r->anchorMax = {0, 0};
        r->anchoredPosition = at;
        r->sizeDelta = {side, side};
        return g;
    }
    host::Ref<host::GameObject> Pad(const std::string& name, Vector2 at, float side = 100) {
        auto g = Rect(name, at, side);
        g->AddComponent<host::Image>()->sprite = "round pad";
        // Its icon takes no raycasts: a finger on it is on the pad.
        auto icon = Rect("Icon", {0, 0}, side * 0.6f, g);
        auto im = icon->AddComponent<host::Image>();
        im->sprite = "icon:arrow-up";
        im->raycastTarget = false;
        return g;
    }
    host::Ref<host::GameObject> canvas_;
    std::vector<std::string> events_;
    std::map<std::string, float> axes_;  // what the controls last set each axis to
    app::ControlSink sink_;
    app::Controls controls_;
};

TEST_F(WindowTouch, PadsHoldOrTapTheirControlsAndButtonsKeepTheirClicks) {
    auto forward = Pad("Forward", {200, 200});
    Pad("Jump", {400, 200});
    Pad("Wheel", {600, 200});
    auto pause = Rect("Pause", {800, 200}, 100);
    pause->AddComponent<host::Image>();
    pause->AddComponent<host::Button>();
    // A pad under a button: the button is on top and takes the touch.
    auto under = Pad("Fire", {800, 200});
    under->transform().SetSiblingIndex(0);
    auto off = Pad("Brake", {1000, 200});
    off->SetActive(false);
    // A plain image is no pad: it only shields what lies below.
    Rect("Panel", {1200, 200}, 100)->AddComponent<host::Image>();

    EXPECT_TRUE(app::IsTouchPad(*forward));
    EXPECT_FALSE(app::IsTouchPad(*pause));

    // A finger on Forward holds it, with the W key holding it too: let go when both are.
    EXPECT_TRUE(controls_.TouchDown({210, 190}, kScreen));
    controls_.Key(SDL_SCANCODE_W, true, false);
    controls_.TouchUp();
    controls_.Key(SDL_SCANCODE_W, false, false);
    // Jump taps once on the way down; the wheel holds no control of its own.
    EXPECT_TRUE(controls_.TouchDown({400, 200}, kScreen));
    controls_.TouchUp();
    EXPECT_TRUE(controls_.TouchDown({600, 200}, kScreen));
    controls_.TouchUp();
    for (Vector2 p : {Vector2{800, 200}, Vector2{1000, 200}, Vector2{1200, 200}, Vector2{50, 50}})
        EXPECT_FALSE(controls_.TouchDown(p, kScreen)) << p;
    EXPECT_EQ(events_, (std::vector<std::string>{"+Forward", "-Forward", "!Jump"}));
    EXPECT_FALSE(app::TouchPadAt({800, 200}, kScreen));
    EXPECT_EQ(app::TouchPadAt({430, 230}, kScreen)->name(), "Jump");
}

TEST_F(WindowTouch, FocusLostLetsGoOfAPadHeldByAFinger) {
    Pad("Forward", {200, 200});
    ASSERT_TRUE(controls_.TouchDown({200, 200}, kScreen));
    controls_.ReleaseAll();
    controls_.TouchUp();  // the button comes up later: nothing more
    EXPECT_EQ(events_, (std::vector<std::string>{"+Forward", "-Forward"}));
}

// Two thumbs: one holds the throttle while the other steers, and each lets go on its own.
TEST_F(WindowTouch, SeveralFingersHoldTheirPadsAtOnce) {
    Pad("Forward", {200, 200});
    Pad("Fire", {1700, 200});
    Pad("Wheel", {500, 500}, 300);
    host::CarController::mobileController = 2;
    ASSERT_TRUE(controls_.TouchDown({200, 200}, kScreen, 1));
    ASSERT_TRUE(controls_.TouchDown({1700, 200}, kScreen, 2));
    ASSERT_TRUE(controls_.TouchDown({500, 640}, kScreen, 3));
    controls_.TouchMove({640, 500}, 3);
    // A move of another finger does not turn the wheel.
    controls_.TouchMove({10, 10}, 1);
    controls_.Steer(0.01f);
    const std::string wheel(host::Controls::Wheel);
    EXPECT_NEAR(axes_[wheel], 1, 1e-4f);
    controls_.TouchUp(2);
    EXPECT_EQ(events_, (std::vector<std::string>{"+Forward", "+Fire", "-Fire"}));
    controls_.TouchUp(3);
    controls_.Steer(0.1f);
    EXPECT_NEAR(axes_[wheel], 0.4f, 1e-4f);
    // The same finger going down again first lets go of what it held.
    ASSERT_TRUE(controls_.TouchDown({1700, 200}, kScreen, 1));
    controls_.ReleaseAll();
    EXPECT_EQ(events_, (std::vector<std::string>{"+Forward", "+Fire", "-Fire", "-Forward", "+Fire",
                                                 "-Fire"}));
}

// Fingers: the first on nothing turns the camera, a second on nothing does not take it over, a
// finger on a pad holds it, and a button is pressed when its finger comes up over it.
TEST_F(WindowTouch, FingersShareThePadsTheCameraAndTheButtons) {
    Pad("Forward", {200, 200});
    auto play = Rect("Play", {1000, 500}, 200);
    play->AddComponent<host::Image>();
    auto button = play->AddComponent<host::Button>();
    int presses = 0;
    button->AddListener([&] { ++presses; });
    app::Fingers fingers(controls_);

    fingers.Down(7, {200, 200}, kScreen);   // the throttle
    fingers.Down(8, {1500, 800}, kScreen);  // the camera
    fingers.Down(9, {1600, 900}, kScreen);  // a third on nothing: no camera of its own
    fingers.Move(9, {1700, 950}, kScreen);
    fingers.Move(8, {1400, 700}, kScreen);
    EXPECT_TRUE(fingers.TakeCameraHeld());
    EXPECT_EQ(fingers.cameraPosition(), (Vector2{1400, 700}));
    fingers.Up(8, {1400, 700}, kScreen);
    EXPECT_FALSE(fingers.TakeCameraHeld());
    EXPECT_EQ(events_, (std::vector<std::string>{"+Forward"}));

    // A quick camera touch between two frames still holds for one.
    fingers.Down(10, {1500, 800}, kScreen);
    fingers.Up(10, {1500, 800}, kScreen);
    EXPECT_TRUE(fingers.TakeCameraHeld());
    EXPECT_FALSE(fingers.TakeCameraHeld());

    // A tap on the button presses it; one slid off it, or cancelled, does not. Only the press
    // that took is reported (a recording writes it down), with where the finger let go.
    std::vector<std::pair<Vector2, std::string>> reported;
    fingers.SetReport(
        {[&](Vector2 at, host::Button& b) { reported.emplace_back(at, b.gameObject().name()); },
         {}});
    fingers.Down(11, {1000, 500}, kScreen);
    fingers.Up(11, {1010, 510}, kScreen);
    fingers.Down(12, {1000, 500}, kScreen);
    fingers.Up(12, {1500, 500}, kScreen);
    fingers.Down(13, {1000, 500}, kScreen);
    fingers.Up(13, {1000, 500}, kScreen, true);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(reported, (std::vector<std::pair<Vector2, std::string>>{{{1010, 510}, "Play"}}));
    fingers.ReleaseAll();
    EXPECT_EQ(events_, (std::vector<std::string>{"+Forward", "-Forward"}));
}

TEST(WindowWheel, TurnsWithTheDragRoundItsCentre) {
    struct Case {
        Vector2 from, to;
        float turn;
    };
    const Vector2 c{100, 100};
    const Case cases[] = {
        {{100, 200}, {100, 200}, 0},     // no drag
        {{100, 200}, {200, 100}, 1},     // a quarter clockwise from the top: full right
        {{100, 200}, {0, 100}, -1},      // a quarter counter-clockwise: full left
        {{100, 200}, {171, 171}, 0.5f},  // an eighth: half
        {{100, 200}, {10, 10}, -1},      // three eighths counter-clockwise: held at full lock
        {{0, 101}, {0, 99}, -0.0127f},   // across the left side: the short way, a little left
    };
    for (const Case& k : cases)
        EXPECT_NEAR(app::WheelTurn(c, k.from, k.to), k.turn, 0.01f) << k.from << " -> " << k.to;
}

TEST_F(WindowTouch, KeysAndTheWheelSteerOnlyTheSchemeInUse) {
    Pad("Wheel", {500, 500}, 300);
    // Tilt: D tilts right at 2 a second, back faster when let go; the wheel is left alone.
    const std::string tilt(host::Controls::Tilt), wheel(host::Controls::Wheel);
    host::CarController::mobileController = 1;
    axes_[wheel] = 0.25f;
    controls_.Key(SDL_SCANCODE_D, true, false);
    controls_.Steer(0.25f);
    EXPECT_FLOAT_EQ(axes_[tilt], 0.5f);
    controls_.Steer(1);
    EXPECT_FLOAT_EQ(axes_[tilt], 1);
    EXPECT_FLOAT_EQ(axes_[wheel], 0.25f);
    controls_.Key(SDL_SCANCODE_D, false, false);
    controls_.Steer(0.125f);
    EXPECT_FLOAT_EQ(axes_[tilt], 0.5f);
    // The wheel: a drag on it sets the turn at once, letting go eases it back.
    host::CarController::mobileController = 2;
    ASSERT_TRUE(controls_.TouchDown({500, 640}, kScreen));
    controls_.TouchMove({640, 500});
    controls_.Steer(0.01f);
    EXPECT_NEAR(axes_[wheel], 1, 1e-4f);
    controls_.TouchUp();
    controls_.Steer(0.1f);
    EXPECT_NEAR(axes_[wheel], 0.4f, 1e-4f);
    // Arrows: neither is written.
    host::CarController::mobileController = 0;
    axes_[tilt] = 0.3f;
    controls_.Key(SDL_SCANCODE_A, true, false);
    controls_.Steer(1);
    EXPECT_FLOAT_EQ(axes_[tilt], 0.3f);
    EXPECT_EQ(events_, (std::vector<std::string>{"+Right", "-Right", "+Left"}));
}

TEST(WindowTilt, TheDeviceTurnedLikeAWheelSteersWhicheverWayTheScreenIsTurned) {
    struct Case {
        double beta, gamma;
        int angle;
        float tilt;
    };
    const Case cases[] = {
        {0, 0, 90, 0},       // flat: straight on
        {15, 40, 90, 0.5f},  // sideways (its top to the left): beta steers, gamma is the pitch
        {-15, 0, 90, -0.5f},
        {15, 0, 270, -0.5f},  // sideways the other way: the same turn of the device is left
        {60, 0, 90, 1},       // past full lock: held there
        {-80, 0, -90, 1},     // -90 is 270
        {40, 15, 0, 0.5f},    // upright: gamma steers
        {0, 15, 180, -0.5f},
        {std::nan(""), 0, 90, 0},  // a broken reading: straight on
    };
    for (const Case& k : cases)
        EXPECT_NEAR(app::TiltFromOrientation(k.beta, k.gamma, k.angle), k.tilt, 1e-5f)
            << k.beta << " " << k.gamma << " at " << k.angle;
}

TEST_F(WindowTouch, TheDevicesTiltSteersTheTiltSchemeAndAHeldKeyWins) {
    const std::string tilt(host::Controls::Tilt);
    host::CarController::mobileController = 1;
    controls_.SetDeviceTilt(0.4f);
    controls_.Steer(0.01f);
    EXPECT_FLOAT_EQ(axes_[tilt], 0.4f);  // at once, not eased
    controls_.Key(SDL_SCANCODE_A, true, false);
    controls_.Steer(0.25f);
    EXPECT_FLOAT_EQ(axes_[tilt], -0.1f);  // the key eases from where the device left it
    controls_.Key(SDL_SCANCODE_A, false, false);
    controls_.Steer(0.01f);
    EXPECT_FLOAT_EQ(axes_[tilt], 0.4f);
    // The sensor gone: the keys' easing takes the tilt back to the middle.
    controls_.SetDeviceTilt(std::nullopt);
    controls_.Steer(0.05f);
    EXPECT_FLOAT_EQ(axes_[tilt], 0.2f);
    // Another scheme: the device writes nothing.
    host::CarController::mobileController = 0;
    controls_.SetDeviceTilt(-1.0f);
    axes_[tilt] = 0.7f;
    controls_.Steer(0.1f);
    EXPECT_FLOAT_EQ(axes_[tilt], 0.7f);
}

TEST(WindowHud, IconsAreKnownByTheirSpriteNames) {
    EXPECT_EQ(app::hud::IconNamed("icon:wheel"), app::hud::Icon::Wheel);
    EXPECT_EQ(app::hud::IconNamed("ICON:Arrow-Left"), app::hud::Icon::ArrowLeft);
    EXPECT_EQ(app::hud::IconNamed("icon:next-gun"), app::hud::Icon::NextGun);
    for (const char* other : {"wheel", "icon:", "icon:wheels", "round pad", ""})
        EXPECT_FALSE(app::hud::IconNamed(other)) << other;
    EXPECT_TRUE(app::hud::HitMarkerShows(0));
    EXPECT_FALSE(app::hud::HitMarkerShows(app::hud::kHitMarkerSeconds));
    EXPECT_FALSE(app::hud::HitMarkerShows(-1));
}

// The player's status: the health and the held gun's rounds read from the player's own
// components (not an enemy's), the ammunition text, the bar's share, and the flash and popup
// timings.
TEST_F(WindowTouch, TheStatusReadsThePlayersHealthAndGun) {
    runtime::SceneIndex index;
    EXPECT_FALSE(app::hud::ReadStatus(index).onFoot);
    auto enemy = host::GameObject::Create("Enemy");
    enemy->AddComponent<host::HealthController>()->setCurrentHealth(10);
    auto player = host::GameObject::Create("Player");
    player->setTag("Player");
    auto health = player->AddComponent<host::HealthController>();
    auto gun = player->AddComponent<host::WeaponController>();
    host::WeaponData pistol;
    pistol.name = "Pistol";
    pistol.ammo = {12, 7, 30, false};
    gun->weapons = {pistol};
    player->AddComponent<host::ShooterManager>()->weaponController = gun;
    health->setCurrentHealth(40);
    app::hud::PlayerStatus s = app::hud::ReadStatus(index);
    EXPECT_TRUE(s.onFoot);
    EXPECT_FLOAT_EQ(s.health, 40);
    EXPECT_FLOAT_EQ(app::hud::HealthShare(s), 0.4f);
    EXPECT_TRUE(s.armed);
    EXPECT_EQ(s.weapon, "Pistol");
    EXPECT_EQ(app::hud::AmmoText(s), "7 / 30");
    s.infinite = true;
    EXPECT_EQ(app::hud::AmmoText(s), "7");
    s.health = -5;
    EXPECT_FLOAT_EQ(app::hud::HealthShare(s), 0);
    // In a vehicle the character is off: no status.
    player->SetActive(false);
    EXPECT_FALSE(app::hud::ReadStatus(index).onFoot);

    EXPECT_FLOAT_EQ(app::hud::DamageFlash(0), 1);
    EXPECT_GT(app::hud::DamageFlash(0.3f), 0);
    EXPECT_FLOAT_EQ(app::hud::DamageFlash(app::hud::kDamageFlashSeconds), 0);
    EXPECT_FLOAT_EQ(app::hud::DamageFlash(-1), 0);
    EXPECT_FLOAT_EQ(app::hud::PopupAlpha(0.1f), 1);
    EXPECT_GT(app::hud::PopupAlpha(app::hud::kPopupSeconds * 0.9f), 0);
    EXPECT_FLOAT_EQ(app::hud::PopupAlpha(app::hud::kPopupSeconds), 0);
    // The bar and the gun sit clear of the top left readouts (up to 360 of 1920) and the clock
    // (from 830).
    for (const host::Rect& r : {app::hud::HealthRect(kScreen), app::hud::GunRect(kScreen)}) {
        EXPECT_GE(r.x, 360);
        EXPECT_LE(r.x + r.width, 830);
    }
}

// A tap on the minimap opens the full map, the next tap anywhere closes it; elsewhere, or with
// the map switched off, a tap is the game's.
TEST_F(WindowTouch, ATapOnTheMinimapOpensTheFullMap) {
    runtime::SceneIndex index;
    auto map = Rect("Minimap", {190, 190}, 340);
    map->AddComponent<host::Minimap>();
    const Vector2 onMap{190, kScreen.y - 190}, away{1000, 500};  // y down
    EXPECT_FALSE(app::hud::TapMap(away, kScreen, index));
    EXPECT_FALSE(app::hud::FullMapOpen());
    EXPECT_TRUE(app::hud::TapMap(onMap, kScreen, index));
    EXPECT_TRUE(app::hud::FullMapOpen());
    EXPECT_TRUE(app::hud::TapMap(away, kScreen, index));
    EXPECT_FALSE(app::hud::FullMapOpen());
    map->SetActive(false);
    EXPECT_FALSE(app::hud::TapMap(onMap, kScreen, index));
    // The full map and its close button lie inside the window, apart.
    const host::Rect f = app::hud::FullMapRect(kScreen), c = app::hud::FullMapCloseRect(kScreen);
    EXPECT_GE(f.x, 0);
    EXPECT_LE(c.x + c.width, kScreen.x);
    EXPECT_GE(c.x, f.x + f.width);
    // Clear of the banner along the bottom (50 of a landscape phone's 360).
    EXPECT_LE(f.y + f.height, kScreen.y * (1 - 50.0f / 360));
}

// A tracer runs from the muzzle to where the shot ended and no farther, and is gone after its
// time; a flash and a hit flash fade out in theirs, a cannon's flash lasting longer.
TEST(WindowFeedback, TracersStayOnTheirLineAndEverythingFades) {
    using namespace app::fx;
    const Vector3 from{0, 1, 0}, to{0, 1, 40};
    const float run = 40 / kTracerSpeed;
    for (float age : {0.0f, run / 2, run, run + kTracerSeconds / 2}) {
        std::vector<Glow> glows;
        Tracer(from, to, age, false, glows);
        ASSERT_FALSE(glows.empty()) << age;
        for (const Glow& g : glows) {
            EXPECT_NEAR(g.at.x, 0, 1e-4f);
            EXPECT_GE(g.at.z, -1e-4f) << age;
            EXPECT_LE(g.at.z, 40 + 1e-4f) << "past the hit at " << age;
            EXPECT_LE(g.at.z, age * kTracerSpeed + 1e-3f) << "ahead of its head at " << age;
        }
    }
    std::vector<Glow> none;
    Tracer(from, to, run + kTracerSeconds, false, none);
    Flash(from, Vector3::forward(), kFlashSeconds, false, none);
    EXPECT_TRUE(none.empty());
    Flash(from, Vector3::forward(), kFlashSeconds, true, none);
    EXPECT_FALSE(none.empty()) << "a cannon's flash lasts longer";
    EXPECT_FLOAT_EQ(HitFlash(0), 1);
    EXPECT_FLOAT_EQ(HitFlash(kHitFlashSeconds), 0);
    EXPECT_FLOAT_EQ(HitFlash(-0.1f), 0);
}

// After a frame in which a gun fired and a character was hurt: a flash at the muzzle and a tracer
// to the end of the shot; the hurt character's shapes tinted for a moment (the player's not).
TEST_F(WindowTouch, TheFeedbackFollowsTheShotsAndTheHits) {
    runtime::SceneIndex index;
    app::Feedback feedback;
    auto shooter = host::GameObject::Create("Shooter");
    shooter->transform().setPosition({0, 1, 0});  // no muzzle of its own: shots leave from here
    auto gun = shooter->AddComponent<host::WeaponController>();
    host::WeaponData pistol;
    pistol.range = 30;
    pistol.spread = 0;
    gun->weapons = {pistol};
    auto enemy = host::GameObject::Create("Enemy");
    auto health = enemy->AddComponent<host::HealthController>();
    auto body = enemy->AddComponent<host::ShapeRenderer>();
    auto player = host::GameObject::Create("Player");
    player->setTag("Player");
    auto own = player->AddComponent<host::HealthController>();
    auto shirt = player->AddComponent<host::ShapeRenderer>();
    world().RunFrames(2);
    feedback.Watch(index, 1.0f);
    std::vector<app::fx::Glow> glows;
    feedback.Glows(1.0f, glows);
    EXPECT_TRUE(glows.empty());

    ASSERT_TRUE(gun->Launch({0, 1, 0}, Vector3::forward()));
    health->Damage(10);
    own->Damage(10);
    feedback.Watch(index, 1.02f);
    feedback.Glows(1.03f, glows);
    ASSERT_FALSE(glows.empty());
    EXPECT_LT((glows.front().at - Vector3(0, 1, 0)).magnitude(), 1) << "the flash at the muzzle";
    float farthest = 0;
    for (const auto& g : glows) farthest = std::max(farthest, g.at.z);
    EXPECT_GT(farthest, 3) << "the tracer runs down the shot";
    const host::Color c = body->color;
    EXPECT_NE(feedback.Tint(body.get(), c).g, c.g) << "the enemy flashes";
    EXPECT_EQ(feedback.Tint(shirt.get(), c).g, c.g) << "the player's hurt is the screen's";
    feedback.Watch(index, 1.02f + app::fx::kHitFlashSeconds);
    EXPECT_EQ(feedback.Tint(body.get(), c).g, c.g) << "and stops";
    glows.clear();
    feedback.Glows(2.0f, glows);
    EXPECT_TRUE(glows.empty());
}

// The tank's reticle goes where the barrel points: on what its line meets past the tank's own
// parts, else at the aim range.
TEST_F(WindowTouch, TheReticleIsWhereTheBarrelPoints) {
    auto tank = host::GameObject::Create("Tank");
    auto controller = tank->AddComponent<host::TankController>();
    controller->aimRange = 100;
    auto hull = tank->AddComponent<host::BoxCollider>();
    hull->setSize({3, 2, 8});
    auto barrel = vyktest::Child(tank, "Barrel");
    barrel->transform().setLocalPosition({0, 1, 0});
    controller->barrel = barrel;
    // A shield of the tank's own right in front of the muzzle, then a wall down the line.
    auto shield = vyktest::Child(barrel, "Shield");
    shield->transform().setLocalPosition({0, 0, 3});
    shield->AddComponent<host::BoxCollider>()->setSize({1, 1, 0.2f});
    auto wall = host::GameObject::Create("Wall");
    wall->transform().setPosition({0, 1, 30});
    wall->AddComponent<host::BoxCollider>()->setSize({10, 10, 1});
    world().RunFrames(2);
    host::Physics::SyncTransforms();
    auto at = app::hud::ReticlePoint(*controller);
    ASSERT_TRUE(at);
    EXPECT_NEAR(at->z, 29.5f, 0.05f) << "on the wall, not on the tank";
    wall->SetActive(false);
    world().RunFrames(1);
    host::Physics::SyncTransforms();
    at = app::hud::ReticlePoint(*controller);
    ASSERT_TRUE(at);
    EXPECT_NEAR(at->z, 100, 0.05f) << "nothing ahead: at the aim range";
    controller->barrel = nullptr;
    EXPECT_FALSE(app::hud::ReticlePoint(*controller));
}

// The objective the map shows, by what the level in play has.
TEST_F(WindowTouch, TheObjectiveIsReadFromTheLevelInPlay) {
    runtime::SceneIndex index;
    const Vector3 player{0, 0, 0};
    auto level = host::GameObject::Create("Level");
    auto mission = level->AddComponent<vyk::MissionAI>();
    mission->counter = 3;
    auto enemy = [&](const char* name, float z, float hp) {
        auto e = vyktest::Child(level, name);
        e->setTag("Enemy");
        e->transform().setPosition({0, 0, z});
        e->AddComponent<host::HealthController>()->_currentHealth = hp;
        e->AddComponent<host::MapItem>()->kind = host::MapIconKind::Enemy;
        return e;
    };
    enemy("Far", 30, 100);
    auto near = enemy("Near", 10, 100);
    enemy("Fallen", 5, 0);
    auto finish = vyktest::Child(level, "Finish");
    finish->transform().setPosition({50, 0, 0});
    finish->AddComponent<vyk::LevelComplete>();
    world().RunFrames(2);
    auto at = app::CurrentObjective(index, player);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->object, near.get()) << "the nearest enemy still standing";
    auto icon = app::ObjectiveIcon(index, player);
    ASSERT_TRUE(icon) << "an enemy's own disc is no objective";
    EXPECT_EQ(icon->kind, host::MapIconKind::Objective);
    mission->counter = 0;
    at = app::CurrentObjective(index, player);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->object, finish.get()) << "no kills left to make: the finish";

    // A drop-off while the mission's car is driven, then the volume to walk into.
    auto car = vyktest::Child(level, "Car");
    auto controller = car->AddComponent<host::CarController>();
    auto drop = vyktest::Child(level, "Drop");
    drop->AddComponent<vyk::Destination>()->car = car;
    auto walkIn = vyktest::Child(level, "Walk In");
    walkIn->AddComponent<vyk::CarDelievry>();
    controller->setEnabled(true);
    world().RunFrames(1);
    EXPECT_EQ(app::CurrentObjective(index, player)->object, drop.get());
    controller->setEnabled(false);
    EXPECT_EQ(app::CurrentObjective(index, player)->object, walkIn.get());

    // A course: its next checkpoint (already on the map by its own icon), then its finish.
    auto course = host::GameObject::Create("Course");
    course->SetActive(false);
    level->SetActive(false);
    auto ai = course->AddComponent<vyk::MissionAI>();
    ai->counter = 0;
    auto ring = vyktest::Child(course, "Ring");
    auto checkpoint = ring->AddComponent<vyk::Checkpoint>();
    ring->AddComponent<host::MapItem>()->kind = host::MapIconKind::Checkpoint;
    auto controllerOfCourse = course->AddComponent<vyk::CheckpointController>();
    controllerOfCourse->CheckpointsList = {checkpoint};
    auto end = vyktest::Child(course, "End");
    end->AddComponent<vyk::CheckpointComplete>();
    course->SetActive(true);
    world().RunFrames(2);
    at = app::CurrentObjective(index, player);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->object, ring.get());
    EXPECT_EQ(at->kind, host::MapIconKind::Checkpoint);
    EXPECT_FALSE(app::ObjectiveIcon(index, player)) << "its own icon shows it";
    controllerOfCourse->SetCurrentCheckpoint(nullptr);
    EXPECT_EQ(app::CurrentObjective(index, player)->object, end.get());

    // No level in play: nothing.
    course->SetActive(false);
    EXPECT_FALSE(app::CurrentObjective(index, player));
}

// The window's HUD stays off a panel that fills the screen once it is seen (not off a panel that
// covers part of it, a faded one or one under a hidden group), and a tap on the minimap's place
// under it opens no full map.
TEST_F(WindowTouch, AFullPanelKeepsTheWindowsHudOff) {
    runtime::SceneIndex index;
    Rect("Minimap", {190, 190}, 340)->AddComponent<host::Minimap>();
    const Vector2 onMap{190, kScreen.y - 190};  // y down
    auto full = [&](const std::string& name) {
        auto g = vyktest::Child(canvas_, name);
        auto r = g->AddComponent<host::UiRect>();
        r->anchorMin = {0, 0};
        r->anchorMax = {1, 1};
        r->sizeDelta = {0, 0};
        return g->AddComponent<host::Image>();
    };
    auto box = Rect("Box", {960, 540}, 800)->AddComponent<host::Image>();
    EXPECT_FALSE(app::hud::FullPanelShown(kScreen, index));
    auto pause = full("Pause");
    pause->color = {0, 0, 0, 0.7f};
    EXPECT_TRUE(app::hud::FullPanelShown(kScreen, index));
    EXPECT_FALSE(app::hud::TapMap(onMap, kScreen, index));
    EXPECT_FALSE(app::hud::FullMapOpen());
    pause->color.a = 0.1f;  // a fade that is nearly over
    EXPECT_FALSE(app::hud::FullPanelShown(kScreen, index));
    pause->color.a = 0.7f;
    pause->gameObject().AddComponent<host::CanvasGroup>()->alpha = 0;
    EXPECT_FALSE(app::hud::FullPanelShown(kScreen, index));
    pause->gameObject().SetActive(false);
    EXPECT_FALSE(app::hud::FullPanelShown(kScreen, index));
    EXPECT_TRUE(app::hud::TapMap(onMap, kScreen, index));
    EXPECT_TRUE(app::hud::TapMap(onMap, kScreen, index));  // closed again
    (void)box;
}

// Escape and P: pause a level through its pause button, resume through the resume button; with
// neither, Escape asks before quitting and P does nothing; Escape again takes the question down.
TEST_F(WindowTouch, TheBackKeysPauseResumeAndAskBeforeQuitting) {
    runtime::SceneIndex index;
    app::LeaveGuard leave;
    EXPECT_FALSE(leave.Back(app::BackKey::Pause, index));
    EXPECT_TRUE(leave.Back(app::BackKey::Escape, index));
    EXPECT_TRUE(leave.asking());
    EXPECT_FALSE(leave.Click({5, 5}, kScreen));  // beside the buttons: still asking
    EXPECT_TRUE(leave.asking());
    const host::Rect quit = app::LeaveGuard::QuitButton(kScreen);
    EXPECT_TRUE(leave.Click({quit.x + 4, quit.y + 4}, kScreen));
    const host::Rect stay = app::LeaveGuard::StayButton(kScreen);
    EXPECT_FALSE(leave.Click({stay.x + 4, stay.y + 4}, kScreen));
    EXPECT_FALSE(leave.asking());
    EXPECT_TRUE(leave.Back(app::BackKey::Escape, index));
    EXPECT_TRUE(leave.Back(app::BackKey::Escape, index));
    EXPECT_FALSE(leave.asking());

    int paused = 0, resumed = 0;
    auto pause = Rect("Pause", {100, 100}, 50);
    auto pauseButton = pause->AddComponent<host::Button>();
    pauseButton->AddListener([&] { ++paused; });
    pauseButton->bindings().push_back({{}, "BtnPause", {}});
    auto panel = Rect("Paused", {500, 500}, 50);
    auto resume = panel->AddComponent<host::Button>();
    resume->AddListener([&] { ++resumed; });
    resume->bindings().push_back({{}, "BtnResume", {}});
    panel->SetActive(false);
    for (app::BackKey key : {app::BackKey::Escape, app::BackKey::Pause}) {
        EXPECT_TRUE(leave.Back(key, index));
        pause->SetActive(false);
        panel->SetActive(true);
        EXPECT_TRUE(leave.Back(key, index));
        pause->SetActive(true);
        panel->SetActive(false);
    }
    EXPECT_EQ(paused, 2);
    EXPECT_EQ(resumed, 2);
    EXPECT_FALSE(leave.asking());
}

TEST(WindowCull, ShapesOutsideTheViewAreLeftOut) {
    // At the origin looking along +z, 60 degrees high, 16:9, from 0.3 to 100.
    const host::Matrix4 vp = host::Matrix4::Perspective(60, 16.0f / 9, 0.3f, 100) *
                             host::Matrix4::LookAt(Vector3(), Vector3(0, 0, 1), Vector3::up());
    const app::Frustum f(vp);
    struct Case {
        Vector3 centre;
        float radius;
        bool seen;
    };
    const Case cases[] = {
        {{0, 0, 10}, 1, true},     // straight ahead
        {{0, 0, -10}, 1, false},   // behind
        {{0, 0, -1}, 1.5f, true},  // behind, but reaching past the camera
        {{0, 0, 120}, 5, false},   // beyond the far plane
        {{0, 0, 103}, 5, true},    // reaching back into it
        {{40, 0, 10}, 1, false},   // far to the right
        {{12, 0, 10}, 2, true},    // just off the edge, its side inside
        {{0, 30, 10}, 1, false},   // above
    };
    for (const Case& k : cases) EXPECT_EQ(f.Sees(k.centre, k.radius), k.seen) << k.centre;

    using host::Shape;
    const auto m = host::Matrix4::TRS(Vector3(5, 0, 0), host::Quaternion::Euler(0, 45, 0),
                                      Vector3(2, 1, 0.5f));
    EXPECT_NEAR(app::BoundingRadius(int(Shape::Box), m), 0.867f * 2, 1e-3f);
    EXPECT_NEAR(app::BoundingRadius(int(Shape::Plane), host::Matrix4::Scale(Vector3(3, 1, 3))),
                7.072f * 3, 1e-3f);
    EXPECT_NEAR(app::BoundingRadius(int(Shape::Capsule), host::Matrix4::Scale(Vector3::one())),
                1.119f, 1e-3f);
}

}  // namespace
