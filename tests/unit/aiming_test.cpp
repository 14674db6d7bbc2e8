// Aiming and the zoom buttons, the item manager look-up, the mode's weapon set, played-out
// effects, destructible props under fire (tags, push, axe effect) and the equipment watched in
// the city scene only.
#include "combat/Aiming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/Characters.h"
#include "combat/ChooseGun.h"
#include "combat/DestroyPar.h"
#include "combat/DestructibleCollider.h"
#include "combat/DestructibleTarget.h"
#include "combat/ItemMan.h"
#include "combat/NewAiming.h"
#include "combat/PlayerEquippedItemChecker.h"
#include "flow/GunSelection.h"
#include "host/destruction.h"
#include "host/layers.h"
#include "host/physics.h"
#include "host/shooter.h"
#include "host/weapons.h"
#include "kits_fixture.h"
#include "world/CarSelection.h"
#include "world/SiitingCar.h"

using namespace host;
using namespace vyk;
using vyktest::Child;
using vyktest::CodeTemplate;

namespace {

class CombatParts : public vyktest::KitsTest {
  protected:
    // The characters' parent with two characters; the stored selection is 0.
    void MakeCharacters() {
        // Both children get their components before Characters is added, so it finds a complete
        // list when it is created.
        auto root = GameObject::Create("Characters");
        for (const char* name : {"Hero", "Second"}) {
            auto c = Child(root, name);
            shooters.push_back(c->AddComponent<ShooterManager>());
            items.push_back(c->AddComponent<ItemManager>());
            items.back()->itemListData = {{3, "Pistol", -1, 1}};
        }
        root->AddComponent<Characters>();
    }
    // Parallel lists in creation order: index 0 is Hero and index 1 is Second. They grow with each
    // call of MakeCharacters.
    std::vector<Ref<ShooterManager>> shooters;
    std::vector<Ref<ItemManager>> items;
};

// ---- aiming ---------------------------------------------------------------------------------

TEST_F(CombatParts, AimingFindsTheSelectedShooterHalfASecondAfterCreation) {
    MakeCharacters();
    auto aiming = GameObject::Create("Zoom")->AddComponent<Aiming>();
    // The two runs bracket the delay: nothing is found at 0.4 seconds, and the shooter is there by
    // 0.6.
    world().RunSeconds(0.4);
    EXPECT_FALSE(aiming->shooterManager);
    world().RunSeconds(0.2);
    EXPECT_EQ(aiming->shooterManager, shooters[0]);
}

// `newAiming` picks the component and `aim` picks the method to call; the last three fields are
// the state expected after that call.
struct AimCase {
    const char* name;
    bool newAiming, aim;
    bool alwaysAim, zoomin, zoomout;
};

class AimButtons : public CombatParts, public ::testing::WithParamInterface<AimCase> {};

TEST_P(AimButtons, SwitchAlwaysAimAndTheZoomButtons) {
    const AimCase& c = GetParam();
    auto shooter = GameObject::Create("Player")->AddComponent<ShooterManager>();
    // Starting from the opposite value makes a call that does nothing fail. In AimingNotAim, for
    // example, alwaysAim starts true, zoomin off and zoomout on, and all three must flip.
    shooter->alwaysAim = !c.alwaysAim;
    auto zoomin = GameObject::Create("ZoomIn");
    auto zoomout = GameObject::Create("ZoomOut");
    // Both start the other way round from the expected state.
    zoomin->SetActive(!c.zoomin);
    zoomout->SetActive(!c.zoomout);
    auto ui = GameObject::Create("Zoom");
    if (c.newAiming) {
        auto a = ui->AddComponent<NewAiming>();
        a->shooterManager = shooter;
        a->zoomin = zoomin;
        a->zoomout = zoomout;
        world().RunSeconds(1);  // its look-up changes nothing
        c.aim ? a->Aim() : a->NotAim();
    } else {
        auto a = ui->AddComponent<Aiming>();
        a->shooterManager = shooter;
        a->zoomin = zoomin;
        a->zoomout = zoomout;
        c.aim ? a->Aim() : a->NotAim();
    }
    EXPECT_EQ(shooter->alwaysAim, c.alwaysAim);
    EXPECT_EQ(zoomin->activeSelf(), c.zoomin);
    EXPECT_EQ(zoomout->activeSelf(), c.zoomout);
}

// NewAiming's Aim has no row because it leaves zoomout alone, while the table expects each object
// to flip; the next test covers it.
INSTANTIATE_TEST_SUITE_P(
    Table, AimButtons,
    ::testing::Values(AimCase{"AimingAim", false, true, true, false, true},
                      AimCase{"AimingNotAim", false, false, false, true, false},
                      AimCase{"NewAimingNotAim", true, false, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CombatParts, NewAimingAimNeverShowsZoomOut) {
    auto a = GameObject::Create("Zoom")->AddComponent<NewAiming>();
    a->zoomin = GameObject::Create("ZoomIn");
    a->zoomout = GameObject::Create("ZoomOut");
    // Switched off by hand so that any attempt to show it would be seen. Zoomin simply has to stay
    // active, as it was created.
    a->zoomout->SetActive(false);
    a->Aim();
    EXPECT_TRUE(a->zoomin->activeSelf());
    EXPECT_FALSE(a->zoomout->activeSelf());
}

// ---- item manager look-up -------------------------------------------------------------------

TEST_F(CombatParts, ItemManTakesThePlayersManagerThenTheCheckersOnEachEnable) {
    auto player = GameObject::Create("Player");
    auto own = player->AddComponent<ItemManager>();
    auto go = GameObject::Create("Items");
    // The object stays inactive until `player` is set, so the first enable already has it.
    go->SetActive(false);
    auto man = go->AddComponent<ItemMan>();
    man->player = player;
    go->SetActive(true);
    world().RunSeconds(0.6);
    EXPECT_EQ(man->itemManager, own);
    // With a checker, the manager it watches wins.
    auto watched = GameObject::Create("Other")->AddComponent<ItemManager>();
    auto checker = GameObject::Create("Checker")->AddComponent<EquippedItemChecker>();
    checker->itemManager = watched;
    // Switching off and on gives a second enable, which starts the delayed look-up again now that
    // a checker exists.
    go->SetActive(false);
    go->SetActive(true);
    // The earlier result stays in place during the wait: 0.3 seconds after the enable it is still
    // the player's own manager, and by 0.6 the checker's has replaced it.
    world().RunSeconds(0.3);
    EXPECT_EQ(man->itemManager, own);
    world().RunSeconds(0.3);
    EXPECT_EQ(man->itemManager, watched);
}

// ---- the mode's weapon set ------------------------------------------------------------------

struct ModeCase {
    // Modes count from 1 while `on` and the weapon sets count from 0, so mode 2 expects `on[1]`.
    // Mode 4 lies past the three sets and must switch none of them on.
    int mode;
    std::vector<bool> on;
    bool drivecam;
};

class ChooseGunModes : public CombatParts, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ChooseGunModes, SwitchOnTheModesEntryOnly) {
    const ModeCase& c = GetParam();
    GameObject::Create("Modes")->AddComponent<GunSelection>()->GunIndex = c.mode;
    // The seat set-up stands in the scene only as the holder of the car camera rig.
    auto seatsObject = GameObject::Create("Seats");
    seatsObject->SetActive(false);
    auto seats = seatsObject->AddComponent<SiitingCar>();
    seats->drivecam = GameObject::Create("DriveCam");
    // The seats' object is never activated, so the instance is assigned by hand for the code under
    // test to reach the camera rig.
    SiitingCar::instance = seats;
    auto go = GameObject::Create("Guns");
    // The list is filled while the object is inactive, so the choice is made over all three sets.
    // Each set starts off, which means an active one was switched on by the chooser.
    go->SetActive(false);
    auto choose = go->AddComponent<ChooseGun>();
    for (int i = 0; i < 3; ++i) {
        choose->Modes.push_back(GameObject::Create("Set" + std::to_string(i)));
        choose->Modes.back()->SetActive(false);
    }
    go->SetActive(true);
    world().Frame();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(choose->Modes[size_t(i)]->activeSelf(), c.on[size_t(i)]);
    // The rig is created active, so mode 1 has to switch it off, and the other modes have to leave
    // it on or turn it on again.
    EXPECT_EQ(seats->drivecam->activeSelf(), c.drivecam);
}

INSTANTIATE_TEST_SUITE_P(Table, ChooseGunModes,
                         ::testing::Values(ModeCase{1, {true, false, false}, false},
                                           ModeCase{2, {false, true, false}, true},
                                           ModeCase{3, {false, false, true}, true},
                                           ModeCase{4, {false, false, false}, true}),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

TEST_F(CombatParts, DestroyParRemovesItsObjectAfterOneAndAHalfSeconds) {
    auto fx = GameObject::Create("Smoke");
    fx->AddComponent<DestroyPar>();
    // Checks on both sides of the delay: still alive at 1.4 seconds, gone by 1.6.
    world().RunSeconds(1.4);
    EXPECT_TRUE(fx.alive());
    world().RunSeconds(0.2);
    EXPECT_FALSE(fx.alive());
}

// ---- destructible props ---------------------------------------------------------------------

class Destructibles : public CombatParts {
  protected:
    // A crate: the prop with a rigid body and a solid box on its root, a solid part and a trigger
    // below it, on layers other than "Default".
    void MakeCrate(float force = 0.5f) {
        crate = GameObject::Create("Crate");
        // With a box of 1 by 2 by 1 around (0, 1, 10), the front face lies at z 9.5, which is
        // where the tests from the front place their hits.
        crate->transform().setPosition({0, 1, 10});
        crate->setLayer(8);
        crate->AddComponent<BoxCollider>()->setSize({1, 2, 1});
        body = crate->AddComponent<Rigidbody>();
        // Without gravity any velocity on the body comes from a hit.
        body->useGravity = false;
        prop = crate->AddComponent<DestructibleProp>();
        prop->health = 100;
        lid = Child(crate, "Lid");
        lid->setLayer(9);
        lid->AddComponent<BoxCollider>()->setSize({1, 0.2f, 1});
        zone = Child(crate, "Zone");
        zone->setLayer(9);
        zone->setTag("Pickup");
        auto trigger = zone->AddComponent<BoxCollider>();
        trigger->setTrigger(true);
        trigger->setSize({3, 3, 3});
        // The target is added while the crate is inactive so that its multiplier is set before it
        // starts. The activation below then hands out the receivers, which needs the prop and all
        // the colliders to be in place already. Adding a collider after this point would leave it
        // out of the set-up.
        crate->SetActive(false);
        crate->AddComponent<DestructibleTarget>()->forceMultiplier = force;
        crate->SetActive(true);
    }
    // Only builds the record; the caller passes it to a receiver. Without a sender the record has
    // no shooter to face.
    DamageRecord Hit(int damage, Vector3 at, Ref<GameObject> sender = {}) {
        DamageRecord d;
        d.damageValue = damage;
        d.hitPosition = at;
        d.sender = std::move(sender);
        return d;
    }
    Ref<GameObject> crate, lid, zone;
    Ref<Rigidbody> body;
    Ref<DestructibleProp> prop;
};

TEST_F(Destructibles, EverySolidColliderBecomesAReceiverTaggedEnemyOnDefault) {
    // 0.8 differs from MakeCrate's default, so the value checked below must have come from the
    // target.
    MakeCrate(0.8f);
    const int defaultLayer = Layers::NameToLayer("Default");
    for (const auto& part : {crate, lid}) {
        auto receiver = part->GetComponent<DestructibleCollider>();
        // Stops the test here if there is no receiver, since the next line dereferences it.
        ASSERT_TRUE(receiver) << part->name();
        EXPECT_FLOAT_EQ(receiver->ForceMultiplier, 0.8f);
        EXPECT_EQ(part->tag(), "Enemy");
        EXPECT_EQ(part->layer(), defaultLayer);
    }
    // The trigger gets no receiver and keeps both the tag and the layer that MakeCrate gave it.
    EXPECT_FALSE(zone->GetComponent<DestructibleCollider>());
    EXPECT_EQ(zone->tag(), "Pickup");
    EXPECT_EQ(zone->layer(), 9);
}

// The same order as in MakeCrate, with the target started last, but the only collider is a
// trigger. The root is not tagged either, so the tag comes with a receiver and not with the prop.
TEST_F(Destructibles, APropOfTriggersOnlyGetsNoReceiver) {
    auto go = GameObject::Create("Sign");
    go->SetActive(false);
    go->AddComponent<DestructibleProp>();
    go->AddComponent<BoxCollider>()->setTrigger(true);
    go->AddComponent<DestructibleTarget>();
    go->SetActive(true);
    EXPECT_FALSE(go->GetComponent<DestructibleCollider>());
    EXPECT_EQ(go->tag(), "Untagged");
}

struct PushCase {
    const char* name;
    float multiplier;
    Vector3 hit;
    Vector3 velocity;  // of the crate after a hit of 10
};

class DestructiblePush : public Destructibles, public ::testing::WithParamInterface<PushCase> {};

// The push is the vector from the hit to the crate's position with its height dropped, times
// multiplier and damage. It is not normalised: a hit 0.5 away pushes half as hard as one a full
// unit away.
TEST_P(DestructiblePush, PushesLevelAwayFromTheHitByDamageAndMultiplier) {
    const PushCase& c = GetParam();
    MakeCrate();
    auto receiver = crate->GetComponent<DestructibleCollider>();
    // Replaces the 0.5 handed out at activation, on the crate's own receiver only.
    receiver->ForceMultiplier = c.multiplier;
    receiver->TakeDamage(Hit(10, c.hit));
    // No frame runs after the hit, so the velocity must have changed within TakeDamage itself.
    EXPECT_NEAR(body->velocity.x, c.velocity.x, 1e-4f);
    EXPECT_NEAR(body->velocity.y, 0, 1e-4f);
    EXPECT_NEAR(body->velocity.z, c.velocity.z, 1e-4f);
    EXPECT_FLOAT_EQ(prop->currentHealth(), 90);
    EXPECT_TRUE(LogHas("[Crate] was hit for 10 points of damage!"));
}

// ZeroTakesAHalf: (0, 1, 10) minus (-1, 1, 10) is (1, 0, 0), times 0.5 and 10 gives 5 along x.
// FromAbove: the difference is (0, -2, 0), and nothing is left once the height is dropped,
// whatever the multiplier.
INSTANTIATE_TEST_SUITE_P(
    Table, DestructiblePush,
    ::testing::Values(
        // From the front, 0.5 below the middle: (0, 0.5, 0.5) × 0.5 × 10 without its height.
        PushCase{"FromTheFront", 0.5f, {0, 0.5f, 9.5f}, {0, 0, 2.5f}},
        // 0 in the scene: the hit takes 0.5.
        PushCase{"ZeroTakesAHalf", 0, {-1, 1, 10}, {5, 0, 0}},
        PushCase{"FromAbove", 2, {0, 3, 10}, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Destructibles, AHitPlaysTheAxeEffectFacingTheShooter) {
    MakeCrate();
    // The effects are added after the receivers were set up, so they can't have been picked up
    // then.
    auto fx = crate->AddComponent<HitEffects>();
    fx->effects = {{HitKind::Bullet, CodeTemplate::Make("Splinters")},
                   {HitKind::Axe, CodeTemplate::Make("Chips")}};
    auto shooter = GameObject::Create("Shooter");
    shooter->transform().setPosition({0, 1, 0});
    // The hit goes to the lid while the effects sit on the crate, so a part has to use the effects
    // of its root.
    lid->GetComponent<DestructibleCollider>()->TakeDamage(Hit(5, {0, 2, 9.5f}, shooter));
    auto chips = GameObject::Find("Chips");
    ASSERT_TRUE(chips);
    EXPECT_FALSE(GameObject::Find("Splinters"));
    EXPECT_NEAR(chips->transform().position().z, 9.5f, 1e-4f);
    // The shooter stands one unit below the hit and 9.5 in front of it. Looking straight at it
    // would tilt the effect by about 6 degrees, far outside the tolerance, so the height
    // difference must be ignored.
    EXPECT_NEAR(Vector3::Angle(chips->transform().forward(), Vector3::back()), 0, 0.01f);
}

TEST_F(Destructibles, AGunShotDamagesAndPushesTheProp) {
    MakeCrate();
    WeaponData w;
    w.damage = 20;
    // No spread, so the shot flies exactly along z and the signs of the push are fixed.
    w.spread = 0;
    auto gun = GameObject::Create("Gun")->AddComponent<WeaponController>();
    gun->weapons = {w};
    // The crate was placed without a physics step, so its colliders are brought up to date before
    // the shot looks for them.
    Physics::SyncTransforms();
    // The shot meets the crate 0.2 to the right of its middle. The push points from there to the
    // middle: forward in z and to the left, so x is negative. Health drops from 100 by the damage
    // of 20.
    ASSERT_TRUE(gun->Launch(Vector3(0.2f, 1, 0), Vector3::forward()));
    EXPECT_FLOAT_EQ(prop->currentHealth(), 80);
    EXPECT_GT(body->velocity.z, 0);
    EXPECT_LT(body->velocity.x, 0);
}

TEST_F(Destructibles, AReceiverWithoutAPropIgnoresTheDamage) {
    auto go = GameObject::Create("Loose");
    auto receiver = go->AddComponent<DestructibleCollider>();
    auto rb = go->AddComponent<Rigidbody>();
    // The hit lies behind the object, so a push would show up as velocity along z.
    receiver->TakeDamage(Hit(10, {0, 0, -1}));
    EXPECT_EQ(rb->velocity, Vector3::zero());
    // The multiplier stays 0 and is not raised to the 0.5 that a receiver with a prop takes on its
    // first hit. Only the tag is applied without a prop.
    EXPECT_FLOAT_EQ(receiver->ForceMultiplier, 0);
    EXPECT_EQ(go->tag(), "Enemy");
}

// ---- the equipment watched ------------------------------------------------------------------

TEST_F(CombatParts, TheCheckerWatchesTheSelectedCharacterInTheCitySceneOnly) {
    // The builder runs when the scene is loaded, so `shooters` and `items` stay empty until the
    // city is built.
    Scene("GamePlayLowPolyNew", [this] {
        MakeCharacters();
        GameObject::Create("Checker")->AddComponent<PlayerEquippedItemChecker>();
    });
    Scene("MainMenu", [] {
        // The menu has an item manager too, so the checker has something to find there and must
        // still leave it alone.
        GameObject::Create("Player")->AddComponent<ItemManager>();
        GameObject::Create("Checker")->AddComponent<PlayerEquippedItemChecker>();
    });
    world().RequestLoad(1);
    world().RunFrames(2);
    auto checker = EquippedItemChecker::instance.get();
    ASSERT_TRUE(checker.alive());
    EXPECT_FALSE(checker->itemManager);
    EXPECT_FALSE(LogHas("1"));

    world().RequestLoad(3);
    world().RunFrames(2);
    // Read again because the city scene builds a checker of its own.
    checker = EquippedItemChecker::instance.get();
    ASSERT_TRUE(checker.alive());
    EXPECT_EQ(checker->itemManager, items[0]);
    EXPECT_TRUE(LogHas("3"));
    // The 3 matches the entry that MakeCharacters put in the item list. No frame runs before the
    // checks, so the checker has to be up to date as soon as the item is added.
    items[0]->AddItem({3, 1, true, true}, true);
    EXPECT_EQ(checker->equippedId(), 3);
    EXPECT_GE(checker->checks(), 1);
}

}  // namespace
