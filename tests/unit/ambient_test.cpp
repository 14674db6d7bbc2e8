// The ambient behaviours: the sun's circle, spinning props, waypoint markers and riders, the
// loading screen's rocket and the engine-force display's registration.
#include <gtest/gtest.h>

#include "host/animation.h"
#include "host/render.h"
#include "host/time.h"
#include "host/vehicles.h"
#include "play/RocketLoading.h"
#include "play/Rotator.h"
#include "play/Sun.h"
#include "play/UIGameController.h"
#include "play/Waypoint.h"
#include "play/WaypointManager.h"
#include "play/WaypointRider.h"
#include "world_fixture.h"

using namespace host;
using namespace vyk;
using vyktest::Child;

namespace {

class Ambient : public vyktest::WorldTest {
  protected:
    // The world is already running when a test starts, so objects are added to it by hand and not
    // by a scene builder.
    void SetUp() override { world().Boot(); }
};

constexpr float kTol = 1e-3f;

// Compares each axis on its own. A failure is reported at these lines, not at the caller's, so
// look at the test's name to find the check.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = kTol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST_F(Ambient, TheSunCirclesTheOriginOnceIn36SecondsFacingIt) {
    auto sun = GameObject::Create("Sun");
    sun->transform().setPosition({0, 0, -50});
    sun->AddComponent<Sun>();
    // 9 of 36 seconds is 90 degrees, which takes the sun from z -50 to 50 above or below the
    // centre.
    world().RunSeconds(9);  // a quarter turn about x
    const Vector3 p = sun->transform().position();
    EXPECT_NEAR(p.magnitude(), 50, 0.05f);
    EXPECT_NEAR(p.x, 0, kTol);
    // The absolute value accepts either sense of rotation.
    EXPECT_NEAR(std::abs(p.y), 50, 0.5f);
    // It looks at the centre.
    ExpectNear(sun->transform().forward(), (Vector3::zero() - p).normalized(), 1e-2f);
    // With the 9 seconds before, this makes the full 36, so the sun is back where it started.
    world().RunSeconds(27);
    ExpectNear(sun->transform().position(), {0, 0, -50}, 0.5f);
}

TEST_F(Ambient, TheSunStopsWithTheGameClock) {
    auto sun = GameObject::Create("Sun");
    sun->transform().setPosition({0, 10, 0});
    sun->AddComponent<Sun>();
    // At 10 degrees a second the sun would otherwise move through 50 degrees in the run below.
    Time::setTimeScale(0);
    world().RunSeconds(5);
    ExpectNear(sun->transform().position(), {0, 10, 0});
}

TEST_F(Ambient, ARotatorTurnsByCurveTimesSpeedEachFrameWhateverTheFrameTime) {
    auto prop = GameObject::Create("Prop");
    prop->transform().setRotation(Quaternion::Euler(30, 0, 0));
    auto r = prop->AddComponent<Rotator>();
    // A flat curve of 1 makes each frame's turn exactly the speed: 90 degrees, then 180 after two
    // frames.
    r->curve = AnimationCurve::Constant(0, 100, 1);
    r->speed = 90;
    world().Frame();
    // The tilt about x is gone after the first frame; the yaw grew by 90.
    const Vector3 e = prop->transform().eulerAngles();
    EXPECT_NEAR(e.x, 0, kTol);
    EXPECT_NEAR(e.z, 0, kTol);
    EXPECT_NEAR(e.y, 90, kTol);
    world().Frame();
    EXPECT_NEAR(prop->transform().eulerAngles().y, 180, kTol);
    // A flat curve can't show whether the curve's clock moves, so it is checked directly.
    EXPECT_GT(r->time, 0);
}

TEST_F(Ambient, AWaypointHidesItsRendererAndAMarkerWithoutOneIsLeftAlone) {
    auto marked = GameObject::Create("Marked");
    auto renderer = marked->AddComponent<ShapeRenderer>();
    marked->AddComponent<Waypoint>();
    auto bare = GameObject::Create("Bare");
    bare->AddComponent<Waypoint>();
    auto manager = GameObject::Create("Manager")->AddComponent<WaypointManager>();
    world().Frame();
    EXPECT_FALSE(renderer->enabled());
    // The marker without a renderer counts as a waypoint too.
    EXPECT_EQ(manager->Waypoints.size(), 2u);
}

