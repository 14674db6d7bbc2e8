// Effect projectiles: speed and slow-down, the strict hit test ahead, the ten-unit look-ahead,
// the rest at the maximum distance, kills through the damage manager (once per target), hit
// effects placed, turned, recoloured and parented, impact parts, restarts; and the attack
// effects' scripts that end the selected character's attacks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "combat/AttackEffectForce.h"
#include "combat/AttackEffectMotion.h"
#include "combat/AttackEffectRay.h"
#include "combat/Characters.h"
#include "combat/EffectProjectile.h"
#include "combat/ParticleEffect.h"
#include "host/animation.h"
#include "host/effects.h"
#include "host/physics.h"
#include "host/pools.h"
#include "host/weapons.h"
#include "kits_fixture.h"

using namespace host;
using namespace vyk;
using vyktest::Child;
using vyktest::CodeTemplate;

namespace {

// 32 frames a second: a step of 1/32 s, so that speeds of powers of two give exact step lengths.
class ProjectileTest : public vyktest::WorldTest {
  protected:
    static runtime::WorldOptions Options() {
        runtime::WorldOptions o;
        o.fps = 32;
        return o;
    }
    // This must stay the inverse of the fps set in Options, because the expected positions below
    // are worked out from it: at 8 units a second one frame moves 8 / 32 = 0.25.
    static constexpr float kDt = 1.0f / 32;
    ProjectileTest() : WorldTest(Options()) {}
    void SetUp() override { world().Boot(); }

