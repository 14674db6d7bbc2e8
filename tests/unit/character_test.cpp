// The player on foot (walking, running, jumping, crouching, walls and steps), the camera that
// follows it, the ragdoll's limb bodies and the AI that hunts round a building.
#include "host/character.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/navigation.h"
#include "host/physics.h"
#include "host/shooter.h"
#include "host/weapons.h"
#include "kits_fixture.h"
#include "runtime/input.h"

using namespace host;

namespace {

class OnFoot : public vyktest::KitsTest {
  protected:
    void SetUp() override {
        NavMesh::SetCacheDirectory("");
        KitsTest::SetUp();
        Wall("Ground", {0, -0.5f, 0}, {80, 1, 80});
    }
    runtime::InputState& Input() { return runtime::InputState::Of(world()); }

    // The player standing at `feet`, and a camera following it looking along +z.
    void Player(Vector3 feet = {}) {
        player = GameObject::Create("Player");
        player->setTag("Player");
        player->transform().setPosition(feet);
        controller = player->AddComponent<CharacterController>();
        auto cam = GameObject::Create("Camera");
        camera = cam->AddComponent<ThirdPersonCamera>();
        camera->target = player;
        world().RunFrames(5);  // settles on the ground
    }
    Vector3 Feet() const { return player->transform().position(); }

