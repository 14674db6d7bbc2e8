// Physics on Bullet: friction, turning, centre of mass, stacking, joints, torque, determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host/object.h"
#include "host/physics.h"
#include "runtime/physics/physics.h"
#include "world_fixture.h"

using namespace host;

namespace {

using vyktest::OneStepPerFrame;

// The position is the centre of the box: a floor 1 high at y -0.5 has its top at 0, and a crate of
// side 1 rests on it at 0.5. Without a Rigidbody the box is static.
Ref<GameObject> Crate(const std::string& name, Vector3 pos, Vector3 size = Vector3::one()) {
    auto go = GameObject::Create(name);
    go->transform().setPosition(pos);
    go->AddComponent<BoxCollider>()->setSize(size);
    return go;
}

// Makes the object a moving body. The body is returned so that a test can set velocity, gravity or
// centre of mass before the first step.
Ref<Rigidbody> Dynamic(const Ref<GameObject>& go, float mass = 1) {
    auto rb = go->AddComponent<Rigidbody>();
    rb->mass = mass;
    return rb;
}

// Up of the object, in the world.
Vector3 Up(const Ref<GameObject>& go) {
    // The y of the result is the cosine of the tilt: 1 is upright, and 0.999 is a tilt of about
    // 2.6 degrees.
    return go->transform().rotation() * Vector3::up();
}

class BulletPhysics : public vyktest::WorldTest {
  protected:
    // Ties one frame to one physics step of 0.02 s, so that step counts below are exact times.
    BulletPhysics() : WorldTest(OneStepPerFrame()) {}
    void SetUp() override { world().Boot(); }
    void Steps(int n) { world().RunFrames(n); }
};

// ---- what a scene of crates does -----------------------------------------------------------

struct Behaviour {
    const char* name;
    // Builds the scene; returns what to check, after `seconds`.
    std::function<std::function<void()>()> build;
    // Simulated time; the test turns it into steps at 50 a second.
    float seconds;
};
// gtest finds this by argument-dependent lookup and prints the name; without it a failure would
// show the parameter as raw bytes.
void PrintTo(const Behaviour& b, std::ostream* os) {
    *os << b.name;
}

class BulletBehaviours : public BulletPhysics, public ::testing::WithParamInterface<Behaviour> {};

TEST_P(BulletBehaviours, CratesBehaveAsSolidBodies) {
    // Runs after SetUp has booted the world, as it creates its objects there. The returned check
    // keeps its references for use after the steps.
    auto check = GetParam().build();
    // The cast cuts off: 0.95 s gives 47 steps, not 48.
    Steps(int(GetParam().seconds * 50));
    check();
}

// The checks capture their objects by value, because they run after the lambda that built the
// scene has returned.
INSTANTIATE_TEST_SUITE_P(
    Scenes, BulletBehaviours,
    ::testing::Values(
        Behaviour{"SlidingCrateStopsByFriction",
                  [] {
                      Crate("Floor", {0, -0.5f, 0}, {100, 1, 10});
                      auto crate = Crate("Crate", {0, 0.5f, 0});
                      auto rb = Dynamic(crate);
                      rb->velocity = {5, 0, 0};
                      return std::function<void()>([crate, rb] {
                          // 0.5 on both sides: 0.25, so v^2 / (2 0.25 g) = 5.1 m.
                          EXPECT_NEAR(crate->transform().position().x, 5.1f, 0.4f);
                          // The distance alone could be met by a crate still sliding past, so it
                          // must have stopped as well.
                          EXPECT_LT(rb->velocity.magnitude(), 0.05f);
                      });
                  },
                  4},
        Behaviour{"TiltedCrateSettlesFlat",
                  [] {
                      Crate("Floor", {0, -0.5f, 0}, {20, 1, 20});
                      auto crate = Crate("Crate", {0, 1.5f, 0});
                      // Tilted about z and dropped from above the floor, so it lands on an edge
                      // first.
                      crate->transform().setEulerAngles({0, 0, 30});
                      Dynamic(crate);
                      return std::function<void()>([crate] {
                          // It may fall to either side of that edge, so the axis that ends up
                          // vertical can be its own up or its right, pointing up or down.
                          const Vector3 up = Up(crate);
                          // On a face: one of its axes points straight up.
                          const float flat = std::max(
                              {std::fabs(up.y),
                               std::fabs((crate->transform().rotation() * Vector3::right()).y)});
                          EXPECT_GT(flat, 0.999f);
                          EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f);
                      });
                  },
                  4},
        Behaviour{"CrateWithItsWeightPastALedgeTipsOff",
                  [] {
                      Crate("Ledge", {-5, -0.5f, 0}, {10, 1, 10});  // edge at x 0
                      auto crate = Crate("Crate", {0.1f, 0.5f, 0}, {2, 1, 1});
                      auto rb = Dynamic(crate);
                      // The centre given below holds only with the automatic one off.
                      rb->automaticCenterOfMass = false;
                      rb->centerOfMass = {0.6f, 0, 0};  // 0.7 past the edge
                      // A crate that merely tilted on the edge would stay near 0.5; below -2 it
                      // has left the ledge.
                      return std::function<void()>(
                          [crate] { EXPECT_LT(crate->transform().position().y, -2.0f); });
                  },
                  3},
        Behaviour{"CrateWithItsWeightOnTheLedgeStays",
                  [] {
                      Crate("Ledge", {-5, -0.5f, 0}, {10, 1, 10});
                      auto crate = Crate("Crate", {0.1f, 0.5f, 0}, {2, 1, 1});
                      auto rb = Dynamic(crate);
                      rb->automaticCenterOfMass = false;
                      // 0.1 - 0.6 = -0.5, well over the ledge, while the crate's shape still
                      // reaches 1.1 past the edge. Only the centre of mass differs from the case
                      // before.
                      rb->centerOfMass = {-0.6f, 0, 0};
                      return std::function<void()>([crate] {
                          EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f);
                          EXPECT_GT(Up(crate).y, 0.999f);
                      });
                  },
                  3},
        Behaviour{"StackOfTenHolds",
                  [] {
                      Crate("Floor", {0, -0.5f, 0}, {20, 1, 20});
                      std::vector<Ref<GameObject>> stack;
                      for (int i = 0; i < 10; ++i) {
                          // Placed face to face without a gap, so the check sees how the stack
                          // holds and not how it lands.
                          stack.push_back(Crate("C" + std::to_string(i), {0, 0.5f + i * 1.0f, 0}));
                          Dynamic(stack.back());
                      }
                      return std::function<void()>([stack] {
                          for (int i = 0; i < 10; ++i) {
                              const Vector3 p = stack[i]->transform().position();
                              // The tolerance is the same for the top crate as for the lowest, so
                              // sinking must not add up over the ten.
                              EXPECT_NEAR(p.y, 0.5f + i, 0.025f) << i;
                              EXPECT_NEAR(p.x, 0.0f, 0.05f) << i;
                          }
                      });
                  },
                  5},
        Behaviour{"BouncyBallBouncesBack",
                  [] {
                      Crate("Floor", {0, -0.5f, 0}, {20, 1, 20})
                          ->GetComponent<Collider>()
                          ->setBounciness(1);
                      auto ball = GameObject::Create("Ball");
                      // From 3 down to a rest height of 0.5 takes about 0.71 s, so at 0.95 s the
                      // ball is about a quarter of a second past its impact. Without a bounce it
                      // would lie at 0.5.
                      ball->transform().setPosition({0, 3, 0});
                      ball->AddComponent<SphereCollider>()->setBounciness(0.8f);
                      Dynamic(ball);
                      // Watches for the top of the first bounce.
                      return std::function<void()>(
                          [ball] { EXPECT_GT(ball->transform().position().y, 0.5f + 0.3f); });
                  },
                  0.95f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- bodies made of several colliders, torque ----------------------------------------------

TEST_F(BulletPhysics, ABodyOfSeveralCollidersMovesAsOneAndReportsEachCollider) {
    Crate("Floor", {0, -0.5f, 0}, {20, 1, 20});
    auto cart = GameObject::Create("Cart");
    cart->transform().setPosition({0, 2, 0});
    cart->AddComponent<BoxCollider>()->setSize({2, 0.5f, 1});
    // The wheel gets a collider but no Rigidbody, so its shape belongs to the body of the cart.
    auto wheel = vyktest::Child(cart, "Wheel");
    wheel->transform().setLocalPosition({0.8f, -0.5f, 0});
    wheel->AddComponent<SphereCollider>()->setRadius(0.25f);
    auto rb = Dynamic(cart, 10);
    Steps(150);
    // The cart rests tipped on its wheel and its other end.
    EXPECT_NEAR((wheel->transform().position() - cart->transform().position()).magnitude(),
                std::sqrt(0.8f * 0.8f + 0.5f * 0.5f), 1e-4f);
    EXPECT_LT(rb->velocity.magnitude(), 0.05f);
    // Its radius is 0.25, so at this height the wheel touches the floor: the child's collider
    // carries the cart.
    EXPECT_LT(wheel->transform().position().y, 0.26f);
    // The centre of mass by volume: the box 1, the ball 4/3 pi 0.25^3.
    const float ball = 4.0f / 3 * 3.14159f * 0.015625f;
    // The box has a volume of 2 * 0.5 * 1 = 1 and the ball 0.0654, which puts the centre at 0.8 *
    // 0.0654 / 1.0654 = 0.049.
    EXPECT_NEAR(rb->centerOfMass.x, 0.8f * ball / (1 + ball), 1e-3f);
}

TEST_F(BulletPhysics, TorqueTurnsABodyByItsInertia) {
    auto box = Crate("Box", {0, 0, 0}, {2, 2, 2});
    auto rb = Dynamic(box, 6);
    rb->useGravity = false;
    Steps(1);
    // A cube of side 2 and mass 6: I = m (2^2 + 2^2) / 12 = 4.
    rb->AddTorque({0, 40, 0});
    Steps(1);
    // Without a mode the torque acts over the step: 40 / 4 = 10 rad/s^2 for 0.02 s gives 0.2
    // rad/s.
    EXPECT_NEAR(rb->angularVelocity.y, 40.0f / 4 * 0.02f, 1e-4f);
    // A push at the edge both moves it and turns it.
    rb->angularVelocity = Vector3::zero();
    rb->AddForceAtPosition({0, 0, 6}, box->transform().position() + Vector3(1, 0, 0),
                           ForceMode::Impulse);
    // No step lies between the push and this check: an impulse changes the velocities at once. 6 /
    // 6 = 1.
    EXPECT_NEAR(rb->velocity.z, 1.0f, 1e-5f);
    // The turning part is the arm (1, 0, 0) crossed with the push (0, 0, 6), which is -6 about y,
    // divided by the inertia 4.
    EXPECT_NEAR(rb->angularVelocity.y, -6.0f / 4, 1e-4f);
    const Vector3 edge = rb->GetPointVelocity(box->transform().position() + Vector3(1, 0, 0));
    // The speed of the body, 1, and what the spin adds at an arm of 1, which is 1.5.
    EXPECT_NEAR(edge.z, 1.0f + 1.5f, 1e-4f);
}

TEST_F(BulletPhysics, ABodyThatKeepsUprightIsPushedButNeverTurned) {
    Crate("Ground", {0, -0.5f, 0}, {20, 1, 20});
    for (bool frozen : {false, true}) {
        auto walker = GameObject::Create(frozen ? "Upright" : "Free");
        // Both walkers live in the same world, 6 m apart, so the first cannot disturb the second.
        walker->transform().setPosition({frozen ? 3.0f : -3.0f, 1, 0});
        auto capsule = walker->AddComponent<CapsuleCollider>();
        capsule->setRadius(0.4f);
        capsule->setHeight(2);
        auto rb = Dynamic(walker, 70);
        rb->freezeRotation = frozen;
        Steps(10);
        // A shove high on the body, and a spin.
        rb->AddForceAtPosition({0, 0, 300}, walker->transform().position() + Vector3(0, 0.9f, 0),
                               ForceMode::Impulse);
        rb->AddTorque({0, 500, 0}, ForceMode::Impulse);
        Steps(100);
        if (frozen) {
            // The shove must still move the body: freezing the rotation is not the same as fixing
            // it in place.
            EXPECT_GT(walker->transform().position().z, 0.5f);
            EXPECT_GT(Up(walker).y, 0.9999f);
            // Compared exactly, as a frozen body takes up no spin at all, not merely a small one.
            EXPECT_EQ(rb->angularVelocity, Vector3::zero());
        } else {
            EXPECT_LT(Up(walker).y, 0.999f);  // the shove tilted it
        }
    }
}

TEST_F(BulletPhysics, ACrateAtRestSleepsAndWakesWhereAScriptPutsIt) {
    Crate("Floor", {0, -0.5f, 0}, {40, 1, 40});
    auto crate = Crate("Crate", {0, 0.5f, 0});
    auto rb = Dynamic(crate);
    Steps(200);
    ASSERT_TRUE(rb->IsSleeping());
    // The floor has no Rigidbody and is not counted among the sleepers.
    EXPECT_EQ(runtime::PhysicsWorld::Current()->stats().sleeping, 1);
    // Put elsewhere, up in the air: it falls from there, and the queries find it there.
    crate->transform().setPosition({10, 3, 0});
    // One step has to take over the new position, wake the body and let it begin to fall.
    Steps(1);
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_NEAR(crate->transform().position().x, 10.0f, 1e-4f);
    EXPECT_LT(crate->transform().position().y, 3.0f);
    EXPECT_TRUE(host::Physics::Raycast({10, 10, 0}, {0, -1, 0}, 20));
    // The ball of radius 0.2 around y 0.5 does not reach the floor, so a hit could only be the
    // crate left behind at its old place.
    EXPECT_FALSE(host::Physics::CheckSphere({0, 0.5f, 0}, 0.2f));
    Steps(100);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f);
    // A static collider moved by a script is seen at the next step.
    auto post = Crate("Post", {0, 0.5f, 5});
    Steps(5);
    post->transform().setPosition({10, 0.5f, 0.6f});  // into the crate's side
    Steps(1);
    // At z 0.6 the post covers 0.1 to 1.1 and so overlaps the crate by 0.4. The check fails when
    // the crate is both asleep and not pushed away; either sign of a reaction is enough.
    EXPECT_FALSE(rb->IsSleeping() && crate->transform().position().z > -0.01f);
}

// ---- joints -------------------------------------------------------------------------------

TEST_F(BulletPhysics, AHingedPendulumSwingsAboutItsAxisAtItsLength) {
    // No connected body is set, so the hinge holds the bob to a fixed point of the world.
    auto bob = Crate("Bob", {2, 5, 0}, {0.4f, 0.4f, 0.4f});
    Dynamic(bob);
    auto hinge = bob->AddComponent<HingeJoint>();
    hinge->anchor = {-2, 0, 0};  // the pivot at (0, 5, 0)
    hinge->axis = {0, 0, 1};
    float lowest = 5;
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        const Vector3 p = bob->transform().position();
        // Checked at each step, not just at the end, so a joint that stretches for a moment is
        // caught as well.
        EXPECT_NEAR((p - Vector3(0, 5, 0)).magnitude(), 2.0f, 0.02f) << i;
        EXPECT_NEAR(p.z, 0.0f, 1e-3f) << i;
        lowest = std::min(lowest, p.y);
    }
    // The lowest point of a swing of length 2 about y 5 is 3.
    EXPECT_LT(lowest, 3.05f);  // it swung through the bottom
    EXPECT_EQ(runtime::PhysicsWorld::Current()->stats().joints, 1);
    // Disabling the component takes its joint out of the simulation, which the count shows after a
    // step.
    hinge->setEnabled(false);
    Steps(1);
    EXPECT_EQ(runtime::PhysicsWorld::Current()->stats().joints, 0);
}

