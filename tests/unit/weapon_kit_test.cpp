// The weapon kit: hit-scan shots, ammunition, switching, projectiles, the damage manager's kill
// operation with and without pools, the pools themselves, and a weapon without ammunition data
// in a scene file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/pools.h"
#include "host/registry.h"
#include "host/weapons.h"
#include "kits_fixture.h"
#include "runtime/input.h"
#include "runtime/scene/files.h"

using namespace host;

namespace {

// One counter shared by every listener instance, so a test can see the message without holding the
// dying object. SetUp puts it back to 0, else a death in one test would show up in the next.
int g_onDead = 0;

// Receives the "OnDead" message of a dying damage target.
struct KitDeathListener : Component {
    void OnDead() { ++g_onDead; }
};

}  // namespace

VYK_REGISTER(KitDeathListener) {
    type.handler("OnDead", &KitDeathListener::OnDead);
}

namespace {

class WeaponKit : public vyktest::KitsTest {
  protected:
    void SetUp() override {
        KitsTest::SetUp();
        g_onDead = 0;
    }
    // The gun keeps its own copy of w as its one weapon. A test that wants to change the weapon
    // later must go through gun->weapons[0], as changing w no longer reaches it.
    Ref<WeaponController> Gun(WeaponData w) {
        auto go = GameObject::Create("Gunner");
        auto gun = go->AddComponent<WeaponController>();
        gun->weapons = {w};
        return gun;
    }
    // The common base that tests adjust. A hit takes 20, so a fresh character goes from 100 to 80.
    // A rate of 10 means 0.1 s between shots, and a spread of 0 keeps the shot exactly on the
    // direction given.
    static WeaponData Pistol() {
        WeaponData w;
        w.name = "Pistol";
        w.rateOfFire = 10;
        w.damage = 20;
        w.range = 30;
        w.spread = 0;
        return w;
    }
    // Counts root objects alone, skipping destroyed ones. Switched-off objects do count, so copies
    // waiting in a pool are included and the pool tests have to allow for them.
    int Named(const std::string& name) {
        int n = 0;
        for (auto* root : world().Roots())
            if (root->name() == name && !root->destroyed()) ++n;
        return n;
    }
};

struct HitCase {
    const char* name;
    float distance;
    bool targetOnLayer8;
    LayerMask mask;
    // Health expected after one shot: 80 for a hit, 100 for a miss. The test also derives from it
    // whether lastShotHit should be true, so a case must not expect 100 after a hit.
    float health;
};

class HitScan : public WeaponKit, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitScan, DamagesTheFirstReceiverOnTheLineWithinRangeAndMask) {
    const HitCase& c = GetParam();
    auto target = Character("Target", Vector3(0, 0, c.distance));
    if (c.targetOnLayer8) target->setLayer(8);
    WeaponData w = Pistol();
    w.hitMask = c.mask;
    auto gun = Gun(w);
    // The target was moved by code and no frame has run since, so physics must take over the new
    // position before the shot's query.
    Physics::SyncTransforms();
    // True means that a shot left the gun, not that it hit: the cases that miss expect it as well.
    EXPECT_TRUE(gun->Launch(Vector3(0, 1, 0), Vector3::forward()));
    EXPECT_FLOAT_EQ(target->GetComponent<HealthController>()->currentHealth(), c.health);
    // The shot's line, as the window draws its tracer: to the hit, else to the end of the range.
    EXPECT_EQ(gun->lastShotFrom(), Vector3(0, 1, 0));
    EXPECT_EQ(gun->lastShotDirection(), Vector3::forward());
    // On a miss the line is the full range long: from z 0 with a range of 30 it ends at z 30, even
    // when the target stands at 40.
    const float end = gun->lastShotHit() ? gun->lastHit().point.z : w.range;
    EXPECT_NEAR(gun->lastShotEnd().z, end, 1e-4f);
    EXPECT_EQ(gun->lastShotHit(), c.health < 100);
}