    Ref<GameObject> player;
    Ref<CharacterController> controller;
    Ref<ThirdPersonCamera> camera;
};

// ---- walking ---------------------------------------------------------------------------------

struct Walk {
    const char* name;
    const char* control;
    float yaw;
    Vector3 way;
    bool run;
};
class Walking : public OnFoot, public ::testing::WithParamInterface<Walk> {};

// The controls move the player relative to the camera's heading, at the walking or running
// speed.
TEST_P(Walking, MovesTheWayTheCameraFaces) {
    Player();
    camera->yaw = GetParam().yaw;
    const Vector3 start = Feet();
    Input().SetHeld(GetParam().control, true);
    if (GetParam().run) Input().SetHeld("Run", true);
    world().RunSeconds(1);
    const Vector3 moved = Feet() - start;
    const float along = Vector3::Dot(moved, GetParam().way);
    const float speed = GetParam().run ? controller->runSpeed : controller->walkSpeed;
    EXPECT_GT(along, speed * 0.8f);
    EXPECT_LT(along, speed * 1.05f);
    EXPECT_LT((moved - GetParam().way * along).magnitude(), 0.1f) << "drifted sideways";
    EXPECT_TRUE(controller->isGrounded());
    EXPECT_NEAR(Feet().y, 0, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, Walking,
    ::testing::Values(Walk{"forward", "Forward", 0, {0, 0, 1}, false},
                      Walk{"forward_camera_turned", "Forward", 90, {1, 0, 0}, false},
                      Walk{"backward", "Backward", 0, {0, 0, -1}, false},
                      Walk{"left", "Left", 0, {-1, 0, 0}, false},
                      Walk{"right_camera_behind", "Right", 180, {-1, 0, 0}, false},
                      Walk{"running", "Forward", 0, {0, 0, 1}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnFoot, JumpsAndLandsAgain) {
    Player();
    Input().Tap("Jump");
    float top = 0;
    bool left = false;
    for (int i = 0; i < 100; ++i) {
        world().RunFrames(1);
        top = std::max(top, Feet().y);
        if (!controller->isGrounded()) left = true;
    }
    EXPECT_TRUE(left);
    // v^2 / 2g with 5 units per second: about 1.27.
    EXPECT_GT(top, 1.0f);
    EXPECT_LT(top, 1.5f);
    EXPECT_TRUE(controller->isGrounded());
    EXPECT_NEAR(Feet().y, 0, 0.05f);
}

struct Obstacle {
    const char* name;
    float height;  // of a long box across the way, 2 units ahead
    bool passes;
};
class Obstacles : public OnFoot, public ::testing::WithParamInterface<Obstacle> {};

// A step up to the step height is climbed; anything higher (a wall) stops the player in front
// of it.
TEST_P(Obstacles, StepsAreClimbedWallsStop) {
    Player();
    const float h = GetParam().height;
    Wall("Obstacle", {0, h * 0.5f, 12}, {10, h, 20});
    Input().SetHeld("Forward", true);
    world().RunSeconds(3);
    if (GetParam().passes) {
        EXPECT_GT(Feet().z, 2.5f);
        EXPECT_NEAR(Feet().y, h, 0.1f);
    } else {
        // Stopped by the face at z = 2, its capsule's radius away.
        EXPECT_LT(Feet().z, 2 - controller->radius + 0.05f);
        EXPECT_GT(Feet().z, 1.0f);
        EXPECT_LT(Feet().y, 0.1f);
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, Obstacles,
                         ::testing::Values(Obstacle{"kerb", 0.25f, true},
                                           Obstacle{"wall", 3.0f, false},
                                           Obstacle{"too_high_a_step", 0.8f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A camera that comes after the player is found within a second, and the controls follow it.
TEST_F(OnFoot, FindsACameraThatComesLater) {
    player = GameObject::Create("Player");
    player->setTag("Player");
    controller = player->AddComponent<CharacterController>();
    world().RunFrames(5);
    auto cam = GameObject::Create("Camera");
    camera = cam->AddComponent<ThirdPersonCamera>();
    camera->target = player;
    camera->yaw = 90;
    world().RunSeconds(1);
    const Vector3 start = Feet();
    Input().SetHeld("Forward", true);
    world().RunSeconds(1);
    const Vector3 moved = Feet() - start;
    EXPECT_GT(moved.x, controller->walkSpeed * 0.8f);
    EXPECT_NEAR(moved.z, 0, 0.1f);
}

struct Slope {
    const char* name;
    float degrees;  // of a ramp that starts 1 unit ahead
    bool climbs;
};
class Slopes : public OnFoot, public ::testing::WithParamInterface<Slope> {};

// A ramp up to the slope limit is walked up; a steeper one is not.
TEST_P(Slopes, UpToTheLimit) {
    Player();
    const float a = GetParam().degrees * Mathf::Deg2Rad;
    // A thin plate 20 long, tilted about x, its lower edge at z = 1 on the ground.
    auto ramp = Wall("Ramp", {0, std::sin(a) * 10, 1 + std::cos(a) * 10}, {6, 0.1f, 20});
    ramp->transform().setRotation(Quaternion::Euler(-GetParam().degrees, 0, 0));
    Input().SetHeld("Forward", true);
    world().RunSeconds(2);
    if (GetParam().climbs) {
        EXPECT_GT(Feet().y, 1.5f * std::sin(a) * 2);
        EXPECT_GT(Feet().z, 4.0f);
    } else {
        EXPECT_LT(Feet().y, 0.6f);
        EXPECT_LT(Feet().z, 2.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Ramps, Slopes,
                         ::testing::Values(Slope{"gentle", 15, true}, Slope{"steep", 35, true},
                                           Slope{"too_steep", 65, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A car (a body) in the way stops the player as a building does.
TEST_F(OnFoot, CannotWalkThroughACar) {
    Player();
    auto car = Wall("Car", {0, 0.8f, 3}, {4, 1.6f, 2});
    auto body = car->AddComponent<Rigidbody>();
    body->mass = 1200;
    Input().SetHeld("Forward", true);
    world().RunSeconds(2);
    EXPECT_LT(Feet().z, car->transform().position().z - 1 - controller->radius + 0.1f);
}

TEST_F(OnFoot, CrouchesSlowerAndStandsOnlyWithRoomAbove) {
    Player();
    Input().Tap("Crouch");
    world().RunFrames(1);
    EXPECT_TRUE(controller->isCrouching());
    const Vector3 start = Feet();
    Input().SetHeld("Forward", true);
    world().RunSeconds(1);
    EXPECT_LT(Feet().z - start.z, controller->crouchSpeed * 1.05f);
    EXPECT_GT(Feet().z - start.z, controller->crouchSpeed * 0.7f);
    // Under a low roof it stays down.
    Input().SetHeld("Forward", false);
    Wall("Roof", {0, 1.4f, Feet().z}, {4, 0.2f, 4});
    world().RunFrames(2);
    Input().Tap("Crouch");
    world().RunFrames(2);
    EXPECT_TRUE(controller->isCrouching());
    // In the open it stands up.
    player->transform().setPosition({10, 0, 0});
    world().RunFrames(2);
    Input().Tap("Crouch");
    world().RunFrames(2);
    EXPECT_FALSE(controller->isCrouching());
}

// ---- the camera ------------------------------------------------------------------------------

TEST_F(OnFoot, CameraFollowsFromBehindAndComesCloserWhileAiming) {
    Player();
    auto shooter = player->AddComponent<ShooterManager>();
    world().RunFrames(1);
    EXPECT_NEAR(camera->currentDistance(), camera->distance, 1e-3f);
    EXPECT_LT(camera->position().z, Feet().z - 3);
    // The shooter aims where the camera looks.
    EXPECT_NEAR(Vector3::Dot(shooter->aimDirection(), camera->forward()), 1, 1e-4f);
    Input().SetHeld("Aim", true);
    world().RunSeconds(1);
    EXPECT_NEAR(camera->currentDistance(), camera->aimingDistance, 1e-3f);
}

// Without a target of its own the camera follows whichever object tagged "Player" is on, so a
// character switched off for another (the selected one, the shop) is not followed any more.
TEST_F(OnFoot, CameraWithoutATargetFollowsThePlayerThatIsOn) {
    auto first = GameObject::Create("First");
    first->setTag("Player");
    auto second = GameObject::Create("Second");
    second->setTag("Player");
    second->transform().setPosition({20, 0, 0});
    second->SetActive(false);
    camera = GameObject::Create("Camera")->AddComponent<ThirdPersonCamera>();
    world().RunFrames(1);
    EXPECT_NEAR(camera->pivot().x, 0, 1e-3f);
    first->SetActive(false);
    second->SetActive(true);
    world().RunFrames(1);
    EXPECT_NEAR(camera->pivot().x, 20, 1e-3f);
    // One given by the scene stays, on or off.
    camera->target = first;
    world().RunFrames(1);
    EXPECT_NEAR(camera->pivot().x, 0, 1e-3f);
}

TEST_F(OnFoot, CameraTurnsWithThePointerDrag) {
    Player();
    Input().SetPointer(true, {100, 100});
    world().RunFrames(1);
    Input().SetPointer(true, {140, 100});
    world().RunFrames(1);
    Input().SetPointer(false);
    world().RunFrames(1);
    EXPECT_NEAR(camera->yaw, 40 * camera->sensitivity, 1e-3f);
}

struct Behind {
    const char* name;
    float wallZ;  // a wall behind the player, this far back
};
class CameraWalls : public OnFoot, public ::testing::WithParamInterface<Behind> {};

// Whatever the wall's distance, the camera stays on the player's side of it with room for its
// sphere.
TEST_P(CameraWalls, NeverSinksIntoAWall) {
    Player();
    const float z = -GetParam().wallZ;
    Wall("Wall", {0, 3, z - 0.5f}, {20, 6, 1});
    world().RunFrames(2);
    EXPECT_GT(camera->position().z, z + camera->collisionRadius - 0.06f);
    EXPECT_LE(camera->currentDistance(), camera->distance);
    for (const auto& c : Physics::OverlapSphere(camera->position(), camera->collisionRadius * 0.9f,
                                                LayerMask::Everything(), false))
        EXPECT_NE(c->gameObject().name(), "Wall") << "the camera is in the wall";
}

INSTANTIATE_TEST_SUITE_P(Distances, CameraWalls,
                         ::testing::Values(Behind{"close", 0.8f}, Behind{"mid", 2.0f},
                                           Behind{"just_inside", 3.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnFoot, CameraLooksAtAPoint) {
    Player();
    camera->LookAt(Feet() + Vector3(10, 1.6f, 0));
    EXPECT_NEAR(camera->yaw, 90, 1e-3f);
    EXPECT_NEAR(camera->pitch, 0, 1e-3f);
    EXPECT_NEAR(camera->flatForward().x, 1, 1e-4f);
}

// ---- the ragdoll's bodies ------------------------------------------------------------------

TEST_F(OnFoot, RagdollLimbsFallAsBodiesAndGoBackWhenItGetsUp) {
    auto go = Character("Dummy", {0, 0, 0});
    auto hips = vyktest::Child(go, "Hips");
    hips->transform().setLocalPosition({0, 0.9f, 0});
    auto chest = vyktest::Child(hips, "Chest");
    chest->transform().setLocalPosition({0, 0.5f, 0});
    auto head = vyktest::Child(chest, "Head");
    head->transform().setLocalPosition({0, 0.5f, 0});
    auto ragdoll = go->AddComponent<Ragdoll>();
    ragdoll->timeToStayRagdolled = 1;
    ragdoll->getUpState = "";
    auto limbs = go->AddComponent<RagdollLimbs>();
    world().RunFrames(1);
    EXPECT_FALSE(limbs->simulated());

    DamageRecord hit;
    hit.activeRagdoll = true;
    hit.hitPosition = {0, 1.9f, -0.3f};
    ragdoll->ActivateRagdoll(hit);
    EXPECT_TRUE(limbs->simulated());
    ASSERT_EQ(limbs->bodies().size(), 3u);
    EXPECT_FALSE(go->GetComponent<CapsuleCollider>()->enabled());
    EXPECT_EQ(chest->GetComponents<ConeTwistJoint>().size(), 1u);
    world().RunSeconds(0.8);
    EXPECT_LT(head->transform().position().y, 1.7f) << "the head did not fall";

    world().RunSeconds(3);  // a living character gets up
    EXPECT_FALSE(ragdoll->isActive());
    EXPECT_FALSE(limbs->simulated());
    EXPECT_TRUE(go->GetComponent<CapsuleCollider>()->enabled());
    EXPECT_EQ(head->transform().parent(), &chest->transform());
    EXPECT_NEAR((head->transform().position() - Vector3(0, 1.9f, 0)).magnitude(), 0, 1e-3f);
    world().RunFrames(2);
    EXPECT_FALSE(chest->GetComponent<Rigidbody>());
    EXPECT_TRUE(chest->GetComponents<Joint>().empty());
}

// A character destroyed while down takes its fallen limbs with it.
TEST_F(OnFoot, DestroyingARagdolledCharacterTakesItsLimbs) {
    auto go = Character("Dummy", {0, 0, 0});
    auto hips = vyktest::Child(go, "Hips");
    hips->transform().setLocalPosition({0, 0.9f, 0});
    auto chest = vyktest::Child(hips, "Chest");
    chest->transform().setLocalPosition({0, 0.5f, 0});
    go->AddComponent<Ragdoll>();
    auto limbs = go->AddComponent<RagdollLimbs>();
    limbs->limbs = {"Hips", "Hips/Chest"};
    world().RunFrames(1);
    go->GetComponent<HealthController>()->setCurrentHealth(0);
    DamageRecord hit;
    hit.activeRagdoll = true;
    go->GetComponent<Ragdoll>()->ActivateRagdoll(hit);
    ASSERT_TRUE(limbs->simulated());
    world().RunSeconds(1);
    EXPECT_EQ(hips->transform().parent(), nullptr);
    GameObject::Destroy(go);
    world().RunFrames(2);
    EXPECT_FALSE(hips.alive());
    EXPECT_FALSE(chest.alive());
}

// ---- the AI --------------------------------------------------------------------------------

// An enemy that saw the player hunts it round a building along the navigation mesh, never
// through it, and stops at its fighting distance.
TEST_F(OnFoot, AIChasesRoundABuilding) {
    Wall("Building", {0, 3, 0}, {10, 6, 10});
    auto target = Character("Player", {-15, 0, 12});
    auto enemy = Character("Enemy", {-15, 0, 0});
    auto ai = enemy->AddComponent<AIShooterController>();
    ai->target = target;
    ai->moveSpeed = 4;
    ai->fightDistance = 3;
    world().RunFrames(1);
    EXPECT_TRUE(ai->seesTarget());
    target->transform().setPosition({15, 0, 0});
    bool entered = false;
    for (int i = 0; i < 50 * 15; ++i) {
        world().RunFrames(1);
        const Vector3 p = enemy->transform().position();
        if (std::fabs(p.x) < 4.8f && std::fabs(p.z) < 4.8f) entered = true;
    }
    EXPECT_FALSE(entered) << "walked through the building";
    EXPECT_TRUE(ai->isChasing());
    EXPECT_TRUE(ai->seesTarget());
    const float d = (enemy->transform().position() - target->transform().position()).magnitude();
    EXPECT_LT(d, ai->fightDistance + 0.3f);
    EXPECT_GT(d, ai->fightDistance - 0.3f);
}

TEST_F(OnFoot, AIWalksItsPatrolUntilItSeesTheTarget) {
    Wall("Building", {0, 3, 0}, {10, 6, 10});
    auto a = GameObject::Create("A");
    a->transform().setPosition({-10, 0, -10});
    auto b = GameObject::Create("B");
    b->transform().setPosition({-10, 0, 10});
    auto enemy = Character("Enemy", {-10, 0, 0});
    auto ai = enemy->AddComponent<AIShooterController>();
    ai->patrolPoints = {a, b};
    ai->moveSpeed = 5;
    auto target = Character("Player", {20, 0, 0});
    ai->target = target;
    world().RunSeconds(2.5);  // 10 units to A
    EXPECT_LT((enemy->transform().position() - a->transform().position()).magnitude(), 1.0f);
    world().RunSeconds(4);  // then 20 to B
    EXPECT_LT((enemy->transform().position() - b->transform().position()).magnitude(), 1.0f);
    EXPECT_FALSE(ai->isChasing());
}

// Too close, it backs away to half its fighting distance, and not through a wall behind it.
TEST_F(OnFoot, AIKeepsItsFightingDistance) {
    auto target = Character("Player", {0, 0, 0});
    auto enemy = Character("Enemy", {0, 0, 1});
    Wall("Behind", {0, 3, 4.5f}, {20, 6, 1});
    auto ai = enemy->AddComponent<AIShooterController>();
    ai->target = target;
    ai->fightDistance = 6;
    ai->moveSpeed = 4;
    world().RunSeconds(2);
    const float z = enemy->transform().position().z;
    EXPECT_GT(z, 2.5f);
    EXPECT_LT(z, 4.0f - 0.3f) << "backed into the wall";
    EXPECT_TRUE(ai->seesTarget());
}

// When hit, it goes where the player cannot see it, then fights on.
TEST_F(OnFoot, AITakesCoverWhenHit) {
    Wall("Block", {0, 3, 4}, {4, 6, 2});
    auto target = Character("Player", {0, 0, -10});
    auto enemy = Character("Enemy", {0, 0, 1});
    auto ai = enemy->AddComponent<AIShooterController>();
    ai->target = target;
    ai->fightDistance = 20;
    ai->coverTime = 3;
    ai->moveSpeed = 4;
    world().RunFrames(1);
    ASSERT_TRUE(ai->seesTarget());
    enemy->GetComponent<HealthController>()->Damage(10);
    world().RunSeconds(2.5);
    EXPECT_TRUE(ai->isInCover());
    EXPECT_FALSE(ai->CanSeeTarget());
    world().RunSeconds(1);
    EXPECT_FALSE(ai->isInCover());
}

}  // namespace