TEST_F(BulletPhysics, AHingeStopsAtItsLimit) {
    auto door = Crate("Door", {0.5f, 0, 0}, {1, 2, 0.1f});
    auto rb = Dynamic(door);
    rb->useGravity = false;
    auto hinge = door->AddComponent<HingeJoint>();
    // The centre is at x 0.5, so this puts the hinge on the door's edge at x 0.
    hinge->anchor = {-0.5f, 0, 0};
    hinge->axis = {0, 1, 0};
    hinge->useLimits = true;
    hinge->minAngle = -45;
    hinge->maxAngle = 45;
    Steps(1);
    rb->angularVelocity = {0, 3, 0};
    // At 3 rad/s the door would turn about 206 degrees in these 1.2 s, so the limit is what stops
    // it.
    Steps(60);
    const float yaw = std::fabs(door->transform().eulerAngles().y);
    // Euler angles may run from 0 to 360, where a turn of -45 reads 315; this folds it back to 45,
    // so either direction is accepted.
    const float turned = yaw > 180 ? 360 - yaw : yaw;
    EXPECT_NEAR(turned, 45.0f, 3.0f);
}

TEST_F(BulletPhysics, AFixedJointHoldsTwoBodiesTogether) {
    auto top = Crate("Top", {0, 3, 0});
    auto rt = Dynamic(top);
    // The upper crate is not moved by gravity or by the weight hanging from it.
    rt->isKinematic = true;
    // Its top is at 2.3 and the underside of the other at 2.5. They do not touch, so the joint
    // alone carries it.
    auto low = Crate("Low", {0, 1.8f, 0});
    Dynamic(low, 5);
    auto joint = low->AddComponent<FixedJoint>();
    joint->connectedBody = rt;
    Steps(100);
    EXPECT_NEAR(low->transform().position().y, 1.8f, 0.02f);
    EXPECT_GT(Up(low).y, 0.999f);
}

