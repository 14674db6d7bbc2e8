// The helicopter (in, out only on the ground), its second entry volume, the tank's guns, and the
// stunt car bodies with their stand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "city_fixture.h"
#include "host/vehicles.h"
#include "host/weapons.h"
#include "runtime/input.h"
#include "world/Controllers.h"
#include "world/GamePlayCars.h"
#include "world/HelicopterInOut.h"
#include "world/Helicpter.h"
#include "world/TankWeapon.h"

using namespace host;
using namespace vyk;
using vyktest::Child;

namespace {

// The tests call the trigger and collision handlers directly instead of simulating physics, so
// each one decides exactly when the player arrives and when contact with the ground begins or
// ends.
class Helicopter : public vyktest::CityTest {
  protected:
    void Build() override {
        auto holder = Child(level, "Controls");
        controls = holder->AddComponent<Controllers>();
        for (int i = 0; i < 5; ++i) {
            auto canvas = Child(holder, "Canvas" + std::to_string(i));
            // Canvases 0, 3 and 4 start on. Boarding switches 0 and 4 off and 1 and 2 on, getting
            // out reverses that, and canvas 3 stays on throughout.
            canvas->SetActive(i == 0 || i == 3 || i == 4);
            controls->Controlls.push_back(canvas);
        }
        heli = Child(level, "Helicopter");
        heli->transform().setPosition({20, 0, 0});
        // The door is offset from the helicopter's origin, so the exit position can be told apart
        // from the helicopter's own.
        Child(heli, "Door")->transform().setLocalPosition({3, 0, 0});
        controller = heli->AddComponent<HelicopterController>();
        // The controller starts disabled, so finding it enabled later shows that boarding did it.
        controller->setEnabled(false);
        icon = heli->AddComponent<MapItem>();
        in = Hidden("GetIn")->AddComponent<Button>();
        out = Hidden("GetOut")->AddComponent<Button>();
        inOut = heli->AddComponent<HelicopterInOut>();
        inOut->iIn = in;
        inOut->Oout = out;
    }
    std::vector<bool> Canvases() const {
        std::vector<bool> on;
        for (const auto& c : controls->Controlls) on.push_back(c->activeSelf());
        return on;
    }
    // The trigger comes first because it shows the get-in button, and the press then does the
    // boarding.
    void Board() {
        inOut->OnTriggerEnter(*feet);
        EXPECT_TRUE(in->Press());
    }