    // No frame runs in here, so a test can still change the fields of the returned projectile
    // before its flight begins. The lower speed bound is 0 and the distance 30 unless the test
    // sets others.
    Ref<EffectProjectile> Projectile(Vector3 at, float speed, float distance = 30) {
        auto go = GameObject::Create("Bolt");
        go->transform().setPosition(at);
        auto p = go->AddComponent<EffectProjectile>();
        p->Speed = speed;
        p->MinSpeed = 0;
        p->Distance = distance;
        return p;
    }
    // A box whose near face (towards -z) is at z = face, half a unit deep.
    Ref<GameObject> Wall(const std::string& name, float face, const std::string& tag = "Untagged") {
        auto go = GameObject::Create(name);
        // The box is centred half its depth behind the face: for face = 2 the centre is at 2.25
        // and the box spans z 2 to 2.5. Changing the depth below means changing this offset too.
        go->transform().setPosition({0, 0, face + 0.25f});
        go->AddComponent<BoxCollider>()->setSize({4, 4, 0.5f});
        go->setTag(tag);
        return go;
    }
    // The "Enemy" tag and the DamageManager go together here because a kill needs both;
    // ProjectileHit takes them apart.
    Ref<DamageManager> Enemy(const std::string& name, float face) {
        return Wall(name, face, "Enemy")->AddComponent<DamageManager>();
    }
    // Runs frames up to and including the first one that moves the projectile.
    void FirstMove(const Ref<EffectProjectile>& p) {
        const Vector3 start = p->transform().position();
        // The cap of five frames ends the loop for a projectile that never moves, so the caller's
        // checks fail instead of the test hanging. The frame that restarts the flight does not
        // move it, so an undelayed bolt normally needs two frames.
        for (int i = 0; i < 5 && p->transform().position() == start && !p->collided(); ++i)
            world().Frame();
    }
};

struct SpeedCase {
    const char* name;
    // The damping is the share of the starting speed lost per second. With 8 and 0.25 that is 2
    // units a second each second, so after 2 s the speed is 4. With 0.5 for 3 s it would come to
    // -4, and the lower bound of 2 holds it.
    float dampeen, minSpeed, seconds, expected;
};

class ProjectileSpeed : public ProjectileTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(ProjectileSpeed, FallsLinearlyByTheDampingToTheLowerBound) {
    const SpeedCase& c = GetParam();
    // The distance of 1000 keeps the rest at the maximum distance out of this test: the fastest
    // case covers only about 16 units.
    auto p = Projectile({0, 0, 0}, 8, 1000);
    p->Dampeen = c.dampeen;
    p->MinSpeed = c.minSpeed;
    world().Frame();  // the restart's frame does not move
    for (int i = 0; i < int(c.seconds * 32); ++i) world().Frame();
    EXPECT_NEAR(p->speed(), c.expected, 1e-3f);
    const float before = p->transform().position().z;
    world().Frame();
    // The speed drops before the frame's move, not after it. From 4 with a damping of 0.25 it
    // falls by 0.0625 to 3.9375, a step of about 0.1230; moving first would give 0.125, which the
    // tolerance of 1e-4 tells apart. The lower bound applies to this lowered speed.
    const float step = c.expected - 8 * c.dampeen * kDt;
    EXPECT_NEAR(p->transform().position().z - before, std::max(step, c.minSpeed) * kDt, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Table, ProjectileSpeed,
                         ::testing::Values(SpeedCase{"NoDamping", 0, 1, 2, 8},
                                           SpeedCase{"HalfASecondLost", 0.25f, 1, 2, 4},
                                           SpeedCase{"HeldAtMinSpeed", 0.5f, 2, 3, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectileTest, AFlightStartsAtItsOwnPositionAndWaitsItsDelay) {
    // A root projectile at the origin flies from where it stands.
    auto p = Projectile({0, 1, 0}, 8);
    // Half a second is 16 frames at 32 a second. The loop below uses up exactly those and expects
    // no motion at all, then allows two more frames for the first move.
    p->TimeDelay = 0.5f;
    // Its start point is its local position taken in its own space: (0, 1, 0) from (0, 1, 0).
    for (int i = 0; i < 16; ++i) world().Frame();
    EXPECT_EQ(p->transform().position(), Vector3(0, 1, 0));
    for (int i = 0; i < 2; ++i) world().Frame();
    EXPECT_GT(p->transform().position().z, 0.0f);
    EXPECT_FLOAT_EQ(p->transform().position().x, 0);
    // The object stands at y 1 and its local (0, 1, 0) is read again in its own space, which adds
    // another 1, so the flight runs at y 2 and not at the height the object waited at.
    EXPECT_FLOAT_EQ(p->transform().position().y, 2);
}

TEST_F(ProjectileTest, ABoltAheadOfItsHandSetsOffThatFarAgainAlongItsOwnAxes) {
    // A hand at (2, 1, 0) turned to face +x, its bolt 0.3 ahead of it: the bolt stands at
    // (2.3, 1, 0) and its first step starts from its own space's (0, 0, 0.3), 0.3 further on.
    auto hand = GameObject::Create("Hand");
    hand->transform().setPosition({2, 1, 0});
    hand->transform().setRotation(Quaternion::Euler(0, 90, 0));
    auto p = Projectile({0, 0, 0}, 8);
    p->transform().SetParent(&hand->transform(), false);
    p->transform().setLocalPosition({0, 0, 0.3f});
    p->transform().setLocalRotation(Quaternion::identity());
    p->gameObject().SetActive(false);
    p->gameObject().SetActive(true);  // the flight starts over from here
    FirstMove(p);
    const Vector3 at = p->transform().position();
    // The hand's forward is +x, so the sum runs along x: 2 for the hand, 0.3 for the bolt's
    // offset, 0.3 again for the start in its own space, and one step of 0.25, which makes 2.85.
    EXPECT_NEAR(at.x, 2.6f + 8 * kDt, 1e-4f);
    EXPECT_NEAR(at.y, 1, 1e-4f);
    EXPECT_NEAR(at.z, 0, 1e-4f);
}

struct ReachCase {
    const char* name;
    float faceShift;  // from the first step's reach, step length + 0.3
    bool hitOnFirstMove;
};

class ProjectileReach : public ProjectileTest, public ::testing::WithParamInterface<ReachCase> {};

// The reach is 0.25 + 0.3 = 0.55. A face at 0.54 is hit on the first move, while one at exactly
// 0.55 is not, because the comparison is strict. A change to "less than or equal" would break the
// ExactlyAtTheReach case.
TEST_P(ProjectileReach, HitsOnlyWhatIsCloserThanTheStepAndTheTolerance) {
    const ReachCase& c = GetParam();
    // A step of exactly 0.25 (8 units a second for 1/32 s).
    const float reach = 0.25f + EffectProjectile::RayCastTolerance;
    Wall("Wall", reach + c.faceShift);
    auto p = Projectile({0, 0, 0}, 8);
    FirstMove(p);
    EXPECT_EQ(p->collided(), c.hitOnFirstMove);
    if (c.hitOnFirstMove) {
        // A hit puts the projectile on the surface itself, at z 0.54 here, even though that is
        // farther than its step of 0.25.
        EXPECT_FLOAT_EQ(p->transform().position().z, reach + c.faceShift);
    } else {
        EXPECT_FLOAT_EQ(p->transform().position().z, 0.25f);
        // The miss was only for that frame: from z 0.25 the face is now 0.30 or 0.31 ahead, well
        // under the reach of 0.55, so the next frame must hit.
        world().Frame();
        EXPECT_TRUE(p->collided());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ProjectileReach,
                         ::testing::Values(ReachCase{"Closer", -0.01f, true},
                                           ReachCase{"ExactlyAtTheReach", 0, false},
                                           ReachCase{"Farther", 0.01f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LookAheadCase {
    const char* name;
    float face;
    bool hit;
};

class ProjectileLookAhead : public ProjectileTest,
                            public ::testing::WithParamInterface<LookAheadCase> {};

// With a step of 32 both walls lie within step plus tolerance, so only the length of the ray tells
// them apart: the wall at 9.5 stops the bolt, and the one at 10.5 is passed over on the way to z
// 32.
TEST_P(ProjectileLookAhead, SeesNoFartherThanTenUnitsWhateverTheStep) {
    const LookAheadCase& c = GetParam();
    Wall("Wall", c.face);
    // 32 units a frame.
    auto p = Projectile({0, 0, 0}, 1024, 1000);
    // The projectile was given a distance of 1000 because the helper's default of 30 would end
    // this 32-unit step early, and the miss could not land at 32.
    FirstMove(p);
    EXPECT_EQ(p->collided(), c.hit);
    EXPECT_FLOAT_EQ(p->transform().position().z, c.hit ? c.face : 32.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, ProjectileLookAhead,
                         ::testing::Values(LookAheadCase{"Within", 9.5f, true},
                                           LookAheadCase{"Beyond", 10.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectileTest, RestsAtItsDistanceAndStillKillsWhatComesWithinTheTolerance) {
    auto impact = GameObject::Create("Spark");
    auto p = Projectile({0, 0, 0}, 8, 1);
    p->DeactivatedObjectsOnCollision = {impact};
    int raised = 0;
    p->CollisionEnter.AddListener([&](EffectProjectile&, const CollisionInfo&) { ++raised; });
    // One unit at 0.25 a frame takes four moves after the restart's frame, so twelve frames leave
    // the projectile at rest for several of them.
    for (int i = 0; i < 12; ++i) world().Frame();
    ASSERT_TRUE(p->outOfDistance());
    EXPECT_FLOAT_EQ(p->transform().position().z, 1);
    EXPECT_TRUE(impact->activeSelf());
    // Reaching the distance is not a collision: no event is raised and the impact part stays on,
    // until something real is hit below.
    EXPECT_EQ(raised, 0);
    // An enemy steps in front of it, 0.2 away.
    auto enemy = Enemy("Thug", 1.2f);
    // The gap of 0.2 is smaller than the tolerance of 0.3 alone, so the resting projectile can hit
    // without taking another step.
    world().Frame();
    world().Frame();
    EXPECT_TRUE(p->collided());
    EXPECT_TRUE(enemy->dead());
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(impact->activeSelf());
}

TEST_F(ProjectileTest, ThePathKeepsTheRestartDirectionWhileTheRayTurnsWithTheObject) {
    auto p = Projectile({0, 0, 0}, 8, 1000);
    world().Frame();
    world().Frame();
    // The object is turned only after the flight has begun. The next frame must still add 0.25
    // along z and nothing along x, since the direction of travel was fixed at the restart.
    p->transform().setRotation(Quaternion::Euler({0, 90, 0}));
    const Vector3 before = p->transform().position();
    world().Frame();
    EXPECT_NEAR(p->transform().position().x, before.x, 1e-5f);
    EXPECT_NEAR(p->transform().position().z - before.z, 0.25f, 1e-5f);
    // Something along the new forward axis (+x), within reach, is hit.
    auto side = GameObject::Create("Side");
    // The box is 0.2 thick and centred 0.5 along +x, so its near face is 0.4 away, inside the
    // reach of 0.55. It lies off the path along z, so only a ray that follows the object's present
    // rotation can find it.
    side->transform().setPosition(p->transform().position() + Vector3(0.5f, 0, 0));
    side->AddComponent<BoxCollider>()->setSize({0.2f, 2, 2});
    Physics::SyncTransforms();
    world().Frame();
    EXPECT_TRUE(p->collided());
}

struct HitCase {
    const char* name;
    // The first flag is the tag and the second the component. PropTaggedEnemy has the tag without
    // a DamageManager, so the hit must also work when there is nothing to kill.
    bool enemy, manager, effects, worldSpace;
    // Only a value above -0.9 recolours the effects. The Wall case sits exactly on -0.9 and must
    // keep its colour, so the bound is strict.
    float hue;
};

class ProjectileHit : public ProjectileTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(ProjectileHit, RaisesTheEventKillsAndPlacesTheHitEffects) {
    const HitCase& c = GetParam();
    auto target = Wall("Target", 2, c.enemy ? "Enemy" : "Untagged");
    Ref<DamageManager> manager;
    if (c.manager) manager = target->AddComponent<DamageManager>();
    auto impact = GameObject::Create("Head");
    auto p = Projectile({0, 0, 0}, 8);
    p->DeactivatedObjectsOnCollision = {impact};
    p->CollisionOffset = 0.5f;
    p->HUE = c.hue;
    p->DestroyTimeDelay = 1;
    p->CollisionEffectInWorldSpace = c.worldSpace;
    if (c.effects)
        p->EffectsOnCollision = {CodeTemplate::Make("Burst", [](GameObject& g) {
            // Pure red has hue 0, and the recoloured cases ask for 0.5 and -0.25, so an effect
            // that was left alone cannot pass for a recoloured one.
            g.AddComponent<ParticleSystem>()->startColor = Color(1, 0, 0, 1);
        })};
    std::vector<float> hits;
    p->CollisionEnter.AddListener([&](EffectProjectile& sender, const CollisionInfo& info) {
        EXPECT_EQ(&sender, p.get());
        hits.push_back(info.Hit.distance);
    });
    for (int i = 0; i < 20 && !p->collided(); ++i) world().Frame();
    ASSERT_TRUE(p->collided());
    EXPECT_FLOAT_EQ(p->transform().position().z, 2);
    ASSERT_EQ(hits.size(), 1u);
    // The bolt moves in steps of 0.25 and hits once the face at 2 is closer than 0.55. At z 1.25
    // the gap is 0.75 and it flies on; at 1.5 the gap is 0.5, and that is the distance reported.
    EXPECT_LT(hits[0], 0.55f);
    EXPECT_FALSE(impact->activeSelf());
    // The log line depends on the tag and not on the component, so PropTaggedEnemy logs it too.
    // The object itself is named "Target", which keeps its name from matching.
    EXPECT_EQ(LogHas("Enemy"), c.enemy);
    if (manager) {
        EXPECT_EQ(manager->dead(), c.enemy);
    }

    ASSERT_EQ(p->CollidedInstances.size(), c.effects ? 1u : 0u);
    if (c.effects) {
        auto burst = p->CollidedInstances[0];
        // Half a unit out of the surface (the normal is -z), facing out.
        EXPECT_NEAR(burst->transform().position().z, 1.5f, 1e-4f);
        EXPECT_NEAR(burst->transform().forward().z, -1, 1e-4f);
        EXPECT_EQ(burst->transform().parent() == &p->transform(), !c.worldSpace);
        const Color colour = burst->GetComponent<ParticleSystem>()->startColor;
        if (c.hue > -0.9f) {
            // Hues wrap round the colour circle: -0.25 minus its floor of -1 gives 0.75.
            EXPECT_NEAR(Effects::HueOf(colour), c.hue - std::floor(c.hue), 1e-3f);
        } else {
            EXPECT_EQ(colour, Color(1, 0, 0, 1));
        }
        // This runs past the DestroyTimeDelay of one second, after which the placed effect has to
        // be gone.
        world().RunSeconds(1.2);
        EXPECT_FALSE(burst.alive());
    }
    // Stopped at the hit: no more motion and no second hit.
    world().RunFrames(5);
    EXPECT_EQ(hits.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProjectileHit,
    ::testing::Values(HitCase{"EnemyWithEffects", true, true, true, true, 0.5f},
                      HitCase{"EnemyWithoutEffects", true, true, false, true, -1},
                      HitCase{"HueBelowZeroGoesRound", false, false, true, true, -0.25f},
                      HitCase{"PropTaggedEnemy", true, false, true, false, -1},
                      HitCase{"Wall", false, false, true, false, -0.9f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectileTest, ATargetAlreadyDeadIsNotKilledAgain) {
    auto enemy = Enemy("Thug", 1);
    auto a = Projectile({0, 0, 0}, 8);
    // The second bolt is 0.1 to the side and the enemy's box is 4 wide, so both reach it. Both
    // must count as collided, while the death is counted once.
    auto b = Projectile({0.1f, 0, 0}, 8);
    for (int i = 0; i < 10 && !(a->collided() && b->collided()); ++i) world().Frame();
    ASSERT_TRUE(a->collided());
    ASSERT_TRUE(b->collided());
    EXPECT_EQ(enemy->deaths(), 1);
}

TEST_F(ProjectileTest, SwitchingTheObjectOffAndOnStartsTheFlightOver) {
    Wall("Wall", 1);
    auto impact = GameObject::Create("Head");
    auto p = Projectile({0, 0, 0}, 8);
    p->DeactivatedObjectsOnCollision = {impact};
    for (int i = 0; i < 10 && !p->collided(); ++i) world().Frame();
    ASSERT_TRUE(p->collided());
    ASSERT_FALSE(impact->activeSelf());
    // Switching off already puts the object back at its start and turns the impact part on again;
    // the collided state is checked only after switching on. No frame runs between these checks,
    // so the reset cannot be left to the next update.
    p->gameObject().SetActive(false);
    EXPECT_EQ(p->transform().position(), Vector3(0, 0, 0));
    EXPECT_TRUE(impact->activeSelf());
    p->gameObject().SetActive(true);
    EXPECT_FALSE(p->collided());
    world().Frame();  // the restart's frame does not move
    EXPECT_EQ(p->transform().position(), Vector3(0, 0, 0));
    // The wall is still there, so a second hit proves that the whole flight state was reset and
    // not just the position.
    for (int i = 0; i < 10 && !p->collided(); ++i) world().Frame();
    EXPECT_TRUE(p->collided());
}

// ---- the attack effects' scripts ----------------------------------------------------------

constexpr const char* kBools[] = {"Attack",     "PunchAttack", "IceAttack",
                                  "PinkAttack", "RedAttack",   "RedParticles"};

// Sets up a selected character with an animator and sets every bool to true, so a test can read
// off exactly which ones an attack effect has cleared. The bools are set after the first frame, so
// they do not depend on what starting up does to them.
class AttackEnd : public vyktest::KitsTest {
  protected:
    void SetUp() override {
        KitsTest::SetUp();
        auto root = GameObject::Create("Characters");
        auto hero = Child(root, "Hero");
        anim = hero->AddComponent<Animator>();
        hero->AddComponent<ParticleEffect>();
        root->AddComponent<Characters>();
        world().Frame();
        for (const char* b : kBools) anim->SetBool(b, true);
    }
    // The names come out in the order of kBools, and the tests compare whole lists, so expected
    // lists must keep that order.
    std::vector<std::string> Cleared() const {
        std::vector<std::string> out;
        for (const char* b : kBools)
            if (!anim->GetBool(b)) out.push_back(b);
        return out;
    }
    Ref<Animator> anim;
};

TEST_F(AttackEnd, AFlyingEffectClearsTheFiveBoolsOnEveryFreeFrameAndNotTheRedRay) {
    auto fx = GameObject::Create("Wave");
    auto motion = fx->AddComponent<AttackEffectMotion>();
    motion->speed = 5;
    motion->maxDistance = 100;
    world().Frame();
    ASSERT_TRUE(motion->isFlying());
    EXPECT_EQ(Cleared(), (std::vector<std::string>{"Attack", "PunchAttack", "IceAttack",
                                                   "PinkAttack", "RedParticles"}));
    // Not after a hit: the bools stay as the animation sets them.
    Wall("Wall", {0, 0, motion->transform().position().z + 0.05f}, {4, 4, 0.02f});
    Physics::SyncTransforms();
    world().Frame();
    ASSERT_TRUE(motion->collided());
    // The bool was cleared during the flight, so it is set again after the hit; if it survives
    // another frame, the effect has stopped clearing.
    anim->SetBool("Attack", true);
    world().Frame();
    EXPECT_TRUE(anim->GetBool("Attack"));
}

TEST_F(AttackEnd, APushingEffectClearsThemForABodyInsideItsSphere) {
    auto fx = GameObject::Create("Push");
    fx->AddComponent<AttackEffectForce>()->radius = 3;
    world().Frame();
    // With no body in range the effect leaves all the bools alone. Only the crate, one unit away
    // and so inside the radius of 3, sets the clearing off.
    EXPECT_TRUE(Cleared().empty());
    auto crate = Wall("Crate", {0, 0, 1}, {0.5f, 0.5f, 0.5f});
    crate->AddComponent<Rigidbody>();
    Physics::SyncTransforms();
    world().Frame();
    EXPECT_EQ(Cleared(), (std::vector<std::string>{"Attack", "PunchAttack", "IceAttack",
                                                   "PinkAttack", "RedParticles"}));
}

TEST_F(AttackEnd, ABeamClearsOnlyThePinkAttack) {
    GameObject::Create("Beam")->AddComponent<AttackEffectRay>();
    world().Frame();
    EXPECT_EQ(Cleared(), std::vector<std::string>{"PinkAttack"});
}

TEST_F(AttackEnd, NothingHappensWithoutASelectedCharacterAnimator) {
    // The hero and its animator still exist, but with the list empty no character can be selected,
    // so the beam must get through its frame without clearing even PinkAttack.
    Characters::_instance.get()->Characterlist.clear();
    GameObject::Create("Beam")->AddComponent<AttackEffectRay>();
    world().Frame();
    EXPECT_TRUE(Cleared().empty());
}

}  // namespace