TEST_F(BulletPhysics, AConeTwistJointKeepsALimbWithinItsCone) {
    auto torso = Crate("Torso", {0, 5, 0});
    Dynamic(torso)->isKinematic = true;
    auto arm = Crate("Arm", {0, 3.5f, 0}, {0.2f, 1, 0.2f});
    auto rb = Dynamic(arm);
    auto shoulder = arm->AddComponent<ConeTwistJoint>();
    shoulder->connectedBody = torso->GetComponent<Rigidbody>();
    // The upper end of the arm: 3.5 + 0.5 = 4.5, the point from which the swing is measured below.
    shoulder->anchor = {0, 0.5f, 0};
    // Points down along the arm, so the hanging arm is in the middle of the cone.
    shoulder->axis = {0, -1, 0};
    shoulder->swingLimit = 30;
    Steps(1);
    rb->velocity = {8, 0, 0};
    float widest = 0;
    for (int i = 0; i < 60; ++i) {
        Steps(1);
        const Vector3 down = (arm->transform().position() - Vector3(0, 4.5f, 0)).normalized();
        // The angle between the arm and straight down. The clamp is needed because rounding can
        // take the cosine slightly past 1, where acos gives NaN.
        widest = std::max(widest, std::acos(std::clamp(-down.y, -1.0f, 1.0f)) * Mathf::Rad2Deg);
    }
    EXPECT_GT(widest, 15.0f);  // free, it would swing past 90
    // Some give beyond the limit of 30 is accepted, as the arm meets it at speed.
    EXPECT_LT(widest, 36.0f);
}