    Ref<Controllers> controls;
    Ref<GameObject> heli;
    Ref<HelicopterController> controller;
    Ref<MapItem> icon;
    Ref<Button> in, out;
    Ref<HelicopterInOut> inOut;
};

TEST_F(Helicopter, WalkingUpShowsTheButtonAndCentresTheMapWhichStaysWhenWalkingAway) {
    EXPECT_EQ(Controllers::_instance.get(), controls);
    inOut->OnTriggerEnter(*feet);
    EXPECT_TRUE(in->gameObject().activeSelf());
    EXPECT_EQ(map->target, heli);
    inOut->OnTriggerExit(*feet);
    EXPECT_FALSE(in->gameObject().activeSelf());
    // Leaving the volume hides the button again but does not give the map back to the player.
    EXPECT_EQ(map->target, heli);
    // Only the player counts.
    auto other = Child(level, "Dog")->AddComponent<CapsuleCollider>();
    inOut->OnTriggerEnter(*other);
    EXPECT_FALSE(in->gameObject().activeSelf());
}

TEST_F(Helicopter, GetsOutOnlyOnTheGroundAtTheDoor) {
    Board();
    EXPECT_EQ(Canvases(), (std::vector<bool>{false, true, true, true, false}));
    EXPECT_FALSE(hero->activeSelf());
    EXPECT_EQ(map->target, heli);
    EXPECT_TRUE(out->gameObject().activeSelf());
    EXPECT_FALSE(in->gameObject().activeSelf());
    EXPECT_TRUE(controller->enabled());
    EXPECT_FALSE(icon->hasIcon());
    // Taking off ends the contact with the pad: the get-out button does nothing in the air.
    inOut->OnCollisionEnter(Collision{});
    inOut->OnCollisionExit(Collision{});
    EXPECT_FALSE(inOut->IsOnGround);
    heli->transform().setPosition({40, 30, 0});
    // The press itself is accepted, and the refusal happens behind it: the hero stays hidden and
    // the controller stays enabled.
    EXPECT_TRUE(out->Press());
    EXPECT_FALSE(hero->activeSelf());
    EXPECT_TRUE(controller->enabled());
    // Landed.
    heli->transform().setPosition({40, 0, 0});
    inOut->OnCollisionEnter(Collision{});
    EXPECT_TRUE(out->Press());
    EXPECT_TRUE(hero->activeSelf());
    // The hero appears at the door's current place, not where he boarded: x is 40 for the
    // helicopter plus 3 for the door.
    EXPECT_EQ(hero->transform().position(), Vector3(43, 0, 0));
    EXPECT_EQ(Canvases(), (std::vector<bool>{true, false, false, true, true}));
    EXPECT_EQ(map->target, hero);
    EXPECT_FALSE(controller->enabled());
    EXPECT_TRUE(icon->hasIcon());
}

// Contacts are counted. Two enters and one exit leave one contact, so the helicopter is still on
// the ground, and only the second exit takes it off.
TEST_F(Helicopter, OnTheGroundFromTheStartAndWhileAnyContactLasts) {
    EXPECT_TRUE(inOut->IsOnGround);
    // Landed across the pad and the kerb: leaving the kerb is not taking off.
    inOut->OnCollisionEnter(Collision{});
    inOut->OnCollisionEnter(Collision{});
    inOut->OnCollisionExit(Collision{});
    EXPECT_TRUE(inOut->IsOnGround);
    inOut->OnCollisionExit(Collision{});
    EXPECT_FALSE(inOut->IsOnGround);
    // An exit with no contact left must not take the count below zero. If it went to -1, the next
    // enter would only bring it back to 0 and the landing would be missed.
    inOut->OnCollisionExit(Collision{});
    inOut->OnCollisionEnter(Collision{});
    EXPECT_TRUE(inOut->IsOnGround);
}

TEST_F(Helicopter, TheSecondEntryVolumeHandsOverTheControlsOnContact) {
    auto volume = Child(level, "HeliPad")->AddComponent<Helicpter>();
    volume->AimCanvas = Child(level, "Aim");
    volume->touchcanvas = Hidden("HeliTouch");
    volume->footcanvas = seats->footcanvas;
    volume->Helicop = heli;
    // The map is pointed at the hero first, so that the later check on its target can only pass if
    // entering the volume changed it.
    map->SetTarget(hero);
    // Leaving without having entered must not show the touch controls.
    volume->OnTriggerExit(*feet);
    EXPECT_FALSE(volume->touchcanvas->activeSelf());
    volume->OnTriggerEnter(*feet);
    EXPECT_TRUE(volume->touchcanvas->activeSelf());
    for (auto* off : {&volume->AimCanvas, &seats->tpscam, &seats->characters, &seats->footcanvas})
        EXPECT_FALSE((*off)->activeSelf()) << (*off)->name();
    EXPECT_EQ(map->target, heli);
}

// ---- the tank's guns ------------------------------------------------------------------------

class TankGuns : public vyktest::CityTest {
  protected:
    // The weapon controller sits on the turret, a child of the tank, and is not assigned by hand.
    // TankWeapon has to find it below its own object.
    void Build() override {
        tank = Child(level, "Tank");
        auto turret = Child(tank, "Turret");
        gun = turret->AddComponent<WeaponController>();
        for (const char* name : {"Cannon", "Machine gun", "Rockets"}) {
            WeaponData w;
            w.name = name;
            w.rateOfFire = 0;  // no limit: every launch fires
            // Endless ammunition keeps the shot count a plain measure of how often the tank
            // launched.
            w.ammo.infinite = true;
            gun->weapons.push_back(w);
        }
        gun->onShot.AddListener([this](int) { ++shots; });
        guns = tank->AddComponent<TankWeapon>();
    }
    runtime::InputState& Input() { return runtime::InputState::Of(world()); }

