// The streets on foot: a kerb met at a slant is stepped onto, a unit sent after the player hunts
// it through the streets without having seen it, and a car that runs a gangster down kills it.
#include <gtest/gtest.h>

#include <string>

#include "host/character.h"
#include "host/navigation.h"
#include "host/physics.h"
#include "host/shooter.h"
#include "host/weapons.h"
#include "kits_fixture.h"
#include "runtime/input.h"
#include "world/KillEnemy.h"

using namespace host;

namespace {

class Streets : public vyktest::KitsTest {
  protected:
    void SetUp() override {
        NavMesh::SetCacheDirectory("");
        KitsTest::SetUp();
        Wall("Ground", {0, -0.5f, 0}, {80, 1, 80});
    }
    Ref<GameObject> Walker(Vector3 feet, float yaw) {
        auto go = GameObject::Create("Player");
        go->setTag("Player");
        go->transform().setPosition(feet);
        go->transform().setRotation(Quaternion::Euler(0, yaw, 0));
        controller = go->AddComponent<CharacterController>();
        world().RunFrames(5);
        return go;
    }
    Ref<CharacterController> controller;
};

struct Kerb {
    const char* name;
    float yaw;  // the walker's heading, from +z; the kerb runs along z
};
class Kerbs : public Streets, public ::testing::WithParamInterface<Kerb> {};

// A pavement 0.2 high beside the walker, its kerb along z half a unit to the right: walked at
// square or at a slant, the walker steps up onto it rather than sliding along the kerb.
TEST_P(Kerbs, AreSteppedOntoAtASlant) {
    Wall("Pavement", {10.5f, 0.1f, 0}, {20, 0.2f, 60});
    auto walker = Walker({0, 0, 0}, GetParam().yaw);
    runtime::InputState::Of(world()).SetHeld("Forward", true);
    world().RunSeconds(3);
    const Vector3 feet = walker->transform().position();
    EXPECT_GT(feet.x, 1.0f) << "slid along the kerb";
    EXPECT_NEAR(feet.y, 0.2f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Angles, Kerbs,
                         ::testing::Values(Kerb{"square", 90}, Kerb{"slant_60", 60},
                                           Kerb{"slant_30", 30}, Kerb{"slant_15", 15}),
                         [](const auto& info) { return std::string(info.param.name); });

// Out of sight round a building, an alerted unit comes for the target along the streets; one
// that is not waits where it stands.
TEST_F(Streets, AnAlertedUnitHuntsATargetItHasNotSeen) {
    Wall("Building", {0, 3, 0}, {20, 6, 20});
    auto target = Character("Player", {0, 0, 18});
    for (bool alerted : {false, true}) {
        auto unit = Character(alerted ? "Police" : "Gangster", {alerted ? -2.0f : 2.0f, 0, -18});
        auto ai = unit->AddComponent<AIShooterController>();
        ai->target = target;
        ai->alerted = alerted;
        ai->moveSpeed = 4;
        ai->fightDistance = 5;
        world().RunFrames(1);
        EXPECT_FALSE(ai->seesTarget());
        world().RunSeconds(15);
        const float d =
            Vector3::Distance(unit->transform().position(), target->transform().position());
        if (alerted) {
            EXPECT_TRUE(ai->isChasing());
            EXPECT_LT(d, ai->fightDistance + 0.5f);
        } else {
            EXPECT_FALSE(ai->isChasing());
            EXPECT_GT(d, 35.0f);
        }
    }
}

// The city's cars carry the volume that caps a gangster's health (at 0: no scene value): driven
// into one, the car kills it; a bystander on another layer is only pushed.
TEST_F(Streets, ACarDrivenIntoAGangsterKillsIt) {
    auto gangster = Character("Gangster", {-2, 0, 10});
    gangster->setLayer(9);
    auto ai = gangster->AddComponent<AIShooterController>();
    auto bystander = Character("Bystander", {2, 0, 10});
    auto car = GameObject::Create("Car");
    car->transform().setPosition({0, 0.5f, 0});
    car->AddComponent<BoxCollider>()->setSize({6, 0.9f, 4.3f});
    auto body = car->AddComponent<Rigidbody>();
    body->mass = 1200;
    car->AddComponent<vyk::KillEnemy>();
    world().RunFrames(2);
    body->velocity = {0, 0, 10};
    world().RunSeconds(1.5);
    EXPECT_EQ(ai->maxHealth, 0);
    EXPECT_TRUE(gangster->GetComponent<HealthController>()->isDead());
    EXPECT_FALSE(bystander->GetComponent<HealthController>()->isDead());
}

}  // namespace
