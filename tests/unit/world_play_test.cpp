// The seats (walking, a car, the tank), the missions' set-up, spawners and volumes, and the two
// kill paths: the damage manager's death and the ragdoll's activation.
#include <gtest/gtest.h>

#include "combat/Characters.h"
#include "data/GameConfiguration.h"
#include "data/Preferences.h"
#include "flow/GunSelection.h"
#include "host/minimap.h"
#include "host/physics.h"
#include "host/pools.h"
#include "host/prefs.h"
#include "host/shooter.h"
#include "host/ui.h"
#include "host/vehicles.h"
#include "host/weapons.h"
#include "kits_fixture.h"
#include "play/GameManager.h"
#include "runtime/input.h"
#include "world/CarDelievry.h"
#include "world/Dead.h"
#include "world/Destination.h"
#include "world/DriveTank.h"
#include "world/DriveVehicle.h"
#include "world/EnemiesSpawner.h"
#include "world/GunsTrigger.h"
#include "world/KillEnemy.h"
#include "world/Levefour.h"
#include "world/MissionAI.h"
#include "world/PoliceSpawn.h"
#include "world/SiitingCar.h"

using namespace host;
using namespace vyk;
using vyktest::Child;
using vyktest::CodeTemplate;

namespace {

// Builds a small level with a car, a tank, two characters and the switchable cameras and canvases
// that the seats turn on and off. Tests mostly call the trigger and seat methods directly instead
// of moving bodies through physics. Derived fixtures change the kind of game through mode, which
// SetUp reads.
class WorldPlay : public vyktest::KitsTest {
  protected:
    void SetUp() override {
        KitsTest::SetUp();
        level = GameObject::Create("Level");
        // The level stays switched off while it is wired up, so its components wake with their
        // references already in place. Switching it on earlier would wake them with empty ones.
        level->SetActive(false);
        // Made outside the level, so it is active and holds the mode before anything in the level
        // wakes.
        GameObject::Create("Modes")->AddComponent<GunSelection>()->GunIndex = mode;
        Preferences::Instance().setLevel(storyLevel);
        gm = Child(level, "GameManager")->AddComponent<GameManager>();
        // Panels and buttons that the code under test is to show start switched off, so that
        // seeing them on proves something.
        gm->dialLevelComplete = Hidden("CompletePanel");
        seats = Child(level, "SiitingCar")->AddComponent<SiitingCar>();
        for (const char* name : {"DriveCam", "Shooters", "TpsCam", "DriveCanvas", "FootCanvas",
                                 "TankCam", "TankCanvas", "TankCamNew", "TankCanvasNew", "MapView"})
            parts[name] = Child(level, name);
        seats->drivecam = parts["DriveCam"];
        seats->shooters = parts["Shooters"];
        seats->tpscam = parts["TpsCam"];
        seats->drivecanvas = parts["DriveCanvas"];
        seats->footcanvas = parts["FootCanvas"];
        seats->TankCam = parts["TankCam"];
        seats->TankCanvas = parts["TankCanvas"];
        seats->tankcamnew = parts["TankCamNew"];
        seats->TankCanvasNew = parts["TankCanvasNew"];
        seats->minimap = parts["MapView"];
        // The image whose alpha the fade changes; the seats get its object as pnWait, and tests
        // read wait->color.a.
        wait = Child(level, "Wait")->AddComponent<Image>();
        seats->pnWait = Ref<GameObject>(&wait->gameObject());
        map = Child(level, "Minimap")->AddComponent<Minimap>();
        // The characters' root with two characters; the second is selected.
        GameConfiguration::SetIntegerGameKeyValue(GameConfiguration::characterSelected, 1);
        auto root = Child(level, "Characters");
        characters = root->AddComponent<Characters>();
        Child(root, "Hero0");
        // The selected index 1 means the second child of the root, so Hero0 has to be created
        // first. This is the character that is placed beside a vehicle on leaving it.
        hero = Child(root, "Hero1");
        seats->characters = root;
        // A car with its exit point, and the tank.
        car = Vehicle("Car", {10, 0, 0});
        carController = car->AddComponent<CarController>();
        seats->Tank = Vehicle("Tank", {-10, 0, 0});
        tankController = seats->Tank->AddComponent<TankController>();
        GameObject::Create("CarCamera")->AddComponent<CarCamera>();
        entry = Child(car, "Entry")->AddComponent<DriveVehicle>();
        entry->car = car;
        entry->button = Hidden("GetIn");
        entry->Caroutbutton = Hidden("GetOut");
        entry->AimCanvas = Child(level, "Aim");
        tankEntry = Child(seats->Tank, "Entry")->AddComponent<DriveTank>();
        tankEntry->TankIn = Hidden("TankIn")->AddComponent<Button>();
        tankEntry->TankOut = Hidden("TankOut")->AddComponent<Button>();
        tankEntry->Aimcanvas = Child(level, "TankAim");
        // A separate object that stands for the walking player at the trigger volumes. Tests pass
        // its collider, feet, to OnTriggerEnter and OnTriggerExit by hand; the tag is how the
        // volumes recognise the player.
        player = GameObject::Create("PlayerFeet");
        player->setTag("Player");
        feet = player->AddComponent<CapsuleCollider>();
        // Wakes the whole level at once, and the frame after it lets the components start before a
        // test begins.
        level->SetActive(true);
        world().Frame();
        // Points the static instance at the scene's camera, since taking a seat in a car hands the
        // car's controller to it.
        CarCamera::Instance.get() = GameObject::FindObjectOfType<CarCamera>();
    }
    Ref<GameObject> Hidden(const std::string& name) {
        auto g = Child(level, name);
        g->SetActive(false);
        return g;
    }
    // A parked vehicle: kinematic, with a map item and an exit point 3 units behind its origin. It
    // has no controller yet; the caller adds the one for a car or a tank.
    Ref<GameObject> Vehicle(const std::string& name, Vector3 at) {
        auto v = Child(level, name);
        v->transform().setPosition(at);
        v->AddComponent<Rigidbody>()->isKinematic = true;
        v->AddComponent<MapItem>();
        Child(v, "Exit")->transform().setLocalPosition({0, 0, -3});
        return v;
    }
    runtime::InputState& Input() { return runtime::InputState::Of(world()); }
    // Walks a std::map, so the names come out in alphabetical order and expected lists must be
    // written in that order.
    std::vector<std::string> On() {
        std::vector<std::string> on;
        for (const auto& [name, obj] : parts)
            if (obj->activeSelf()) on.push_back(name);
        return on;
    }