// ---- determinism --------------------------------------------------------------------------

// A busy scene: a pile of crates and balls, a pendulum, a kinematic pusher.
std::vector<float> RunBusyScene(runtime::World& world) {
    world.Boot();
    Crate("Floor", {0, -0.5f, 0}, {40, 1, 40});
    std::vector<Ref<GameObject>> things;
    for (int i = 0; i < 30; ++i) {
        Ref<GameObject> g;
        // Columns 0.37 apart hold shapes about 1 wide, so neighbours start inside each other and
        // the solver has much to push apart. Contacts in such a number are where a dependence on
        // order would show.
        const Vector3 at(0.37f * (i % 5), 1 + 1.1f * (i / 5), 0.23f * (i % 3));
        if (i % 3 == 0) {
            g = GameObject::Create("Ball");
            g->transform().setPosition(at);
            g->AddComponent<SphereCollider>();
        } else {
            g = Crate("Crate", at);
            g->transform().setEulerAngles({float(i * 7), float(i * 13), 0});
        }
        // Masses from 1 to 4 and differing velocities, all computed from the index: nothing random
        // may enter, or the runs could not be compared.
        Dynamic(g, 1 + i % 4)->velocity = {0.3f * (i % 4), 0, -0.2f * (i % 5)};
        things.push_back(g);
    }
    auto bob = Crate("Bob", {8, 4, 0});
    Dynamic(bob);
    bob->AddComponent<HingeJoint>()->anchor = {-2, 0, 0};
    things.push_back(bob);
    auto pusher = Crate("Pusher", {-6, 0.5f, 0}, {1, 1, 4});
    auto prb = Dynamic(pusher);
    prb->isKinematic = true;
    for (int i = 0; i < 200; ++i) {
        // 0.04 m a step, or 2 m/s, from x -6 to almost 2, which drives the pusher through the
        // pile.
        prb->MovePosition({-6 + 0.04f * i, 0.5f, 0});
        world.RunFrames(1);
    }
    std::vector<float> out;
    for (auto& g : things) {
        const Vector3 p = g->transform().position();
        const Quaternion q = g->transform().rotation();
        // Seven floats for each object in the order of creation, so the same place in two results
        // means the same quantity.
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

TEST(BulletDeterminism, TheSameSceneGivesTheSamePositionsBitForBitInEveryNewWorld) {
    std::vector<std::vector<float>> runs;
    for (int run = 0; run < 3; ++run) {
        // A new world for each run, destroyed before the next begins, so a difference would point
        // to state that outlives a world.
        runtime::World world(OneStepPerFrame());
        // Accepts whatever scene is asked for and loads nothing, so the world holds just what the
        // function builds.
        world.SetSceneSource([](int, const std::string&) { return true; });
        runs.push_back(RunBusyScene(world));
    }
    // Needed before the comparison below, which reads the size of the first run from both. memcmp
    // compares bits, so 0 and -0 count as different, where == would not tell them apart.
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (int run = 1; run < 3; ++run)
        EXPECT_EQ(std::memcmp(runs[0].data(), runs[run].data(), runs[0].size() * sizeof(float)), 0)
            << run;
}

}  // namespace