// The range is 30, so 10 is within it and 40 is not. The two layer cases put the target on layer 8
// at the same distance and change the mask alone. The names become part of the test names, so they
// must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitScan,
    ::testing::Values(HitCase{"InRange", 10, false, Physics::DefaultRaycastLayers, 80},
                      HitCase{"BeyondRange", 40, false, Physics::DefaultRaycastLayers, 100},
                      HitCase{"LayerOutsideTheMask", 10, true, ~LayerMask::Layer(8), 100},
                      HitCase{"LayerInTheMask", 10, true, LayerMask::Layer(8), 80}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeaponKit, AWallTakesTheShotAndAChildColliderDamagesItsCharacter) {
    auto target = Character("Target", Vector3(0, 0, 10));
    auto gun = Gun(Pistol());
    // Stands at z 5 across the shot's line at height 1, between the gun and the target at z 10, so
    // the first collider on the line is the wall.
    auto wall = Wall("Wall", Vector3(0, 1, 5), Vector3(2, 2, 0.2f));
    Physics::SyncTransforms();
    gun->Launch(Vector3(0, 1, 0), Vector3::forward());
    EXPECT_TRUE(gun->lastShotHit());
    EXPECT_EQ(&gun->lastHit().collider->gameObject(), wall.get());
    EXPECT_FLOAT_EQ(target->GetComponent<HealthController>()->currentHealth(), 100);
    wall->SetActive(false);
    // A hit on a limb (a child collider) reaches the character's health controller.
    target->GetComponent<CapsuleCollider>()->setEnabled(false);
    // With the wall switched off and the body's capsule disabled, this sphere is the one collider
    // left on the line. Its own object has no health controller, so the damage has to find the one
    // on the parent.
    auto head = vyktest::Child(target, "Head");
    head->transform().setLocalPosition(Vector3(0, 1, 0));
    head->AddComponent<SphereCollider>();
    // The frames let 0.12 s pass, more than the 0.1 s the rate demands. Without them the second
    // Launch would be refused and the health would stay at 100.
    world().RunFrames(6);
    gun->Launch(Vector3(0, 1, 0), Vector3::forward());
    EXPECT_FLOAT_EQ(target->GetComponent<HealthController>()->currentHealth(), 80);
}

TEST_F(WeaponKit, RateOfFireAmmunitionAndReload) {
    WeaponData w = Pistol();
    // In order: clip size 2, 2 in the clip, 1 in reserve, not infinite.
    w.ammo = {2, 2, 1, false};
    auto gun = Gun(w);
    std::vector<bool> fired;
    // Both launches of a turn happen in the same frame, so the rate refuses the second in the
    // first three turns. In the last turn nothing has been fired just before, and it is the lack
    // of ammunition that refuses both.
    for (int i = 0; i < 4; ++i) {
        fired.push_back(gun->Launch(Vector3(), Vector3::forward()));
        fired.push_back(gun->Launch(Vector3(), Vector3::forward()));  // too soon
        world().RunFrames(6);                                         // 0.12 s
    }
    // Two from the clip, one reloaded from the reserve, then empty.
    EXPECT_EQ(fired, (std::vector<bool>{true, false, true, false, true, false, false, false}));
    EXPECT_EQ(gun->current()->ammo.reserve, 0);
    // Clip and reserve are both at 0 here, so the shot below can come from the infinite flag
    // alone.
    gun->weapons[0].ammo.infinite = true;
    EXPECT_TRUE(gun->Launch(Vector3(), Vector3::forward()));
}

// The Reload control (the pad's tap, R in the window) fills the player's clip from the reserve;
// held down it reloads once, and a full clip or an empty reserve changes nothing.
TEST_F(WeaponKit, TheReloadTapFillsTheShootersClip) {
    WeaponData w = Pistol();
    w.ammo = {6, 1, 8, false};
    auto gun = Gun(w);
    auto shooter = gun->gameObject().AddComponent<ShooterManager>();
    shooter->weaponController = gun;
    auto& input = runtime::InputState::Of(world());
    // A frame without input comes first, to show that a clip of 1 out of 6 is not refilled by
    // itself.
    world().RunFrames(1);
    EXPECT_EQ(gun->current()->ammo.inClip, 1);
    // The clip lacks 5, which come out of the reserve: 1 + 5 = 6 in the clip and 8 - 5 = 3 left.
    input.Tap("Reload");
    world().RunFrames(2);
    EXPECT_EQ(gun->current()->ammo.inClip, 6);
    EXPECT_EQ(gun->current()->ammo.reserve, 3);
    input.Tap("Reload");
    world().RunFrames(1);
    EXPECT_EQ(gun->current()->ammo.reserve, 3);
    // Emptied by hand so that the clip lacks 6 while the reserve holds 3. The reload then moves
    // what there is and leaves the clip partly filled.
    gun->weapons[0].ammo.inClip = 0;
    input.Tap("Reload");
    world().RunFrames(1);
    EXPECT_EQ(gun->current()->ammo.inClip, 3);
    EXPECT_EQ(gun->current()->ammo.reserve, 0);
}

