// A unit sent after the player with a street lamp on the straight line between them: it comes
// round the lamp and stops with the player in sight, nearer than its fighting distance where
// the lamp would take its shots from there, and its shots hit.
#include <gtest/gtest.h>

#include <string>

#include "host/navigation.h"
#include "host/physics.h"
#include "host/shooter.h"
#include "host/weapons.h"
#include "kits_fixture.h"

using namespace host;

namespace {

class PoliceChase : public vyktest::KitsTest {
  protected:
    void SetUp() override {
        NavMesh::SetCacheDirectory("");
        KitsTest::SetUp();
        Wall("Ground", {0, -0.5f, 0}, {80, 1, 80});
    }
    // The city's lamp post: a thin box 6 high standing on the ground.
    void Lamp(float x, float z) { Wall("Lamp", {x, 3, z}, {0.3f, 6, 0.3f}); }
    Ref<GameObject> Officer(Vector3 feet) {
        auto go = Character("Police", feet);
        go->SetActive(false);
        auto gun = go->AddComponent<WeaponController>();
        WeaponData pistol;
        pistol.name = "Pistol";
        pistol.damage = 6;
        pistol.rateOfFire = 1;
        pistol.range = 35;
        pistol.spread = 2;
        pistol.ammo.infinite = true;
        gun->weapons = {pistol};
        gun->seed = 5;
        auto ai = go->AddComponent<AIShooterController>();
        ai->alerted = true;
        ai->moveSpeed = 4;
        ai->fightDistance = 14;
        ai->inaccuracy = 3;
        ai->seed = 5;
        go->SetActive(true);
        return go;
    }
};

struct LampPlace {
    const char* name;
    float z;  // on the line from the officer (z -20) to the player (z 20)
};
class LampsInTheWay : public PoliceChase, public ::testing::WithParamInterface<LampPlace> {};

TEST_P(LampsInTheWay, TheOfficerComesRoundTheLampAndShoots) {
    Lamp(0, GetParam().z);
    auto player = Character("Player", {0, 0, 20});
    player->setTag("Player");
    auto officer = Officer({0, 0, -20});
    auto ai = officer->GetComponent<AIShooterController>();
    world().RunSeconds(20);
    const Vector3 at = officer->transform().position();
    const float d = Vector3::Distance(at, player->transform().position());
    EXPECT_LT(d, ai->fightDistance + 0.5f) << "stopped at " << at.x << ", " << at.z;
    EXPECT_TRUE(ai->seesTarget());
    // Out in the open about two shots in five hit; a lamp that hid half of the player would
    // take most of them.
    const float lost = 100 - player->GetComponent<HealthController>()->currentHealth();
    const int hits = int(lost / 6);
    EXPECT_GT(ai->shots(), 5);
    EXPECT_GE(hits * 3, ai->shots())
        << "hit " << hits << " times in " << ai->shots() << " shots from " << at.x << ", " << at.z;
}

INSTANTIATE_TEST_SUITE_P(Places, LampsInTheWay,
                         ::testing::Values(LampPlace{"halfway", 0},
                                           LampPlace{"at_the_fighting_distance", 6},
                                           LampPlace{"just_short_of_it", 4},
                                           LampPlace{"near_the_player", 17}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