TEST_F(Ambient, ARiderVisitsThePointsInTurnAndGoesAtTheLast) {
    auto path = GameObject::Create("Waypoints");
    const Vector3 points[] = {{0, 0, 2}, {2, 0, 2}, {2, 0, 0}};
    // The order in which the children are created is the order of the visits.
    for (const auto& p : points) Child(path, "Point")->transform().setPosition(p);
    auto riderObject = GameObject::Create("Rider");
    auto rider = riderObject->AddComponent<WaypointRider>();
    // The path is 6 units long from the origin, so the ride takes about 1.2 seconds. The limit of
    // 200 frames only keeps a stuck rider from looping for ever.
    rider->movementSpeed = 5;
    int visited = 0;
    for (int frame = 0;
         frame < 200 && riderObject->activeInHierarchy() && !riderObject->destroyed(); ++frame) {
        world().Frame();
        // The frame may have destroyed the rider, so this comes before its position is read.
        if (riderObject->destroyed()) break;
        if (rider->_targetWaypoint > visited) {
            // It only moves on once it is within 0.1 of the point it left.
            EXPECT_LT((riderObject->transform().position() - points[visited]).magnitude(), 0.1f);
            visited = rider->_targetWaypoint;
        }
    }
    // The index goes from 0 to 1 to 2; reaching the last point destroys the rider and does not
    // raise it further.
    EXPECT_EQ(visited, 2);
    EXPECT_TRUE(riderObject->destroyed());
}

// There is no "Waypoints" object here, so the rider has nothing to head for and must neither move
// nor fail.
TEST_F(Ambient, ARiderWithoutAPathStaysPut) {
    auto riderObject = GameObject::Create("Rider");
    riderObject->transform().setPosition({1, 2, 3});
    riderObject->AddComponent<WaypointRider>()->movementSpeed = 5;
    world().RunFrames(5);
    ExpectNear(riderObject->transform().position(), {1, 2, 3});
}

TEST_F(Ambient, TheLoadedRocketRestsAtItsDepthEachTimeItComesOn) {
    auto rocket = GameObject::Create("Rocket");
    rocket->transform().setLocalPosition({2, 3, 9});
    rocket->SetActive(false);  // the scene sets isLoaded before the first enable
    rocket->AddComponent<RocketLoading>()->isLoaded = true;
    rocket->SetActive(true);
    // Only the depth is replaced, 9 by 0.74; x and y stay as the scene set them.
    ExpectNear(rocket->transform().localPosition(), {2, 3, 0.74f});
    // Moved away again so that the second enable has something to correct.
    rocket->transform().setLocalPosition({2, 3, 9});
    rocket->SetActive(false);
    rocket->SetActive(true);
    ExpectNear(rocket->transform().localPosition(), {2, 3, 0.74f});
}

TEST_F(Ambient, TheRocketNotYetLoadedPlaysItsFlight) {
    auto rocket = GameObject::Create("Rocket");
    rocket->SetActive(false);
    auto animation = rocket->AddComponent<Animation>();
    animation->clips = {"Idle", "Rocket Loading"};
    // Added after the Animation and its clips and while the object is inactive, so the enable
    // finds the clip it has to play. `isLoaded` keeps its default.
    rocket->AddComponent<RocketLoading>();
    rocket->SetActive(true);
    EXPECT_TRUE(animation->IsPlaying("Rocket Loading"));
}

TEST_F(Ambient, TheEngineForceDisplayRegistersItself) {
    auto ui = GameObject::Create("UI")->AddComponent<UIGameController>();
    // No frame runs first, so the registration must happen as the component is created.
    EXPECT_EQ(UIGameController::runtime.get().get(), ui.get());
}

// The readout shows the driven car's speed in km/h, either way along the car, and 0 on foot.
TEST_F(Ambient, TheEngineForceDisplayShowsTheDrivenCarsSpeed) {
    auto ui = GameObject::Create("UI")->AddComponent<UIGameController>();
    ui->EngineForceView = GameObject::Create("Readout")->AddComponent<host::Text>();
    auto cam = GameObject::Create("Car Camera")->AddComponent<CarCamera>();
    auto body = GameObject::Create("Car");
    auto rb = body->AddComponent<Rigidbody>();
    // Gravity would add a vertical speed to the one set below.
    rb->useGravity = false;
    auto car = body->AddComponent<CarController>();
    world().RunFrames(1);
    // The camera exists but follows no car yet, which counts as being on foot.
    EXPECT_EQ(ui->EngineForceView->text, "0 km/h");
    cam->playerCar = car;
    // Metres per second times 3.6: 12.5 gives 45, and -5 gives 18 because the sign is dropped.
    for (float speed : {12.5f, -5.0f}) {
        // The car's speed along its forward, as its fixed step reads it from the body.
        rb->velocity = Vector3(0, 0, speed);
        world().RunFrames(1);
        EXPECT_EQ(ui->EngineForceView->text, speed > 0 ? "45 km/h" : "18 km/h");
    }
    // The body still has its last velocity, so the 0 must come from the missing car and not from a
    // car at rest.
    cam->playerCar = nullptr;
    world().RunFrames(1);
    EXPECT_EQ(ui->EngineForceView->text, "0 km/h");
}