TEST_F(WeaponKit, SwitchWeaponGoesToTheNextAndWraps) {
    auto gun = Gun(Pistol());
    gun->weapons.push_back(Pistol());
    gun->weapons.push_back(Pistol());
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        gun->SwitchWeapon();
        seen.push_back(gun->currentWeapon);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    // No weapons at all: nothing fires, nothing breaks.
    gun->weapons.clear();
    // currentWeapon still holds 1 from the loop although the list is now empty, so neither call
    // may use the index before looking at the list.
    gun->SwitchWeapon();
    EXPECT_FALSE(gun->Launch(Vector3(), Vector3::forward()));
}

TEST_F(WeaponKit, SpreadStaysInsideItsConeAndRepeatsWithTheSeed) {
    WeaponData w = Pistol();
    w.spread = 5;
    w.range = 1000;
    // The 20 shots below are fired without a frame between them, so the pause between shots is
    // taken out with a rate of 0 and the ammunition is made infinite.
    w.rateOfFire = 0;
    w.ammo.infinite = true;
    auto shots = [&](int seed) {
        auto gun = Gun(w);
        gun->seed = seed;
        // At a distance of 100 a shot 5 degrees off lands about 8.7 units from the middle, so a
        // wall 400 wide catches every shot and each has a hit point to measure.
        auto wall = Wall("Far", Vector3(0, 0, 100), Vector3(400, 400, 1));
        Physics::SyncTransforms();
        std::vector<float> xs;
        for (int i = 0; i < 20; ++i) {
            gun->Launch(Vector3(), Vector3::forward());
            xs.push_back(gun->lastHit().point.x);
            // The shots start at the origin, so the hit point is also the direction flown and can
            // be compared with forward directly. The extra 0.01 is room for rounding.
            const float off = Vector3::Angle(gun->lastHit().point, Vector3::forward());
            EXPECT_LE(off, 5.01f);
        }
        // Removed at once and not at the end of the frame, because the next call builds its wall
        // at the same place within the same frame.
        GameObject::DestroyImmediate(wall);
        return xs;
    };
    EXPECT_EQ(shots(4), shots(4));
    EXPECT_NE(shots(4), shots(5));
}

TEST_F(WeaponKit, ProjectilesFlyHitAndBlast) {
    WeaponData w = Pistol();
    w.damage = 30;
    w.projectileSpeed = 50;
    w.blastRadius = 3;
    // A weapon with a projectile template sends out a copy of it, and damage comes when that copy
    // arrives and not at Launch.
    w.projectile =
        vyktest::CodeTemplate::Make("Shell", [](GameObject& g) { g.AddComponent<Projectile>(); });
    auto gun = Gun(w);
    auto near = Character("Near", Vector3(0, 0, 20));
    auto side = Character("Side", Vector3(2, 0, 21));
    auto far = Character("Far", Vector3(10, 0, 20));
    Physics::SyncTransforms();
    ASSERT_TRUE(gun->Launch(Vector3(0, 1, 0), Vector3::forward()));
    EXPECT_EQ(Named("Shell"), 1);
    world().RunFrames(10);  // 10 units in 0.2 s: not there yet
    EXPECT_FLOAT_EQ(near->GetComponent<HealthController>()->currentHealth(), 100);
    // Together 30 frames, or 0.6 s, which is 30 units at speed 50 and so enough to reach the
    // target at 20.
    world().RunFrames(20);
    EXPECT_FLOAT_EQ(near->GetComponent<HealthController>()->currentHealth(), 70);
    // Side stands about 2 units from the impact, inside the radius of 3, and loses the full 30, so
    // the blast does not weaken with distance. Near also loses 30 and not 60: the direct hit and
    // the blast are not added up. Far, 10 units away, is untouched.
    EXPECT_FLOAT_EQ(side->GetComponent<HealthController>()->currentHealth(), 70);
    EXPECT_FLOAT_EQ(far->GetComponent<HealthController>()->currentHealth(), 100);
    EXPECT_EQ(Named("Shell"), 0);
}

