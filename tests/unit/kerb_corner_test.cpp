// A pavement's corner on foot: two kerbed slabs meeting square, a lamp post just inside the
// corner. Walked into from the road (pressed against a kerb, after sliding along one, or at the
// corner itself), the walker steps up onto the pavement or goes round, never sticks.
#include <gtest/gtest.h>

#include <string>

#include "host/character.h"
#include "host/navigation.h"
#include "host/physics.h"
#include "kits_fixture.h"
#include "runtime/input.h"

using namespace host;

namespace {

class KerbCorner : public vyktest::KitsTest {
  protected:
    void SetUp() override {
        NavMesh::SetCacheDirectory("");
        KitsTest::SetUp();
        Wall("Road", {0, -0.5f, 0}, {80, 1, 80});
        // The pavement covers x > 0, z > 0: a slab along each kerb, overlapping at the corner.
        Wall("Pavement Along X", {10, 0.1f, 5}, {20, 0.2f, 10});
        Wall("Pavement Along Z", {5, 0.1f, 10}, {10, 0.2f, 20});
        Wall("Lamp Post", {1.2f, 3.2f, 1.2f}, {0.3f, 6, 0.3f});
    }
    Ref<GameObject> Walker(Vector3 feet, float yaw) {
        auto go = GameObject::Create("Player");
        go->setTag("Player");
        go->transform().setPosition(feet);
        go->transform().setRotation(Quaternion::Euler(0, yaw, 0));
        go->AddComponent<CharacterController>();
        world().RunFrames(5);
        return go;
    }
};

struct Approach {
    const char* name;
    Vector3 feet;
    float yaw;   // the heading walked first, from +z
    float turn;  // the heading walked after `turnAfter` seconds
    float turnAfter;
    Vector2 past;  // it ends on the pavement beyond this x and z
};
class KerbCorners : public KerbCorner, public ::testing::WithParamInterface<Approach> {};

TEST_P(KerbCorners, AreSteppedOntoOrWalkedRound) {
    const Approach& a = GetParam();
    auto walker = Walker(a.feet, a.yaw);
    runtime::InputState::Of(world()).SetHeld("Forward", true);
    world().RunSeconds(a.turnAfter);
    walker->transform().setRotation(Quaternion::Euler(0, a.turn, 0));
    world().RunSeconds(2.5);
    const Vector3 feet = walker->transform().position();
    EXPECT_GT(feet.x, a.past.x) << "stuck at the kerb: " << feet.x << ", " << feet.z;
    EXPECT_GT(feet.z, a.past.y) << "stuck at the kerb: " << feet.x << ", " << feet.z;
    EXPECT_NEAR(feet.y, 0.2f, 0.05f) << "not up on the pavement";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, KerbCorners,
    ::testing::Values(
        // Already touching the kerb along z (the capsule's round on its top edge), then square
        // into it.
        Approach{"pressed_square", {-0.32f, 0, 3}, 90, 90, 0, {0.5f, 2.5f}},
        // Down the road along that kerb at a shallow slant, then square into it near the corner.
        Approach{"slid_then_square", {-0.6f, 0, 9}, 176, 90, 2, {0.5f, 0.5f}},
        // At the corner itself, past the lamp post.
        Approach{"corner_diagonal", {-3, 0, -2.2f}, 45, 45, 0, {1.5f, 1.5f}},
        // Along the other kerb, then into it past the corner.
        Approach{"slid_then_square_other_kerb", {9, 0, -0.6f}, 274, 0, 2, {0.5f, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
