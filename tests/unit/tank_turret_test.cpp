// The tank's turret and barrel follow the camera the player turns: where its centre ray meets the
// world, past the tank itself, at their own speeds and limits; an explicit aim holds until the
// camera is turned again.
#include <gtest/gtest.h>

#include <cmath>

#include "host/character.h"
#include "host/object.h"
#include "host/physics.h"
#include "host/vehicles.h"
#include "runtime/input.h"
#include "world_fixture.h"

using namespace host;

namespace {

using vyktest::OneStepPerFrame;

class TankTurret : public vyktest::WorldTest {
  protected:
    TankTurret() : WorldTest(OneStepPerFrame()) {}
    void SetUp() override {
        world().Boot();
        auto ground = GameObject::Create("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->setSize({3000, 1, 3000});

        auto body = GameObject::Create("Tank");
        body->transform().setPosition({0, 1.5f, 0});
        body->AddComponent<BoxCollider>()->setSize({3.2f, 1.4f, 6.4f});
        auto rb = body->AddComponent<Rigidbody>();
        rb->mass = 30000;
        rb->automaticCenterOfMass = false;
        rb->centerOfMass = {0, -0.4f, 0};
        tank = body->AddComponent<TankController>();
        turret = vyktest::Child(body, "Turret");
        turret->transform().setLocalPosition({0, 1, 0});
        barrel = vyktest::Child(turret, "Barrel");
        barrel->transform().setLocalPosition({0, 0.3f, 1});
        tank->turret = turret;
        tank->barrel = barrel;

        camera = GameObject::Create("Tank Camera")->AddComponent<ThirdPersonCamera>();
        camera->target = body;
        camera->distance = 14;
        camera->pivotHeight = 3.5f;
        camera->pitch = 14;
        tank->camera = camera;
        Seconds(1);  // settles on its springs
    }

    void Seconds(float s) { world().RunFrames(int(std::lround(s * 50))); }
    // The player drags across the screen by dx pixels.
    void Drag(float dx) {
        auto& input = runtime::InputState::Of(world());
        input.SetPointer(true, {400, 300});
        world().RunFrames(1);
        input.SetPointer(true, {400 + dx, 300});
        world().RunFrames(1);
        input.SetPointer(false, {400 + dx, 300});
        world().RunFrames(1);
    }
    float TurretYaw() const { return turret->transform().localEulerAngles().y; }
    float Elevation() const {
        const Vector3 f = barrel->transform().rotation() * Vector3::forward();
        return std::asin(f.y) * Mathf::Rad2Deg;
    }

    Ref<TankController> tank;
    Ref<GameObject> turret, barrel;
    Ref<ThirdPersonCamera> camera;
};

TEST_F(TankTurret, TheTurretStaysUntilTheCameraIsTurnedThenFollowsItAtItsOwnPace) {
    EXPECT_FALSE(tank->hasAim);
    EXPECT_FALSE(tank->followsCamera);
    EXPECT_EQ(TurretYaw(), 0.0f);

    Drag(360);  // a quarter turn to the right at 0.25 degrees a pixel
    ASSERT_NEAR(camera->yaw, 90.0f, 1e-3f);
    EXPECT_TRUE(tank->followsCamera);
    Seconds(0.5f);
    EXPECT_GT(TurretYaw(), 20.0f);
    EXPECT_LT(TurretYaw(), 50.0f);  // 60 degrees a second
    Seconds(2);
    EXPECT_NEAR(TurretYaw(), 90.0f, 1.0f);
    // Looking down at 14 degrees the ray meets the ground to the right of the tank.
    EXPECT_NEAR(tank->aimPoint.y, 0.0f, 0.05f);
    EXPECT_GT(tank->aimPoint.x, 10.0f);
    EXPECT_NEAR(tank->aimPoint.z, 0.0f, 0.1f);
}

// Where the centre ray goes, the barrel lifts or dips, held within its limits.
struct Look {
    const char* name;
    float pitch;
    bool ground;      // the aim lies on the ground (else far along the ray)
    float elevation;  // of the barrel; NAN: towards the aim point
};

class TankTurretLooks : public TankTurret, public ::testing::WithParamInterface<Look> {};

TEST_P(TankTurretLooks, TheBarrelLiftsToWhereTheCameraLooksWithinItsLimits) {
    const Look& look = GetParam();
    camera->pitch = look.pitch;
    Seconds(3);
    ASSERT_TRUE(tank->followsCamera);
    const Vector3 from = camera->pivot(), dir = camera->forward();
    if (look.ground) {
        EXPECT_NEAR(tank->aimPoint.y, 0.0f, 0.05f);
    } else {
        EXPECT_LT(Vector3::Distance(tank->aimPoint, from + dir * tank->aimRange), 0.5f);
    }
    float want = look.elevation;
    if (std::isnan(want)) {
        const Vector3 d = tank->aimPoint - barrel->transform().position();
        want = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * Mathf::Rad2Deg;
    }
    EXPECT_NEAR(Elevation(), want, 0.5f);
    EXPECT_NEAR(TurretYaw(), 0.0f, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Pitches, TankTurretLooks,
    ::testing::Values(
        // Up into the sky: nothing within range, the point far along the ray.
        Look{"Up", -20, false, NAN},
        // Down onto the street ahead.
        Look{"Ahead", 10, true, NAN},
        // Steeply down: the ray meets the tank's own hull first and goes through it to the
        // ground just in front; the barrel dips no lower than its limit.
        Look{"OverTheHull", 70, true, -8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TankTurret, AWallInTheWayIsWhatItAimsAt) {
    auto wall = GameObject::Create("Wall");
    wall->transform().setPosition({0, 5, 40});
    wall->AddComponent<BoxCollider>()->setSize({40, 10, 1});
    camera->pitch = 0;
    Seconds(1);
    EXPECT_NEAR(tank->aimPoint.z, 39.5f, 0.05f);
    // The range is the camera's reach: a wall beyond it is not seen.
    tank->aimRange = 30;
    Seconds(0.1f);
    EXPECT_NEAR(Vector3::Distance(tank->aimPoint, camera->pivot()), 30.0f, 0.05f);
}

TEST_F(TankTurret, AnExplicitAimHoldsUntilTheCameraIsTurnedAgain) {
    Drag(360);
    Seconds(3);
    ASSERT_NEAR(TurretYaw(), 90.0f, 1.0f);
    // To the left: the camera stays as the player left it.
    tank->AimAt(tank->transform().position() + Vector3(-40, 0, 0));
    EXPECT_FALSE(tank->followsCamera);
    Seconds(4);
    EXPECT_NEAR(TurretYaw(), 270.0f, 1.0f);
    EXPECT_NEAR(tank->aimPoint.x, -40.0f, 0.5f);
    EXPECT_NEAR(camera->yaw, 90.0f, 1e-3f);
    // A drag turns it back to where the camera looks.
    Drag(-360);
    EXPECT_TRUE(tank->followsCamera);
    Seconds(4);
    EXPECT_NEAR(TurretYaw(), 0.0f, 1.0f);
}

TEST_F(TankTurret, OnlyTheCameraThatFollowsThisTankWhileItIsOnAimsIt) {
    // Off: turned all the same (as a script could), it aims nothing, also once back on.
    camera->gameObject().SetActive(false);
    camera->yaw = 90;
    Seconds(1);
    camera->gameObject().SetActive(true);
    Seconds(1);
    EXPECT_FALSE(tank->hasAim);
    // Following something else.
    auto other = GameObject::Create("Other");
    camera->target = other;
    camera->yaw = 45;
    Seconds(1);
    EXPECT_FALSE(tank->hasAim);
    camera->target = Ref<GameObject>(&tank->gameObject());
    Seconds(0.5f);
    EXPECT_FALSE(tank->hasAim);
    camera->yaw = 0;
    Seconds(0.1f);
    EXPECT_TRUE(tank->followsCamera);
    // A camera gone: the turret holds its last aim.
    const Vector3 last = tank->aimPoint;
    GameObject::Destroy(Ref<GameObject>(&camera->gameObject()));
    Seconds(0.5f);
    EXPECT_EQ(tank->aimPoint, last);
}

}  // namespace