    // SetUp copies this into GunIndex, so another value must be set in a derived fixture's
    // constructor; after SetUp it has no effect. The fixtures here use 1 for missions, 2 for the
    // hunt and 3 for free roam.
    int mode = 3;
    int storyLevel = 1;
    Ref<GameObject> level, car, hero, player;
    std::map<std::string, Ref<GameObject>> parts;
    Ref<GameManager> gm;
    Ref<SiitingCar> seats;
    Ref<Image> wait;
    Ref<Minimap> map;
    Ref<Characters> characters;
    Ref<CarController> carController;
    Ref<TankController> tankController;
    Ref<DriveVehicle> entry;
    Ref<DriveTank> tankEntry;
    Ref<CapsuleCollider> feet;
};

}  // namespace

// ---- seats ------------------------------------------------------------------------------------

TEST_F(WorldPlay, InAndOutOfACarParksItWhereItStoppedAndPutsThePlayerAtItsDoor) {
    // Entering the volume does two things the seat depends on: it shows the button and makes this
    // car the current one. CarSitting takes no argument and works on that current car.
    entry->OnTriggerEnter(*feet);
    EXPECT_TRUE(entry->button->activeSelf());
    EXPECT_EQ(seats->currentCar, car);
    seats->CarSitting();
    EXPECT_EQ(map->target, car);
    EXPECT_EQ(seats->playerCar, carController);
    EXPECT_TRUE(carController->enabled());
    EXPECT_EQ(CarCamera::Instance->playerCar, carController);
    // A driven car must be moved by physics, so the kinematic state of parking is lifted here and
    // set again by CarOut.
    EXPECT_FALSE(car->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_FALSE(car->GetComponent<MapItem>()->hasIcon());
    EXPECT_FALSE(entry->button->activeSelf());
    EXPECT_TRUE(entry->Caroutbutton->activeSelf());
    EXPECT_FALSE(entry->AimCanvas->activeSelf());
    // The walking parts Shooters, TpsCam and FootCanvas are gone. The tank's four parts are still
    // listed because taking a car seat does not touch them, and they started switched on.
    EXPECT_EQ(On(), (std::vector<std::string>{"DriveCam", "DriveCanvas", "MapView", "TankCam",
                                              "TankCamNew", "TankCanvas", "TankCanvasNew"}));
    car->transform().setPosition({30, 0, 5});  // driven somewhere
    // The hero is placed by the exit point of where the car is now: (30, 0, 5) plus the exit's (0,
    // 0, -3) gives (30, 0, 2), and not the spot where the drive began.
    seats->CarOut();
    EXPECT_TRUE(car->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_FALSE(carController->enabled());
    EXPECT_EQ(map->target, hero);
    EXPECT_EQ(hero->transform().position(), Vector3(30, 0, 2));
    EXPECT_TRUE(car->GetComponent<MapItem>()->hasIcon());
    EXPECT_TRUE(parts["Shooters"]->activeSelf());
    EXPECT_TRUE(parts["TpsCam"]->activeSelf());
    EXPECT_FALSE(parts["DriveCam"]->activeSelf());
    EXPECT_FALSE(parts["DriveCanvas"]->activeSelf());
    EXPECT_TRUE(entry->AimCanvas->activeSelf());
    EXPECT_FALSE(entry->Caroutbutton->activeSelf());
}

TEST_F(WorldPlay, EnterPressesTheWayOutFirstElseTheNearestVehiclesButtonAFingerCouldPress) {
    // The seat buttons side by side on the screen, each counting its presses.
    std::map<std::string, int> pressed;
    // Gives an object a rectangle and a button if it lacks them. The anchors sit in the corner, so
    // x and y are plain distances from it; the buttons are 300 wide and 400 apart, so none covers
    // another.
    auto place = [&](const Ref<GameObject>& g, float x) {
        auto rect =
            g->GetComponent<UiRect>() ? g->GetComponent<UiRect>() : g->AddComponent<UiRect>();
        rect->anchorMin = rect->anchorMax = {0, 0};
        rect->anchoredPosition = {x, 200};
        rect->sizeDelta = {300, 100};
        auto b = g->GetComponent<Button>() ? g->GetComponent<Button>() : g->AddComponent<Button>();
        // The real listeners would take the seat and change the scene. With them removed, a press
        // does nothing but count.
        b->RemoveAllListeners();
        const std::string name = g->name();
        b->AddListener([&pressed, name] { ++pressed[name]; });
    };
    place(entry->button, 200);
    place(entry->Caroutbutton, 600);
    place(Ref<GameObject>(&tankEntry->TankIn->gameObject()), 1000);
    place(Ref<GameObject>(&tankEntry->TankOut->gameObject()), 1400);
    // Set by hand because no volume was entered. It tells the Enter control which car the GetIn
    // button belongs to, and so which distance to measure.
    seats->currentCar = car;  // the car at x 10, the tank at x -10
    // Starts from an empty count, so the result holds just the presses of this one tap. Buttons
    // that were not pressed are absent from it and do not appear as 0.
    auto enter = [&] {
        pressed.clear();
        Input().Tap("Enter");
        world().RunFrames(2);
        return pressed;
    };
    using Presses = std::map<std::string, int>;
    EXPECT_EQ(enter(), Presses{}) << "no seat offered";

    entry->button->SetActive(true);
    tankEntry->TankIn->gameObject().SetActive(true);
    struct Case {
        float heroX;
        const char* pressed;
    };
    // With the car at 10 and the tank at -10, the distances are 4 and 16 from x 6, 14 and 6 from x
    // -4, and 9 and 11 from x 1. The last is close to the middle, so it shows that distance
    // decides and not a fixed preference.
    for (const Case& c : {Case{6, "GetIn"}, Case{-4, "TankIn"}, Case{1, "GetIn"}}) {
        hero->transform().setPosition({c.heroX, 0, 0});
        EXPECT_EQ(enter(), (Presses{{c.pressed, 1}})) << "standing at x " << c.heroX;
    }
    // A way out is pressed before any way in.
    entry->Caroutbutton->SetActive(true);
    // Both ways in are still showing here, so GetOut is chosen by rank and not because it is the
    // only one.
    EXPECT_EQ(enter(), (Presses{{"GetOut", 1}}));
    entry->Caroutbutton->SetActive(false);
    // A button a finger could not press is passed over: not interactable, or under a panel.
    entry->button->GetComponent<Button>()->interactable = false;
    // The car is the nearer again, 4 against 16, yet its button cannot be used, so the choice
    // moves on to the tank's instead of giving up.
    hero->transform().setPosition({6, 0, 0});
    EXPECT_EQ(enter(), (Presses{{"TankIn", 1}}));
    auto cover = Child(level, "Pause Panel");
    auto coverRect = cover->AddComponent<UiRect>();
    // Anchors from 0 to 1 with no extra size stretch the panel over its whole parent. It is the
    // newest child of the level, so it lies above the buttons, and its image is what receives the
    // press.
    coverRect->anchorMin = {0, 0};
    coverRect->anchorMax = {1, 1};
    coverRect->sizeDelta = {0, 0};
    cover->AddComponent<Image>();
    EXPECT_EQ(enter(), Presses{}) << "the panel over the HUD takes it";
}

TEST_F(WorldPlay, CarSeatsFadeInAfterHalfASecondTheTankOnlyOnLeaving) {
    entry->OnTriggerEnter(*feet);
    seats->CarSitting();
    EXPECT_FLOAT_EQ(wait->color.a, 1);
    // The times add up to 0.45 s, 1.55 s and 2.65 s after sitting down: still fully covered, part
    // way through the fade, and clear.
    world().RunSeconds(0.45);
    EXPECT_FLOAT_EQ(wait->color.a, 1);
    world().RunSeconds(1.1);
    EXPECT_GT(wait->color.a, 0.1f);
    EXPECT_LT(wait->color.a, 0.9f);
    world().RunSeconds(1.1);
    EXPECT_NEAR(wait->color.a, 0, 1e-3f);
    seats->RCTankSitting();
    EXPECT_NEAR(wait->color.a, 0, 1e-3f);  // no fade into the tank
    EXPECT_TRUE(tankController->enabled());
    EXPECT_TRUE(tankEntry->TankOut->gameObject().activeSelf());
    EXPECT_FALSE(tankEntry->Aimcanvas->activeSelf());
    // Leaving the tank sets the alpha back to 1 at once, which is the start of a fade that
    // entering it did not have.
    seats->RCTankOut();
    EXPECT_FLOAT_EQ(wait->color.a, 1);
    EXPECT_FALSE(parts["TankCanvas"]->activeSelf());
    EXPECT_FALSE(tankController->enabled());
    // The tank stays under physics.
    EXPECT_FALSE(seats->Tank->GetComponent<Rigidbody>()->isKinematic);
    // The tank never moved, so its exit point gives (-10, 0, 0) + (0, 0, -3).
    EXPECT_EQ(hero->transform().position(), Vector3(-10, 0, -3));
}

TEST_F(WorldPlay, LeavingACarsVolumeDisablesItAndTheLastVolumeEnteredIsTheCar) {
    // Enabled by hand, as the controller would otherwise be off already and the exit would prove
    // nothing.
    carController->setEnabled(true);
    entry->OnTriggerExit(*feet);
    EXPECT_FALSE(carController->enabled());
    auto other = Vehicle("Other", {40, 0, 0});
    other->AddComponent<CarController>();
    auto otherEntry = Child(other, "Entry")->AddComponent<DriveVehicle>();
    otherEntry->car = other;
    // The new volume was added after SetUp's frame, so it needs one of its own to start before it
    // is used.
    world().Frame();
    // Going into one volume, out again and into another must leave the second car as the current
    // one, since CarSitting would seat the player in whichever car that is.
    entry->OnTriggerEnter(*feet);
    entry->OnTriggerExit(*feet);
    otherEntry->OnTriggerEnter(*feet);
    EXPECT_EQ(seats->currentCar, other);
}

TEST_F(WorldPlay, ADrivenVehicleIsThePlayersForTheVolumesButOpensNoSeat) {
    // Colliders on the vehicles themselves, to be passed to the volumes as feet is. They carry the
    // vehicle's tag, which changes with the seat.
    auto body = car->AddComponent<BoxCollider>();
    auto tankBody = seats->Tank->AddComponent<BoxCollider>();
    auto other = Vehicle("Other", {40, 0, 0});
    other->AddComponent<CarController>();
    auto otherEntry = Child(other, "Entry")->AddComponent<DriveVehicle>();
    otherEntry->car = other;
    otherEntry->button = Hidden("OtherGetIn");
    world().Frame();
    entry->OnTriggerEnter(*feet);
    EXPECT_EQ(car->tag(), "Untagged");  // parked, it sets nothing off
    seats->CarSitting();
    // The tag lets mission volumes react to a driven vehicle as they do to the player. It also
    // means the seat volumes cannot go by the tag alone, or driving past a parked car would offer
    // its seat and replace the current car.
    EXPECT_EQ(car->tag(), "Player");
    // Driven past another car, and past the tank: neither offers its seat.
    otherEntry->OnTriggerEnter(*body);
    tankEntry->OnTriggerEnter(*body);
    EXPECT_FALSE(otherEntry->button->activeSelf());
    EXPECT_FALSE(tankEntry->TankIn->gameObject().activeSelf());
    EXPECT_EQ(seats->currentCar, car);
    seats->CarOut();
    EXPECT_EQ(car->tag(), "Untagged");
    seats->RCTankSitting();
    EXPECT_EQ(seats->Tank->tag(), "Player");
    otherEntry->OnTriggerEnter(*tankBody);
    EXPECT_FALSE(otherEntry->button->activeSelf());
    seats->RCTankOut();
    EXPECT_EQ(seats->Tank->tag(), "Untagged");
    // The same volume that ignored both vehicles accepts the walking player, so it was not left
    // shut by the earlier calls.
    otherEntry->OnTriggerEnter(*feet);  // on foot again
    EXPECT_TRUE(otherEntry->button->activeSelf());
}

TEST_F(WorldPlay, TakingTheSeatIsNotWalkingAwayFromTheCar) {
    entry->OnTriggerEnter(*feet);
    seats->CarSitting();
    // The seat switches the player off, and the volume hears it leave.
    player->SetActive(false);
    // This call and the one after the player is switched on again are the same but for the
    // player's active state. An inactive player means the seat was taken, so the controller stays
    // on; an active one means walking away, so it goes off.
    entry->OnTriggerExit(*feet);
    EXPECT_TRUE(carController->enabled());
    player->SetActive(true);
    entry->OnTriggerExit(*feet);
    EXPECT_FALSE(carController->enabled());
}

TEST_F(WorldPlay, TheTankButtonShowsOnlyInsideItsVolume) {
    EXPECT_FALSE(tankEntry->TankIn->gameObject().activeSelf());
    tankEntry->OnTriggerEnter(*feet);
    EXPECT_TRUE(tankEntry->TankIn->gameObject().activeSelf());
    tankEntry->OnTriggerExit(*feet);
    EXPECT_FALSE(tankEntry->TankIn->gameObject().activeSelf());
}

// ---- missions -----------------------------------------------------------------------------------

class Missions : public WorldPlay {
  protected:
    // The constructor runs before SetUp, which reads the mode while building the level. An
    // override of SetUp that set it after calling the base would be too late.
    Missions() { mode = 1; }
    // Builds a mission switched off, fills it in, then switches it on and runs a frame, so its
    // start-up sees the kind of mission, the counter and the objects. The starting effects have
    // taken place when it returns.
    Ref<MissionAI> Mission(vyk::Mission m, int counter) {
        auto go = Child(level, "Mission");
        go->SetActive(false);
        auto ai = go->AddComponent<MissionAI>();
        ai->mission = m;
        ai->counter = counter;
        ai->EnemiesCounter = Child(go, "Counter")->AddComponent<Text>();
        ai->startingpoint = Child(go, "Start");
        ai->startingpoint->transform().setPosition({3, 0, 4});
        ai->Characterlist = seats->characters;
        ai->animcam = Child(go, "Intro");
        ai->Car = Child(go, "MissionCar");
        ai->Car->transform().setPosition({7, 0, 7});
        ai->BLAST = CodeTemplate::Make("Blast");
        go->SetActive(true);
        world().Frame();
        return ai;
    }
    // Without an effect the kill earns nothing for one, which lets a test tell the effect's money
    // from the mission's.
    Ref<DamageManager> Enemy(const std::string& name, bool withEffect = true) {
        auto go = GameObject::Create(name);
        go->setTag("Enemy");
        auto dm = go->AddComponent<DamageManager>();
        if (withEffect) dm->deathEffect = CodeTemplate::Make("Smoke");
        return dm;
    }
    // Reads the saved value, which need not be 0 at the start, so tests compare with a reading
    // taken before the kills.
    int Cash() const {
        return GameConfiguration::GetIntegerGameKeyValue(GameConfiguration::gameCashKey);
    }
    int CountNamed(const std::string& name) {
        int n = 0;
        for (auto* root : world().Roots()) n += root->name() == name && !root->destroyed();
        return n;
    }
};

TEST_F(Missions, TheTankMissionStartsInTheTankAndItsIntroCameraGoesAfterThreeSeconds) {
    auto ai = Mission(vyk::Mission::Mission3, 2);
    EXPECT_TRUE(parts["TankCamNew"]->activeSelf());
    EXPECT_TRUE(parts["TankCanvasNew"]->activeSelf());
    for (const char* off : {"TpsCam", "FootCanvas", "DriveCam", "DriveCanvas", "Shooters"})
        EXPECT_FALSE(parts[off]->activeSelf()) << off;
    EXPECT_TRUE(ai->animcam->activeSelf());
    // Just past the three seconds; the camera was still on directly after the start.
    world().RunSeconds(3.05);
    EXPECT_FALSE(ai->animcam->activeSelf());
    EXPECT_TRUE(LogHas("******* Level NO : 1"));
}

TEST_F(Missions, TheMissionsPlaceThePlayerOrStartInACar) {
    Mission(vyk::Mission::Mission1, 1);
    EXPECT_EQ(seats->characters->transform().position(), Vector3(3, 0, 4));
    // A second mission in the same level. This one starts in a car, so the characters' root is
    // switched off instead of being moved to the starting point, and the enemy counter is not
    // shown.
    auto last = Mission(vyk::Mission::Mission12, 1);
    EXPECT_FALSE(seats->characters->activeSelf());
    EXPECT_TRUE(parts["DriveCam"]->activeSelf());
    EXPECT_FALSE(last->EnemiesCounter->enabled());
}

TEST_F(Missions, EachKillPaysCountsDownAndTheLastCompletesTheLevel) {
    auto ai = Mission(vyk::Mission::Mission2, 2);
    const int before = Cash();
    auto a = Enemy("A"), b = Enemy("B");
    a->Dead();
    EXPECT_EQ(ai->counter, 1);
    EXPECT_EQ(ai->EnemiesCounter->text, "1");
    // The copied effect pays 100 and the mission 50.
    EXPECT_EQ(Cash(), before + 150);
    EXPECT_FALSE(gm->isLC);
    EXPECT_EQ(CountNamed("Smoke"), 1);
    b->Dead();
    EXPECT_EQ(ai->counter, 0);
    EXPECT_EQ(Cash(), before + 300);
    // Completion comes with the count reaching 0, not with any kill: after the first one the
    // counter stood at 1 and isLC was still false.
    EXPECT_TRUE(gm->isLC);
    // A dead enemy cannot die again: the kill volume's target is the one created last.
    b->Dead();
    EXPECT_EQ(Cash(), before + 300);
}

// With the counter already at 0 the mission's 50 is not paid, the count does not go below 0 and
// the level is not completed. A pays 100 for its effect, and B, which has none, pays nothing.
TEST_F(Missions, WithNoEnemiesLeftAKillPaysOnlyItsEffect) {
    auto ai = Mission(vyk::Mission::Mission2, 0);
    const int before = Cash();
    Enemy("A")->Dead();
    Enemy("B", false)->Dead();
    EXPECT_EQ(Cash(), before + 100);
    EXPECT_EQ(ai->counter, 0);
    EXPECT_FALSE(gm->isLC);
}

TEST_F(Missions, APooledDeathEffectPaysNothing) {
    auto pools = GameObject::Create("Pools")->AddComponent<ObjectPoolManager>();
    // The PoolObject on the template is what makes this effect a pooled one; the pool is not
    // warmed first.
    auto smoke =
        CodeTemplate::Make("PooledSmoke", [](GameObject& g) { g.AddComponent<PoolObject>(); });
    auto ai = Mission(vyk::Mission::Mission2, 5);
    const int before = Cash();
    auto enemy = Enemy("A");
    enemy->deathEffect = smoke;
    enemy->Dead();
    EXPECT_EQ(Cash(), before + 50);  // the mission's 50, no effect money
    EXPECT_EQ(ai->counter, 4);
}

TEST_F(Missions, KillsPaySaturatingAtTheLimit) {
    Mission(vyk::Mission::Mission2, 3);
    // 47 below the largest 32-bit signed number. The kill's 150 would pass it and overflow, so the
    // sum has to stop at 2147483647.
    GameConfiguration::SetIntegerGameKeyValue(GameConfiguration::gameCashKey, 2147483600);
    Enemy("A")->Dead();
    EXPECT_EQ(Cash(), 2147483647);
}

TEST_F(Missions, TheBlastOfLevelElevenNeedsOneEnemyLeft) {
    auto ai = Mission(vyk::Mission::Mission11, 2);
    // Called directly with two left, then with one, so the count alone decides whether the blast
    // is made.
    ai->MissionDone();
    EXPECT_EQ(CountNamed("Blast"), 0);
    ai->counter = 1;
    ai->MissionDone();
    EXPECT_EQ(CountNamed("Blast"), 1);
}

TEST_F(Missions, SpawnersPlaceTheirCopiesAtTheirPoint) {
    auto spawner = Child(level, "Spawner");
    // Off until both lists are filled, since the enemies are spawned when the spawner starts. The
    // police wait for the call to SpawnPolice.
    spawner->SetActive(false);
    auto enemies = spawner->AddComponent<EnemiesSpawner>();
    enemies->Enemies = {CodeTemplate::Make("Gangster")};
    auto point = Child(level, "Point");
    point->transform().setPosition({5, 0, 5});
    point->transform().setRotation(Quaternion::Euler(0, 90, 0));
    enemies->Spawnpoints = {point};
    auto police = spawner->AddComponent<PoliceSpawn>();
    police->Police = {CodeTemplate::Make("Cop")};
    police->spawnpoints = {point};
    spawner->SetActive(true);
    world().Frame();
    EXPECT_EQ(CountNamed("Gangster"), 1);
    police->SpawnPolice();
    ASSERT_EQ(CountNamed("Cop"), 1);
    auto cop = GameObject::Find("Cop");
    // The copy takes both position and rotation from the point; the template itself has neither of
    // these values.
    EXPECT_EQ(cop->transform().position(), Vector3(5, 0, 5));
    EXPECT_NEAR(cop->transform().eulerAngles().y, 90, 1e-3f);
}

TEST_F(Missions, TheKillVolumesActOnTheirOwnLayersAndTags) {
    auto volume = GameObject::Create("Cap");
    auto cap = volume->AddComponent<KillEnemy>();
    auto enemy = GameObject::Create("Enemy");
    auto ai = enemy->AddComponent<AIShooterController>();
    Collision hit;
    // The collision is filled in by hand with the one field these volumes are given here. The same
    // record is used again after the layer changes, as it refers to the object and not to its
    // state.
    hit.gameObject = enemy;
    cap->OnCollisionEnter(hit);
    EXPECT_EQ(ai->maxHealth, 100);  // layer 0 is ignored
    enemy->setLayer(9);
    cap->OnCollisionEnter(hit);
    EXPECT_EQ(ai->maxHealth, 0);  // no scene value: 0
    Mission(vyk::Mission::Mission2, 5);
    auto last = Enemy("Last");
    // This volume goes by the tag of what touches it: the player leaves the enemy alive, while an
    // object tagged Enemy sets off the kill.
    auto killer = GameObject::Create("Spikes")->AddComponent<Dead>();
    Collision other;
    other.gameObject = player;
    killer->OnCollisionEnter(other);
    EXPECT_FALSE(last->dead());
    other.gameObject = Ref<GameObject>(&last->gameObject());
    killer->OnCollisionEnter(other);
    EXPECT_TRUE(last->dead());
}

TEST_F(Missions, ADeliveryStartsInTheCarAndWinsAtItsVolume) {
    auto go = Child(level, "Delivery");
    go->SetActive(false);
    auto delivery = go->AddComponent<CarDelievry>();
    delivery->CharacterList = seats->characters;
    delivery->tpscam = parts["TpsCam"];
    delivery->carrig = car;
    go->SetActive(true);
    world().Frame();
    EXPECT_FALSE(seats->characters->activeSelf());
    EXPECT_TRUE(parts["DriveCam"]->activeSelf());
    auto driver = GameObject::Create("Driven");
    auto body = driver->AddComponent<BoxCollider>();
    // The first touch comes from an untagged object and must not win. The same collider is used
    // again with the Player tag, so the tag is the sole difference.
    delivery->OnTriggerEnter(*body);
    EXPECT_FALSE(gm->isLC);
    driver->setTag("Player");
    delivery->OnTriggerEnter(*body);
    EXPECT_TRUE(gm->isLC);
    EXPECT_TRUE(LogHas("CarDeleivered"));
}

TEST_F(Missions, TheDropOffParksTheMissionCarAndPutsThePlayerOnFoot) {
    auto drop = GameObject::Create("Drop")->AddComponent<Destination>();
    drop->car = car;
    drop->carrig = car;
    drop->drivecam = parts["DriveCam"];
    drop->pnWait = seats->pnWait;
    seats->currentCar = car;
    // Puts the car in its driven state, which SetUp's parked car is not in, so that the check
    // after the trigger shows a change.
    car->GetComponent<Rigidbody>()->isKinematic = false;
    drop->OnTriggerEnter(*feet);
    EXPECT_TRUE(car->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_TRUE(parts["Shooters"]->activeSelf());
    // The car is parked at once but removed later, within 0.6 s. Its kinematic state is lifted
    // again at that point, so the two checks of isKinematic in this test expect opposite values.
    world().RunSeconds(0.6);
    EXPECT_FALSE(car->activeSelf());
    EXPECT_FALSE(car->GetComponent<Rigidbody>()->isKinematic);
}

TEST_F(Missions, TheGunShopVolumeIsDisarmedUntilFifteenSecondsAfterLeaving) {
    auto go = GameObject::Create("GunShop");
    auto box = go->AddComponent<BoxCollider>();
    box->setTrigger(true);
    auto shop = go->AddComponent<GunsTrigger>();
    shop->Camera = Hidden("ShopCamera");
    shop->gunpanel = Hidden("ShopPanel");
    shop->OnTriggerEnter(*feet);
    EXPECT_TRUE(shop->gunpanel->activeSelf());
    // Entering switches the trigger's own collider off, so the player, who is still standing in it
    // on leaving the shop, does not open the panel again straight away.
    EXPECT_FALSE(box->enabled());
    EXPECT_FALSE(parts["Shooters"]->activeSelf());
    shop->OnNext();
    EXPECT_TRUE(parts["Shooters"]->activeSelf());
    // The two runs end at 14.9 s and 15.1 s after OnNext, one on each side of the fifteen seconds.
    world().RunSeconds(14.9);
    EXPECT_FALSE(box->enabled());
    world().RunSeconds(0.2);
    EXPECT_TRUE(box->enabled());
}

TEST_F(Missions, TheFourthLevelsIntroCameraGoesAfterFourSeconds) {
    auto go = GameObject::Create("Intro");
    go->SetActive(false);
    auto intro = go->AddComponent<Levefour>();
    intro->Maincamera = Child(go, "Camera");
    go->SetActive(true);
    // Checked at 3.9 s and 4.1 s, just before and just after the four seconds. The object was off
    // while its camera was assigned, so the time counts from its activation.
    world().RunSeconds(3.9);
    EXPECT_TRUE(intro->Maincamera->activeSelf());
    world().RunSeconds(0.2);
    EXPECT_FALSE(intro->Maincamera->activeSelf());
}

// ---- the ragdoll's kill rules -------------------------------------------------------------------

class RagdollRules : public Missions {
  protected:
    // The health is written directly, so no damage or death event runs and the ragdoll's own rules
    // are seen alone. A value of 0 stands for a killed victim, more than 0 for one that is merely
    // knocked down.
    Ref<Ragdoll> Victim(float health) {
        auto go = GameObject::Create("Victim");
        auto h = go->AddComponent<HealthController>();
        h->_currentHealth = health;
        return go->AddComponent<Ragdoll>();
    }
    // Activates the ragdoll without going through TakeDamage, so the victim's health stays as
    // Victim set it.
    void Knock(const Ref<Ragdoll>& r) {
        DamageRecord d;
        d.activeRagdoll = true;
        r->ActivateRagdoll(d);
    }
};

TEST_F(RagdollRules, EveryActivationPaysAndCountsDownOnceWhileItRuns) {
    auto ai = Mission(vyk::Mission::Mission2, 2);
    // A health of 50 means the victim is still alive, and the fall pays and counts all the same:
    // in a mission it is the activation that matters and not the death.
    auto victim = Victim(50);
    const int before = Cash();
    Knock(victim);
    EXPECT_EQ(Cash(), before + 50);
    EXPECT_EQ(ai->counter, 1);
    Knock(victim);  // still down: nothing
    EXPECT_EQ(Cash(), before + 50);
    EXPECT_EQ(ai->counter, 1);
}

class HuntRagdolls : public RagdollRules {
  protected:
    HuntRagdolls() { mode = 2; }
};

TEST_F(HuntRagdolls, TheHuntSpawnsAnEnemyPerActivation) {
    auto spawner = Child(level, "Spawner");
    spawner->SetActive(false);
    auto enemies = spawner->AddComponent<EnemiesSpawner>();
    enemies->Enemies = {CodeTemplate::Make("Gangster")};
    enemies->Spawnpoints = {Child(level, "Point")};
    spawner->SetActive(true);
    world().Frame();
    EXPECT_EQ(CountNamed("Gangster"), 1);
    // One enemy comes from the spawner's start and one from each fall, whether the victim is dead
    // or has 30 left, which makes 3.
    Knock(Victim(0));
    Knock(Victim(30));
    EXPECT_EQ(CountNamed("Gangster"), 3);
}

TEST_F(RagdollRules, TheLastEnemyOfAMissionPlaysTheVictory) {
    // Put on the selected character, since that is the one that celebrates.
    auto anim = hero->AddComponent<GenericAnimation>();
    auto ai = Mission(vyk::Mission::Mission2, 1);
    Knock(Victim(0));
    EXPECT_EQ(ai->counter, 0);
    EXPECT_EQ(anim->plays(), 1);
    EXPECT_FALSE(gm->isLC);  // the level ends elsewhere
    // The counter is already 0, so this fall is not a last enemy and the victory is not played a
    // second time.
    Knock(Victim(0));
    EXPECT_EQ(anim->plays(), 1);
}

TEST_F(RagdollRules, StoryLevelElevenBlowsTheCarWhenOneIsLeft) {
    // The story level is set as well as the mission, and before the mission is built. The fall
    // takes the counter from 2 to 1, which is the count at which the blast is made.
    Preferences::Instance().setLevel(11);
    Mission(vyk::Mission::Mission11, 2);
    Knock(Victim(0));
    EXPECT_EQ(CountNamed("Blast"), 1);
}

// A shot enemy whose death also runs its kill operation (as the city's mission enemies are
// bound) is counted by both rules: the kill operation first, then the fall.
TEST_F(RagdollRules, AKillThroughBothPathsIsCountedByBoth) {
    auto ai = Mission(vyk::Mission::Mission2, 3);
    auto Shootable = [](const std::string& name) {
        auto go = GameObject::Create(name);
        go->setTag("Enemy");
        auto health = go->AddComponent<HealthController>();
        auto dm = go->AddComponent<DamageManager>();
        dm->deathEffect = CodeTemplate::Make("Smoke");
        go->AddComponent<Ragdoll>();
        // Ties the death event to the kill operation. The listener keeps its own handle to the
        // manager and checks that it is still alive, because the event could come after the
        // component has gone.
        health->onDeadEvent.AddListener([dm](Ref<GameObject>) {
            if (dm.alive()) dm->Dead();
        });
        return health;
    };
    DamageRecord lethal;
    lethal.damageValue = 100;
    const int before = Cash();
    Shootable("A")->TakeDamage(lethal);
    // Two counts for one enemy: the kill operation takes 3 to 2 and the fall takes 2 to 1.
    EXPECT_EQ(ai->counter, 1);
    EXPECT_EQ(Cash(), before + 200);  // the effect's 100, the mission's 50, the fall's 50
    EXPECT_FALSE(gm->isLC);
    Shootable("B")->TakeDamage(lethal);
    // The kill operation took the last count and won; the fall found none left to count.
    EXPECT_EQ(ai->counter, 0);
    // The second enemy adds 200 as well, so the fall still pays its 50 although the counter had
    // reached 0 and there was nothing left to take off.
    EXPECT_EQ(Cash(), before + 400);
    EXPECT_TRUE(gm->isLC);
}

TEST_F(WorldPlay, InFreeRoamOnlyAKillCallsThePolice) {
    auto station = GameObject::Create("Station");
    station->SetActive(false);
    auto police = station->AddComponent<PoliceSpawn>();
    police->Police = {CodeTemplate::Make("Cop")};
    police->spawnpoints = {Child(station, "Point")};
    police->spawnrate = 5;
    station->SetActive(true);
    auto own = hero->AddComponent<PoliceSpawn>();
    world().Frame();
    // There are two PoliceSpawn components, the station's and the hero's. The static instance is
    // pointed at the station, which has the template and the point needed to place an officer.
    PoliceSpawn::_instance.get() = police;
    // The same fall as in the ragdoll tests, with the health as the one difference between the two
    // calls: 40 is a knock-down and brings nobody, 0 is a kill and brings the police.
    auto knock = [](float health) {
        auto go = GameObject::Create("Victim");
        go->AddComponent<HealthController>()->_currentHealth = health;
        DamageRecord d;
        d.activeRagdoll = true;
        go->AddComponent<Ragdoll>()->ActivateRagdoll(d);
    };
    knock(40);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Untagged").size() > 0, true);
    EXPECT_FALSE(GameObject::Find("Cop"));
    knock(0);
    EXPECT_TRUE(GameObject::Find("Cop"));
    EXPECT_FALSE(own->enabled());
}