    Ref<GameObject> tank;
    Ref<WeaponController> gun;
    Ref<TankWeapon> guns;
    int shots = 0;
};

// Held buttons act once per frame: four frames of Fire1 give 4 shots, and two frames of Fire2 move
// from weapon 0 to 2. A switch made once per press would stop at 1.
TEST_F(TankGuns, HeldButtonsFireAndSwitchEveryFrameTheTapAndTheButtonOnce) {
    EXPECT_EQ(guns->weapon, gun);
    Input().SetHeld("Fire1", true);
    world().RunFrames(4);
    EXPECT_EQ(shots, 4);
    Input().SetHeld("Fire1", false);
    Input().SetHeld("Fire2", true);
    world().RunFrames(2);
    EXPECT_EQ(gun->currentWeapon, 2);
    Input().SetHeld("Fire2", false);
    world().RunFrames(1);
    EXPECT_EQ(gun->currentWeapon, 2);
    Input().Tap("O");
    // Three frames follow a single tap, but the count rises only from 4 to 5, so the tap does not
    // repeat as a held button does.
    world().RunFrames(3);
    EXPECT_EQ(shots, 5);
    guns->FireButton();
    EXPECT_EQ(shots, 6);
}

TEST_F(TankGuns, ATankWithoutGunsIgnoresTheButtons) {
    // Both tanks read the same input, so the armed one is disabled. Otherwise its shots would be
    // counted here.
    guns->setEnabled(false);
    auto bare = Child(level, "BareTank")->AddComponent<TankWeapon>();
    // A frame passes before the check, giving the new component time to look for a weapon and find
    // none.
    world().Frame();
    EXPECT_FALSE(bare->weapon);
    Input().SetHeld("Fire1", true);
    Input().SetHeld("Fire2", true);
    world().RunFrames(2);
    bare->FireButton();
    EXPECT_EQ(shots, 0);
}

// ---- the stunt car bodies and their stand -----------------------------------------------------

struct StandCase {
    // Used as the test's name suffix, so it must be unique and made of letters, digits or
    // underscores, as GoogleTest requires.
    const char* name;
    int mode;
    int stored;                  // the stored selection
    std::vector<bool> pointsOn;  // the stand points' activity
    int shown;                   // the body switched on, -1: none
    int standAt;                 // the point the stand moved to, -1: not moved
};

class Stand : public vyktest::CityTest, public ::testing::WithParamInterface<StandCase> {
  protected:
    // The mode is set in the constructor because it runs before SetUp, so the city is built with
    // the mode already in place.
    Stand() { mode = GetParam().mode; }
    void Build() override {
        const StandCase& c = GetParam();
        // The selection is stored before the car component is added, so it is there when the
        // component chooses a body.
        GameConfiguration::SetIntegerGameKeyValue(GameConfiguration::characterSelected, c.stored);
        seats->carselectst = Child(level, "Stand");
        auto bodies = Child(level, "StuntCars");
        // The bodies are only added as children and never listed by hand. The test's check for
        // three cars therefore also shows that the component collects them itself.
        for (int i = 0; i < 3; ++i) Child(bodies, "Car" + std::to_string(i));
        cars = bodies->AddComponent<GamePlayCars>();
        for (size_t i = 0; i < c.pointsOn.size(); ++i) {
            auto point = Child(level, "Point" + std::to_string(i));
            // Each point has its own place and heading, such as (10, 0, 5) and 30 degrees for
            // point 1, so the stand's position tells which point was used.
            point->transform().setPosition({float(i) * 10, 0, 5});
            point->transform().setEulerAngles({0, float(i) * 30, 0});
            point->SetActive(c.pointsOn[i]);
            cars->carpoints.push_back(point);
        }
    }
    Ref<GamePlayCars> cars;
};

TEST_P(Stand, ShowsTheStoredCarAndMovesTheStandToTheLastActivePointInStunts) {
    const StandCase& c = GetParam();
    ASSERT_EQ(cars->Cars.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cars->Cars[size_t(i)]->activeSelf(), i == c.shown) << "car " << i;
    const Vector3 at = seats->carselectst->transform().position();
    if (c.standAt < 0) {
        // A stand that was not moved is still at the origin, which no point shares because all of
        // them have z = 5.
        EXPECT_EQ(at, Vector3());
    } else {
        EXPECT_EQ(at, Vector3(float(c.standAt) * 10, 0, 5));
        // The angle is compared with a small tolerance because converting a rotation to and from
        // angles can round it.
        EXPECT_NEAR(seats->carselectst->transform().eulerAngles().y, float(c.standAt) * 30, 1e-3f);
    }
}

// Mode 4 is the stunt mode and 3 is free roam. With points on, on and off, the stand goes to point
// 1, the last active one. Selections 5 and -1 match no body, so none is shown, and in free roam
// car 2 is shown while the stand stays put despite an active point.
INSTANTIATE_TEST_SUITE_P(
    Bodies, Stand,
    ::testing::Values(StandCase{"SecondCarInStunts", 4, 1, {true, false}, 1, 0},
                      StandCase{"LastActivePointWins", 4, 0, {true, true, false}, 0, 1},
                      StandCase{"IndexBeyondTheBodies", 4, 5, {false}, -1, -1},
                      StandCase{"NegativeIndex", 4, -1, {}, -1, -1},
                      StandCase{"NotMovedInFreeRoam", 3, 2, {true}, 2, -1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
