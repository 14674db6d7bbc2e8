// The vehicle kits: the car's engine, brakes, steering and grip, its camera rig, the tank, the
// helicopter, and vehicles in trigger volumes.
#include "host/vehicles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "host/object.h"
#include "host/physics.h"
#include "host/registry.h"
#include "runtime/input.h"
#include "world_fixture.h"

using namespace host;

namespace {

using vyktest::OneStepPerFrame;

// Writes "Object:Event:Other" for every contact report it gets.
struct Contacts : Component {
    // Entries keep their order of arrival and read like CollisionEnter:Ground, so a test can
    // compare the whole sequence and notice a repeated or missing report.
    std::vector<std::string> log;
    void OnTriggerEnter(Collider& c) override {
        log.push_back("TriggerEnter:" + c.gameObject().name());
    }
    void OnTriggerExit(Collider& c) override {
        log.push_back("TriggerExit:" + c.gameObject().name());
    }
    void OnCollisionEnter(const Collision& c) override {
        log.push_back("CollisionEnter:" + c.gameObject->name());
    }
    void OnCollisionExit(const Collision& c) override {
        log.push_back("CollisionExit:" + c.gameObject->name());
    }
};

// Heading in degrees from the x and z parts of the forward vector: 0 along +z, 90 along +x. The
// result wraps at 180, so code that adds up turns has to undo the jump itself.
float Yaw(const Component& c) {
    const Vector3 f = c.transform().rotation() * Vector3::forward();
    return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}

class Vehicles : public vyktest::WorldTest {
  protected:
    Vehicles() : WorldTest(OneStepPerFrame()) {}
    void SetUp() override {
        world().Boot();
        auto ground = GameObject::Create("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        // The box is 1 thick and centred at -0.5, which puts its top at y = 0; the heights in the
        // tests are measured from there. It reaches 1500 out from the origin, leaving room for the
        // long runs at top speed.
        ground->AddComponent<BoxCollider>()->setSize({3000, 1, 3000});
    }

    // The car starts above its resting height and drops onto its springs, so tests let some time
    // pass before they measure or drive.
    Ref<CarController> Car(Vector3 at = {0, 1, 0}) {
        auto car = GameObject::Create("Car");
        car->transform().setPosition(at);
        car->AddComponent<BoxCollider>()->setSize({1.8f, 0.6f, 4.2f});
        auto rb = car->AddComponent<Rigidbody>();
        rb->mass = 1200;
        rb->automaticCenterOfMass = false;
        // Level with the underside of the 0.6 high box. The automatic centre is switched off first
        // so that this low one counts, which helps the car stay upright in turns.
        rb->centerOfMass = {0, -0.3f, 0};
        return car->AddComponent<CarController>();
    }
    Ref<TankController> Tank(Vector3 at = {0, 1.5f, 0}) {
        auto tank = GameObject::Create("Tank");
        tank->transform().setPosition(at);
        tank->AddComponent<BoxCollider>()->setSize({3.2f, 1.4f, 6.4f});
        auto rb = tank->AddComponent<Rigidbody>();
        rb->mass = 30000;
        rb->automaticCenterOfMass = false;
        rb->centerOfMass = {0, -0.4f, 0};
        return tank->AddComponent<TankController>();
    }
    // The box is 2 high, so at the default height of 1 its underside just meets the ground. A
    // height below 1.1 therefore means landed in the tests.
    Ref<HelicopterController> Helicopter(Vector3 at = {0, 1, 0}) {
        auto heli = GameObject::Create("Helicopter");
        heli->transform().setPosition(at);
        heli->AddComponent<BoxCollider>()->setSize({2, 2, 6});
        heli->AddComponent<Rigidbody>()->mass = 2500;
        heli->AddComponent<Contacts>();
        return heli->AddComponent<HelicopterController>();
    }

    // The button stays as set until another call changes it, and the state belongs to the world,
    // not to one vehicle. A test that goes on to another manoeuvre has to release it.
    void Hold(const char* name, bool held = true) {
        runtime::InputState::Of(world()).SetHeld(name, held);
    }
    // Counts 50 frames to the second, with one physics step per frame from the fixture's setup.
    // Rounding keeps short times exact: 0.1 gives 5 frames even if the float product falls just
    // under 5.
    void Seconds(float s) { world().RunFrames(int(std::lround(s * 50))); }
    // Drives straight until the car goes that fast.
    void SpeedUp(CarController& car, float speed) {
        // Gives up after 3000 frames, a minute of driving, so a car that cannot reach the speed
        // doesn't hang the test. Forward is released at the end: the car coasts from here unless
        // the caller holds it again.
        Hold("Forward");
        for (int i = 0; i < 3000 && car.speed < speed; ++i) world().RunFrames(1);
        Hold("Forward", false);
    }
    static Vector3 At(const Component& c) { return c.transform().position(); }
};

// ---- the car ------------------------------------------------------------------------------

TEST_F(Vehicles, ACarRestsOnItsSpringsAndReachesItsTopSpeedButNoMore) {
    auto car = Car();
    Seconds(2);
    EXPECT_TRUE(car->grounded);
    EXPECT_NEAR(At(*car).y, 0.63f, 0.05f);  // on its springs, the body clear of the road
    Hold("Forward");
    // The highest speed is tracked step by step because an overshoot that settles again wouldn't
    // show in the final speed.
    float fastest = 0;
    for (int i = 0; i < 50 * 40; ++i) {
        world().RunFrames(1);
        fastest = std::max(fastest, car->speed);
    }
    EXPECT_NEAR(car->speed, car->topSpeed, 0.05f * car->topSpeed);
    EXPECT_LE(fastest, 1.02f * car->topSpeed);
    EXPECT_NEAR(At(*car).x, 0.0f, 0.5f);  // straight on
    EXPECT_GT((car->transform().rotation() * Vector3::up()).y, 0.99f);
}

TEST_F(Vehicles, NitroPullsHarderAndFurtherUntilItRunsOut) {
    auto car = Car();
    Seconds(1);
    SpeedUp(*car, car->topSpeed - 1);
    Hold("Forward");
    Hold("Nitro");
    Seconds(3);
    EXPECT_GT(car->speed, car->topSpeed * 1.1f);
    // Seven seconds of nitro in all, enough to empty it. The exact comparison with zero also
    // requires that it stops there and doesn't go negative.
    Seconds(4);
    EXPECT_EQ(car->nitro, 0.0f);
    const float boosted = car->speed;
    Seconds(10);  // held on, empty: the engine no longer pulls past the top speed
    // The boost fades rather than being cut: after ten seconds the car has lost speed but is still
    // above its normal top speed.
    EXPECT_LT(car->speed, boosted - 1);
    EXPECT_GT(car->speed, car->topSpeed);
}

TEST_F(Vehicles, BrakesStopTheCarWithinItsBrakingDistance) {
    auto car = Car();
    Seconds(1);
    SpeedUp(*car, 20);
    // The speed actually reached, which can lie a little above 20, since the expected distance
    // grows with its square.
    const float v = car->speed;
    const Vector3 from = At(*car);
    Hold("Backward");  // brakes while it still rolls forward
    for (int i = 0; i < 500 && car->speed > 0.1f; ++i) world().RunFrames(1);
    Hold("Backward", false);
    const float distance = (At(*car) - from).magnitude();
    // Stopping distance under constant deceleration. At 20 m/s with a deceleration of 10, say, it
    // is 400 / 20 = 20 m, and the test would accept 16 to 26 m.
    const float ideal = v * v / (2 * car->brakeDeceleration);
    EXPECT_GT(distance, 0.8f * ideal);
    EXPECT_LT(distance, 1.3f * ideal);
}

struct CircleCase {
    const char* name;
    float speed;
};
// GoogleTest finds this overload by argument type and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const CircleCase& c, std::ostream* os) {
    *os << c.name;
}

// Uses WithParamInterface because the fixture already derives from the test class; TestWithParam
// would bring in a second Test base.
class VehicleCircles : public Vehicles, public ::testing::WithParamInterface<CircleCase> {};

TEST_P(VehicleCircles, FullSteeringTurnsACircleOfTheRadiusOfItsWheelAngle) {
    auto car = Car();
    Seconds(1);
    SpeedUp(*car, GetParam().speed);
    // Holds the speed while it turns right.
    Hold("Right");
    // Lets the steering and the turn settle, so that the curve into the circle doesn't widen the
    // measured extent.
    Seconds(1);
    // Bounds of the path, index 0 for x and 1 for z. They start inside out so that the first
    // position replaces them all.
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    float turned = 0, last = Yaw(*car);
    float speeds = 0;
    int steps = 0;
    while (turned < 360 && steps < 50 * 60) {
        // A simple on and off throttle: Forward is held only while the car is below the wanted
        // speed, which makes up for what the turn costs it.
        Hold("Forward", car->speed < GetParam().speed);
        world().RunFrames(1);
        ++steps;
        const Vector3 p = At(*car);
        lo[0] = std::min(lo[0], p.x), hi[0] = std::max(hi[0], p.x);
        lo[1] = std::min(lo[1], p.z), hi[1] = std::max(hi[1], p.z);
        // Undoes the wrap of the heading. Going from 179 to -179 gives -358, and adding 360 makes
        // it the 2 degrees really turned. This holds as long as one step turns less than half a
        // circle.
        float d = Yaw(*car) - last;
        if (d < -180) d += 360;
        if (d > 180) d -= 360;
        turned += d;
        last = Yaw(*car);
        speeds += car->speed;
    }
    ASSERT_GE(turned, 360.0f);  // to the right all the way round
    // Width and depth of the path are each one diameter, so their sum is four radii: 20 by 20
    // gives 40 / 4 = 10.
    const float radius = ((hi[0] - lo[0]) + (hi[1] - lo[1])) / 4;
    const float v = speeds / steps;
    // The share of the top speed decides the wheel angle, going from maxSteerAngle at rest to
    // highSpeedSteerAngle at full speed. The average speed is used since the throttle makes it
    // waver.
    const float ease = v / car->topSpeed;
    const float angle = Mathf::Lerp(car->maxSteerAngle, car->highSpeedSteerAngle, ease);
    // The wheels' angle, unless the tyres cannot hold that tight a turn at this speed.
    const float ideal =
        std::max(car->wheelBase / std::tan(angle * Mathf::Deg2Rad), v * v / (car->grip * 9.81f));
    EXPECT_GT(radius, 0.8f * ideal) << "at " << v << " m/s";
    EXPECT_LT(radius, 1.4f * ideal) << "at " << v << " m/s";
}

INSTANTIATE_TEST_SUITE_P(Speeds, VehicleCircles,
                         ::testing::Values(CircleCase{"Slow", 6}, CircleCase{"Fast", 16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Vehicles, TheHandbrakeLetsTheRearSlideIntoADrift) {
    // Runs one turn with a fresh car and returns the largest angle between where it points and
    // where it moves. Near zero the tyres follow the wheels; a large angle means the car slides
    // sideways.
    auto slip = [this](bool handbrake) {
        auto car = Car({handbrake ? 100.0f : -100.0f, 1, 0});
        Seconds(1);
        SpeedUp(*car, 18);
        Hold("Right");
        Hold("Brake", handbrake);
        float most = 0;
        for (int i = 0; i < 50; ++i) {
            world().RunFrames(1);
            const Vector3 v = car->GetComponent<Rigidbody>()->velocity;
            const Vector3 f = car->transform().rotation() * Vector3::forward();
            // Near standstill the velocity has no meaningful direction, so such steps are left
            // out.
            if (v.magnitude() > 1) most = std::max(most, Vector3::Angle(f, v));
        }
        // Both runs share the same input state, so the buttons and the car must be gone before the
        // next run starts. The few frames after Destroy give the removal time to take effect.
        Hold("Right", false);
        Hold("Brake", false);
        GameObject::Destroy(Ref<GameObject>(&car->gameObject()));
        Seconds(0.1f);
        return most;
    };
    const float gripping = slip(false);
    const float drifting = slip(true);
    EXPECT_LT(gripping, 8.0f);
    EXPECT_GT(drifting, 15.0f);
}

// In these cases setting 0 steers by buttons, 1 by tilt and 2 by the wheel. The steer field is the
// expected result, from -1 for full left to 1 for full right.
struct SteerCase {
    const char* name;
    int setting;
    const char* held;  // a button held, or null
    float tilt, wheel;
    float steer;
};
void PrintTo(const SteerCase& c, std::ostream* os) {
    *os << c.name;
}

class VehicleSteering : public Vehicles, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(VehicleSteering, TheMobileControllerSettingPicksWhatSteers) {
    const SteerCase& c = GetParam();
    auto car = Car();
    CarController::mobileController = c.setting;
    runtime::InputState::Of(world()).SetAxis(Controls::Tilt, c.tilt);
    runtime::InputState::Of(world()).SetAxis(Controls::Wheel, c.wheel);
    if (c.held) Hold(c.held);
    Seconds(1);
    // SteerInput gives the wanted value at once, while the steer field is checked with a tolerance
    // after a second of moving towards it.
    EXPECT_FLOAT_EQ(car->SteerInput(), c.steer);
    EXPECT_NEAR(car->steer, c.steer, 1e-4f);  // the wheels got there
}

// The sources disagree on purpose: with tilt selected, Left is held and the wheel is at -0.9, yet
// 0.4 must come out. A tilt of 3 must be cut to 1.
INSTANTIATE_TEST_SUITE_P(
    Settings, VehicleSteering,
    ::testing::Values(SteerCase{"ArrowsLeft", 0, "Left", 0.5f, 0.5f, -1},
                      SteerCase{"ArrowsIgnoreTilt", 0, nullptr, 0.5f, 0.5f, 0},
                      SteerCase{"TiltIgnoresButtons", 1, "Left", 0.4f, -0.9f, 0.4f},
                      SteerCase{"TiltClamped", 1, nullptr, 3, 0, 1},
                      SteerCase{"WheelIgnoresButtons", 2, "Right", 0.4f, -0.9f, -0.9f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Vehicles, ASwitchedOffCarTakesNoControlsAndHoldsItsBrakes) {
    auto car = Car();
    Seconds(1);
    SpeedUp(*car, 15);
    car->setEnabled(false);
    Hold("Forward");
    Seconds(4);
    EXPECT_LT(std::fabs(car->speed), 0.05f);
    EXPECT_LT(car->GetComponent<Rigidbody>()->velocity.magnitude(), 0.05f);
    // Found by type, switched off or not.
    EXPECT_EQ(GameObject::FindObjectOfType<CarController>(), car);
    // Forward is still held from before, so enabling the car alone must be enough to set it off.
    car->setEnabled(true);
    Seconds(1);
    EXPECT_GT(car->speed, 2.0f);
}

TEST_F(Vehicles, AParkedCarFallsAsleepOnItsSprings) {
    auto car = Car();
    car->setEnabled(false);
    Seconds(5);
    auto rb = car->GetComponent<Rigidbody>();
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_NEAR(At(*car).y, 0.63f, 0.05f);
    // Switched on with a control held, it wakes and goes.
    car->setEnabled(true);
    Hold("Forward");
    Seconds(1);
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_GT(car->speed, 2.0f);
}

TEST_F(Vehicles, TheCarCameraFollowsFromBehindAndStaysThisSideOfWalls) {
    auto car = Car();
    auto cam = GameObject::Create("Camera")->AddComponent<CarCamera>();
    ASSERT_EQ(CarCamera::Instance.get(), cam);
    cam->playerCar = car;
    Seconds(1);
    // The car faces +z, so behind it is towards -z. This point is level with the car, which leaves
    // mainly the camera's rise above it as the remaining distance; 0.63 is the car's resting
    // height.
    const Vector3 behind = At(*car) - Vector3(0, 0, cam->distance);
    EXPECT_NEAR((At(*cam) - behind).magnitude(), cam->height - 0.63f + cam->lookHeight * 0, 1.5f);
    EXPECT_LT(At(*cam).z, At(*car).z - 4);
    // It eases after the car rather than jumping with it.
    SpeedUp(*car, 20);
    const float lag = At(*car).z - At(*cam).z;
    EXPECT_GT(lag, cam->distance);
    Hold("Backward");
    for (int i = 0; i < 500 && car->speed > 0.1f; ++i) world().RunFrames(1);
    Hold("Backward", false);
    Seconds(2);
    EXPECT_NEAR(At(*car).z - At(*cam).z, cam->distance, 0.3f);
    // A wall right behind the car: the camera stays between the car and the wall.
    auto wall = GameObject::Create("Wall");
    // Closer than the camera's usual distance, so the wall lands between the two. It is 0.5 thick,
    // which puts the face towards the car 2.75 behind the car's centre, and the camera has to be
    // in front of that face.
    wall->transform().setPosition(At(*car) - Vector3(0, 0, 3));
    wall->AddComponent<BoxCollider>()->setSize({20, 20, 0.5f});
    Seconds(1);
    EXPECT_GT(At(*cam).z, At(*car).z - 3 + 0.25f);
    EXPECT_LT(At(*cam).z, At(*car).z);
}

// ---- the tank -----------------------------------------------------------------------------

TEST_F(Vehicles, TheTankTurnsOnTheSpot) {
    auto tank = Tank();
    Seconds(2);
    EXPECT_TRUE(tank->grounded);
    const Vector3 from = At(*tank);
    Hold("Right");
    // Time for a quarter turn plus half a second. At 45 degrees a second, for example, that is 2.5
    // s and an expected heading of 112.5, with some tolerance for starting and stopping the turn.
    Seconds(90.0f / tank->turnSpeed + 0.5f);
    Hold("Right", false);
    Seconds(1);
    float yaw = Yaw(*tank);
    EXPECT_NEAR(yaw, 90 + 0.5f * tank->turnSpeed, 12.0f);
    const Vector3 moved = At(*tank) - from;
    EXPECT_LT(Vector3(moved.x, 0, moved.z).magnitude(), 0.3f);
    // And drives where it faces.
    Hold("Forward");
    Seconds(3);
    Hold("Forward", false);
    const Vector3 f = tank->transform().rotation() * Vector3::forward();
    const Vector3 went = At(*tank) - from;
    EXPECT_GT(Vector3::Dot(went, f), 5.0f);
    // Up crossed with forward points to the tank's right, so this measures sideways drift,
    // including any left over from turning on the spot.
    EXPECT_LT(std::fabs(Vector3::Dot(went, Vector3::Cross(Vector3::up(), f))), 1.0f);
}

TEST_F(Vehicles, TheHeavyTankPushesACarAside) {
    auto tank = Tank({0, 1.5f, 0});
    auto car = Car({0.8f, 1, 9});
    car->transform().setEulerAngles({0, 90, 0});
    Seconds(2);
    Hold("Forward");
    Seconds(4);
    EXPECT_GT(tank->speed, 3.0f);  // it kept going
    EXPECT_GT((At(*car) - Vector3(0.8f, 0.63f, 9)).magnitude(), 2.0f);
}

TEST_F(Vehicles, TheTurretAndBarrelTurnToTheAim) {
    auto tank = Tank();
    auto turret = vyktest::Child(Ref<GameObject>(&tank->gameObject()), "Turret");
    turret->transform().setLocalPosition({0, 1, 0});
    // The barrel hangs under the turret and inherits its turn, so it only has to add the
    // elevation.
    auto barrel = vyktest::Child(turret, "Barrel");
    barrel->transform().setLocalPosition({0, 0.3f, 1});
    tank->turret = turret;
    tank->barrel = barrel;
    Seconds(1);
    // To the right and well up: the turret turns a quarter, the barrel lifts to its limit.
    tank->AimAt(At(*tank) + Vector3(30, 30, 0));
    Seconds(0.5f);
    const float part = turret->transform().localEulerAngles().y;
    EXPECT_GT(part, 10.0f);
    EXPECT_LT(part, 80.0f);  // it turns at its pace
    Seconds(3);
    EXPECT_NEAR(turret->transform().localEulerAngles().y, 90.0f, 1.0f);
    // The direction has length 1, so its y part is the sine of the elevation.
    const Vector3 along = barrel->transform().rotation() * Vector3::forward();
    EXPECT_NEAR(std::asin(along.y) * Mathf::Rad2Deg, tank->maxElevation, 1.0f);
}

// ---- the helicopter -----------------------------------------------------------------------

TEST_F(Vehicles, TheHelicopterTakesOffHoversAndLandsReportingItsGroundContact) {
    auto heli = Helicopter();
    auto& log = heli->GetComponent<Contacts>()->log;
    // Switched off before the first frame, so it just sits on the ground. Exactly one entry after
    // a second means resting contact isn't reported again and again.
    heli->setEnabled(false);
    Seconds(1);
    EXPECT_EQ(log, (std::vector<std::string>{"CollisionEnter:Ground"}));
    heli->setEnabled(true);
    Hold("Up");
    Seconds(4);
    Hold("Up", false);
    EXPECT_GT(At(*heli).y, 8.0f);
    EXPECT_EQ(log.back(), "CollisionExit:Ground");
    // Nothing held: it stays where it is, level.
    Seconds(2);
    const Vector3 hover = At(*heli);
    Seconds(3);
    EXPECT_LT((At(*heli) - hover).magnitude(), 0.3f);
    EXPECT_GT((heli->transform().rotation() * Vector3::up()).y, 0.995f);
    // Forward tilts it nose down and carries it forward; yaw turns it.
    Hold("Forward");
    Seconds(2);
    // More than about 11.5 degrees nose down, as the sine of that angle is 0.2. It is read while
    // Forward is still held, before the helicopter can level out.
    EXPECT_LT((heli->transform().rotation() * Vector3::forward()).y, -0.2f);
    Hold("Forward", false);
    EXPECT_GT(At(*heli).z - hover.z, 3.0f);
    Hold("YawRight");
    Seconds(1);
    Hold("YawRight", false);
    EXPECT_GT(Yaw(*heli), 30.0f);
    // Switched off: the engine stops and it comes down onto the ground.
    heli->setEnabled(false);
    Seconds(8);
    EXPECT_EQ(heli->engine, 0.0f);
    EXPECT_LT(At(*heli).y, 1.1f);
    EXPECT_EQ(log.back(), "CollisionEnter:Ground");
}

TEST_F(Vehicles, TheHelicopterDescendsWhenToldAndSettlesOnTheGround) {
    auto heli = Helicopter({0, 20, 0});
    // Starts with the engine already running, since it begins 20 up in the air and not on the
    // ground.
    heli->engine = 1;
    Seconds(1);
    Hold("Down");
    Seconds(1);
    EXPECT_NEAR(heli->GetComponent<Rigidbody>()->velocity.y, -heli->descentSpeed, 0.5f);
    Seconds(6);
    EXPECT_LT(At(*heli).y, 1.1f);
    EXPECT_EQ(heli->GetComponent<Contacts>()->log.back(), "CollisionEnter:Ground");
}

// ---- vehicles and characters in trigger volumes --------------------------------------------

TEST_F(Vehicles, TriggersSeeACarAndACapsuleCharacterComeAndGo) {
    auto zone = GameObject::Create("Zone");
    // The zone spans z from 28 to 32 and x from -5 to 5, so the car at x = 0 and the character at
    // x = 3 both pass through it.
    zone->transform().setPosition({0, 1, 30});
    auto box = zone->AddComponent<BoxCollider>();
    box->setSize({10, 2, 4});
    box->setTrigger(true);
    auto& seen = zone->AddComponent<Contacts>()->log;

    auto car = Car();
    auto hero = GameObject::Create("Hero");
    hero->transform().setPosition({3, 1, 20});
    auto capsule = hero->AddComponent<CapsuleCollider>();
    capsule->setRadius(0.4f);
    capsule->setHeight(1.8f);
    auto body = hero->AddComponent<Rigidbody>();
    body->mass = 70;
    // With so much inertia, contact with the ground can hardly turn the capsule over.
    body->inertiaTensor = {1e6f, 1e6f, 1e6f};  // stays upright
    Seconds(1);
    EXPECT_EQ(seen, std::vector<std::string>{});

    SpeedUp(*car, 15);
    Seconds(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"TriggerEnter:Car", "TriggerExit:Car"}));
    // Empties the component's own log through the reference, so the character's reports are
    // compared on their own.
    seen.clear();
    for (int i = 0; i < 400; ++i) {
        // Set anew each step so that friction can't slow the walk, keeping the vertical part for
        // gravity. At 2 m/s, 400 frames cover 16 m, from z = 20 to about 36, well past the far
        // side at 32.
        body->velocity = {0, body->velocity.y, 2};  // walking through
        world().RunFrames(1);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"TriggerEnter:Hero", "TriggerExit:Hero"}));
}

TEST_F(Vehicles, TheKitsAreRegisteredWithTheirFieldsAndTheCameraInstance) {
    for (const char* type :
         {"CarController", "CarCamera", "TankController", "HelicopterController"})
        EXPECT_NE(Registry::Find(type), nullptr) << type;
    EXPECT_NE(Registry::Find("CarCamera")->FindField("playerCar"), nullptr);
    EXPECT_NE(Registry::Find("TankController")->FindField("turret"), nullptr);
    auto go = GameObject::Create("Made by name");
    // Adding by registered type gives back a general reference; the conversion succeeds only if a
    // CarController was really made.
    EXPECT_TRUE(go->AddComponent(*Registry::Find("CarController")).As<CarController>());
}

}  // namespace