// ---- damage manager -----------------------------------------------------------------------

struct DeadCase {
    const char* name;
    bool pooledTarget;
    bool effect;
    bool pooledEffect;
    bool targetDestroyed;
    int effectCopies;  // live objects named "Blast" after the death
};

class DamageManagerDead : public WeaponKit, public ::testing::WithParamInterface<DeadCase> {};

TEST_P(DamageManagerDead, PlacesTheEffectAndReleasesTheTarget) {
    const DeadCase& c = GetParam();
    auto pools = GameObject::Create("Pools")->AddComponent<ObjectPoolManager>();
    Template blast = vyktest::CodeTemplate::Make("Blast", [&c](GameObject& g) {
        if (c.pooledEffect) g.AddComponent<PoolObject>();
    });
    Template enemy = vyktest::CodeTemplate::Make("Enemy", [&c, &blast](GameObject& g) {
        if (c.pooledTarget) g.AddComponent<PoolObject>();
        g.AddComponent<KitDeathListener>();
        auto d = g.AddComponent<DamageManager>();
        d->hitPoints = 50;
        if (c.effect) d->deathEffect = blast;
    });
    if (c.pooledEffect) pools->Warm(blast, 2);
    // Read before the death, when no effect has been taken out yet. The count of effects below
    // needs this number.
    const int waitingEffects = pools->Waiting(blast);
    Ref<GameObject> target = c.pooledTarget
                                 ? pools->Spawn(enemy, Vector3(1, 0, 2), Quaternion())
                                 : GameObject::Instantiate(enemy, Vector3(1, 0, 2), Quaternion());
    ASSERT_TRUE(target);
    auto dm = target->GetComponent<DamageManager>();
    EXPECT_EQ(DamageManager::instance.get(), dm);
    EXPECT_TRUE(bool(dm->pool) == c.pooledTarget);
    // The first hit leaves 50 - 30 = 20 points, the second takes more than is left and kills.
    dm->TakeDamage({30, Vector3(), nullptr, false});
    EXPECT_FALSE(dm->dead());
    dm->TakeDamage({30, Vector3(), nullptr, false});
    EXPECT_TRUE(dm->dead());
    // Destruction takes effect at the end of the frame, so destroyed() is asked after one has run.
    world().RunFrames(1);
    EXPECT_EQ(target->destroyed(), c.targetDestroyed);
    EXPECT_FALSE(target->activeSelf() && !target->destroyed());
    // Named also counts copies still waiting. With two warmed and one taken for the death it gives
    // 2, and subtracting 2 - 1 = 1 leaves the one effect in use.
    EXPECT_EQ(Named("Blast") - (c.pooledEffect ? waitingEffects - 1 : 0), c.effectCopies);
    EXPECT_EQ(g_onDead, 1);
    if (c.pooledTarget) {
        // Taken again, it is the same object, alive with its hit points back.
        auto again = pools->Spawn(enemy, Vector3(), Quaternion());
        // A pooled target is switched off and not destroyed, so the pool can hand out the very
        // same object. Its dead flag and hit points must then be reset, or it would come back
        // dead.
        EXPECT_EQ(again, target);
        EXPECT_FALSE(again->GetComponent<DamageManager>()->dead());
        EXPECT_FLOAT_EQ(again->GetComponent<DamageManager>()->hitPoints, 50);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamageManagerDead,
    ::testing::Values(DeadCase{"NoPoolNoEffect", false, false, false, true, 0},
                      DeadCase{"NoPoolEffectCopied", false, true, false, true, 1},
                      DeadCase{"NoPoolEffectFromItsPool", false, true, true, true, 1},
                      DeadCase{"PooledTargetGoesBack", true, true, false, false, 1},
                      DeadCase{"PooledTargetAndEffect", true, true, true, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeaponKit, TheGamesDeadHookReplacesTheKitsDeathAndCanUseItsSteps) {
    auto go = GameObject::Create("Enemy");
    go->AddComponent<KitDeathListener>();
    auto dm = go->AddComponent<DamageManager>();
    dm->deathEffect = vyktest::CodeTemplate::Make("Blast");
    std::vector<std::string> log;
    // The hook stands in for the whole death operation and is global. The one it replaces is kept
    // and put back after the call, because this lambda refers to the local log and must not
    // outlive the test.
    auto previous = DamageManager::SetDeadHook([&log](DamageManager& d) {
        log.push_back(d.gameObject().name());
        // This effect has no PoolObject, so the pooled attempt fails and the copy is made, which
        // logs "paid". With a pooled effect the second call would not run.
        if (!d.SpawnPooledEffect() && d.SpawnEffectCopy()) log.push_back("paid");
        d.ReleaseTarget();
    });
    dm->Dead();
    DamageManager::SetDeadHook(previous);
    world().RunFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"Enemy", "paid"}));
    EXPECT_TRUE(go->destroyed());
    EXPECT_EQ(g_onDead, 0);  // the message is the kit's step, left out by this hook
    EXPECT_EQ(Named("Blast"), 1);
}

// ---- pools --------------------------------------------------------------------------------

TEST_F(WeaponKit, AWarmPoolHandsOutItsCopiesAndTakesThemBack) {
    auto pools = GameObject::Create("Pools")->AddComponent<ObjectPoolManager>();
    Template spark = vyktest::CodeTemplate::Make(
        "Spark", [](GameObject& g) { g.AddComponent<PoolObject>()->returnAfter = 0.5f; });
    Template plain = vyktest::CodeTemplate::Make("Plain");
    EXPECT_FALSE(pools->IsPooled(plain));
    // A template without a PoolObject gives an empty reference; the manager does not fall back to
    // an ordinary copy.
    EXPECT_FALSE(pools->Spawn(plain, Vector3(), Quaternion()));
    pools->Warm(spark, 3);
    EXPECT_EQ(pools->Waiting(spark), 3);
    auto a = pools->Spawn(spark, Vector3(1, 2, 3), Quaternion());
    auto b = pools->Spawn(spark, Vector3(), Quaternion());
    EXPECT_EQ(pools->Waiting(spark), 1);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(a->transform().position(), Vector3(1, 2, 3));
    EXPECT_NE(a, b);
    a->GetComponent<PoolObject>()->ReturnToPool();
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(pools->Waiting(spark), 2);
    // Switched off by other means, a copy waits all the same; by itself after returnAfter.
    world().RunSeconds(0.6);
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(pools->Waiting(spark), 3);
    // Four taken from three: the pool grows by one.
    for (int i = 0; i < 4; ++i) pools->Spawn(spark, Vector3(), Quaternion());
    EXPECT_EQ(pools->Waiting(spark), 0);
    // Three warmed copies and one made on demand give 4, which also shows that the copies used
    // earlier were handed out again and not replaced by new ones.
    EXPECT_EQ(Named("Spark"), 4);
    EXPECT_EQ(ObjectPoolManager::instance.get(), pools);
}

// ---- scene files --------------------------------------------------------------------------

TEST(WeaponScenes, AWeaponWithoutAmmunitionDataIsAnErrorNamingWhereItIs) {
    // The directory need not exist: the scene's text is set directly, and the path serves as the
    // prefix of the reported error.
    runtime::SceneLibrary lib("/nonexistent-vyk-scenes");
    lib.SetText("Start.json",
                "{\"objects\": [{\"name\": \"Tank\", \"components\": [\n"
                "{\"type\": \"WeaponController\", \"weapons\": [\n"
                "{\"name\": \"Cannon\", \"ammo\": {\"infinite\": true}},\n"
                "{\"name\": \"Gun\", \"damage\": 5}]}]}]}");
    auto report = lib.Check();
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_EQ(report.errors[0],
              "/nonexistent-vyk-scenes/Start.json:4: /Tank: "
              "WeaponController.weapons[1].ammo: missing, and it is required");
}

}  // namespace
