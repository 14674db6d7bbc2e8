// Physics: contacts and their reports, bodies, resolution, queries, shapes and layers.
#include "host/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "host/layers.h"
#include "host/object.h"
#include "host/registry.h"
#include "runtime/physics/physics.h"
#include "runtime/scene/files.h"
#include "world_fixture.h"

using namespace host;

namespace {

// Recorders are made by AddComponent without arguments, so they find the log through this pointer.
// It is null outside a running Physics test, and Note then drops the report.
std::vector<std::string>* g_log = nullptr;

// Writes "Object:Event:Other" for every contact report it gets.
struct Recorder : Component {
    // Enters and exits share this list in the order they arrive, so index 0 is the first enter of
    // a fresh Recorder.
    std::vector<Collision> collisions;
    // Logs the receiving object first and the other one last, so the two sides of one contact give
    // two different lines.
    void Note(const char* what, const Component& other) {
        if (g_log)
            g_log->push_back(gameObject().name() + ":" + what + ":" + other.gameObject().name());
    }
    void OnTriggerEnter(Collider& c) override { Note("TriggerEnter", c); }
    void OnTriggerExit(Collider& c) override { Note("TriggerExit", c); }
    void OnCollisionEnter(const Collision& c) override {
        // The collider in a Collision is the other side's, which is why it supplies the last part
        // of the line.
        Note("CollisionEnter", *c.collider);
        collisions.push_back(c);
    }
    void OnCollisionExit(const Collision& c) override {
        Note("CollisionExit", *c.collider);
        collisions.push_back(c);
    }
};

// Destroys whatever enters it, at once.
struct Shredder : Component {
    // The immediate form takes the object away in the middle of the reporting, before the other
    // side of the pair has had its call.
    void OnTriggerEnter(Collider& c) override {
        GameObject::DestroyImmediate(Ref<GameObject>(&c.gameObject()));
    }
};

using vyktest::OneStepPerFrame;

using Log = std::vector<std::string>;

class Physics : public vyktest::WorldTest {
  protected:
    // One fixed step in each frame makes RunFrames count physics steps, so the tests can speak of
    // "the next step" exactly. A step is 0.02 s: 50 of them make one second.
    Physics() : WorldTest(OneStepPerFrame()) {}
    void SetUp() override {
        // Set before Boot, so that no report from the first frames on can be missed.
        g_log = &log;
        world().Boot();
    }
    // The log is a member of this class and is destroyed before the base class with its world, so
    // the pointer must be cleared while the log still exists.
    void TearDown() override { g_log = nullptr; }

    // Makes a static collider: without a Rigidbody added through Body it never falls or moves by
    // itself. The order in which a test calls this matters, as reports follow the creation order
    // of the colliders.
    Ref<GameObject> Box(const std::string& name, Vector3 pos, Vector3 size = Vector3::one(),
                        bool trigger = false) {
        auto go = GameObject::Create(name);
        go->transform().setPosition(pos);
        auto c = go->AddComponent<BoxCollider>();
        c->setSize(size);
        c->setTrigger(trigger);
        go->AddComponent<Recorder>();
        return go;
    }
    Ref<GameObject> Ball(const std::string& name, Vector3 pos, float radius = 0.5f,
                         bool trigger = false) {
        auto go = GameObject::Create(name);
        go->transform().setPosition(pos);
        auto c = go->AddComponent<SphereCollider>();
        c->setRadius(radius);
        c->setTrigger(trigger);
        go->AddComponent<Recorder>();
        return go;
    }
    // A kinematic body stays where the test puts it yet still counts for contacts, which suits the
    // teleporting tests; the default one falls and collides.
    static Ref<Rigidbody> Body(const Ref<GameObject>& go, bool kinematic = false) {
        auto rb = go->AddComponent<Rigidbody>();
        rb->isKinematic = kinematic;
        return rb;
    }
    void Steps(int n) { world().RunFrames(n); }
    // Swapping empties the log as it is read, so each expectation covers just the steps since the
    // previous Take, and an expected empty log proves silence in that stretch.
    Log Take() {
        Log out;
        out.swap(log);
        return out;
    }

    Log log;
};

// ---- triggers ------------------------------------------------------------------------------

TEST_F(Physics, TriggerEnterAndExitAreReportedOncePerChangeToBothSides) {
    // The zone covers z 8 to 12 and the player's cube reaches z 0.5, so they start well apart.
    auto zone = Box("T", {0, 0, 10}, {4, 4, 4}, true);
    auto player = Box("Player", {0, 0, 0});
    Body(player, true);
    Steps(5);
    EXPECT_EQ(Take(), Log{});

    // Three rounds show that an ended contact leaves nothing behind: the second and third entries
    // are reported just like the first.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Teleported inside: reported at the next fixed step, once, however long it stays.
        player->transform().setPosition({0, 0, 10});
        Steps(1);
        EXPECT_EQ(Take(), (Log{"T:TriggerEnter:Player", "Player:TriggerEnter:T"}));
        for (int i = 0; i < 10; ++i) {
            // Moves from x 0 to 0.9 inside the zone. The cube's far face gets to 1.4, short of the
            // zone's at 2, so the overlap never breaks.
            player->transform().setPosition({0.1f * i, 0, 10});
            Steps(1);
        }
        EXPECT_EQ(Take(), Log{});
        player->transform().setPosition({0, 0, 0});
        Steps(1);
        EXPECT_EQ(Take(), (Log{"T:TriggerExit:Player", "Player:TriggerExit:T"}));
        Steps(5);
        EXPECT_EQ(Take(), Log{});
    }
}

// Wall and Other overlap each other as well, but both are solid and static, so that pair stays
// silent even after the zone gets its body.
TEST_F(Physics, ABodyOnEitherSideIsNeededForAReport) {
    auto zone = Box("T", {0, 0, 0}, {4, 4, 4}, true);
    auto wall = Box("Wall", {0, 0, 0});
    auto other = Box("Other", {0.5f, 0, 0});
    Steps(5);
    EXPECT_EQ(Take(), Log{});  // three overlapping static colliders: no reports at all

    // A body on the trigger's side is enough (a kinematic one counts).
    auto rb = Body(zone, true);
    // One step would be enough for the enters; the second shows that they are not repeated.
    Steps(2);
    EXPECT_EQ(Take(), (Log{"T:TriggerEnter:Wall", "Wall:TriggerEnter:T", "T:TriggerEnter:Other",
                           "Other:TriggerEnter:T"}));
    // Without it the pairs no longer count: they end.
    GameObject::Destroy(Ref<Component>(rb));
    // Only the Rigidbody was destroyed. All three objects and their colliders are still there and
    // still overlap, so the exits come from the loss of the body alone.
    Steps(2);
    EXPECT_EQ(Take(), (Log{"T:TriggerExit:Wall", "Wall:TriggerExit:T", "T:TriggerExit:Other",
                           "Other:TriggerExit:T"}));
}

struct EndCase {
    const char* name;
    bool onPlayerSide;  // the player's collider goes, or the trigger's
    // A plain function pointer is enough because the lambdas in the table capture nothing; it is
    // called with the object of the side that leaves.
    void (*end)(const Ref<GameObject>& go);
};
// gtest picks this overload up for its messages, so a failing row shows its name instead of the
// bytes of the struct.
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class PhysicsEnds : public Physics, public ::testing::WithParamInterface<EndCase> {};

// The side that leaves hears nothing, even where its object and Recorder live on, as when just a
// collider is disabled or destroyed. The other side gets exactly one exit.
TEST_P(PhysicsEnds, AContactEndedByTheOtherSideLeavingIsReportedToTheSideThatStays) {
    auto zone = Box("T", {0, 0, 0}, {4, 4, 4}, true);
    auto player = Box("Player", {0, 0, 0});
    Body(player, true);
    Steps(1);
    // One enter for each side. Taking them here leaves only the exit for the checks below.
    EXPECT_EQ(Take().size(), 2u);

    const EndCase& c = GetParam();
    c.end(c.onPlayerSide ? player : zone);
    Steps(3);
    if (c.onPlayerSide)
        EXPECT_EQ(Take(), Log{"T:TriggerExit:Player"});
    else
        EXPECT_EQ(Take(), Log{"Player:TriggerExit:T"});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PhysicsEnds,
    ::testing::Values(
        EndCase{"PlayerColliderDisabled", true,
                [](const Ref<GameObject>& g) { g->GetComponent<Collider>()->setEnabled(false); }},
        EndCase{"PlayerDeactivated", true, [](const Ref<GameObject>& g) { g->SetActive(false); }},
        EndCase{"PlayerDestroyed", true, [](const Ref<GameObject>& g) { GameObject::Destroy(g); }},
        EndCase{"PlayerColliderDestroyed", true,
                [](const Ref<GameObject>& g) {
                    // Passing the component rather than the object removes the collider alone; the
                    // player and its Recorder remain.
                    GameObject::Destroy(Ref<Component>(g->GetComponent<Collider>()));
                }},
        EndCase{"TriggerDisabled", false,
                [](const Ref<GameObject>& g) { g->GetComponent<Collider>()->setEnabled(false); }},
        EndCase{"TriggerDeactivated", false, [](const Ref<GameObject>& g) { g->SetActive(false); }},
        EndCase{"TriggerDestroyedNow", false,
                [](const Ref<GameObject>& g) { GameObject::DestroyImmediate(g); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Disabling counts when a step looks at the collider, not at the moment of the call, which is why
// a quick off and on goes unnoticed.
TEST_F(Physics, ADisabledColliderTakesNoPartUntilEnabledAgain) {
    auto zone = Box("T", {0, 0, 0}, {4, 4, 4}, true);
    auto player = Box("Player", {0, 0, 0});
    Body(player, true);
    player->GetComponent<Collider>()->setEnabled(false);
    Steps(3);
    EXPECT_EQ(Take(), Log{});
    player->GetComponent<Collider>()->setEnabled(true);
    Steps(1);
    EXPECT_EQ(Take().size(), 2u);
    // Off and on again between two steps: the contact goes on.
    player->GetComponent<Collider>()->setEnabled(false);
    player->GetComponent<Collider>()->setEnabled(true);
    Steps(3);
    EXPECT_EQ(Take(), Log{});
}

TEST_F(Physics, ReportsReachTheBodysObjectAndOnlyEnabledComponentsOfActiveObjects) {
    auto zone = Box("T", {0, 0, 0}, {4, 4, 4}, true);
    auto player = GameObject::Create("Player");
    Body(player, true);
    // The player has two Recorders, one of them disabled, so a single "Player" line in the log
    // shows that the muted one was passed over.
    player->AddComponent<Recorder>();
    auto muted = player->AddComponent<Recorder>();
    muted->setEnabled(false);
    auto feet = Box("Feet", {0, 0, 0});
    // Feet has a collider but no body of its own, so it belongs to the body of the parent above
    // it.
    feet->transform().SetParent(&player->transform());
    // Moved away only after the parenting, so that Feet goes along and both start outside the
    // zone.
    player->transform().setPosition({0, 0, 20});
    Steps(2);
    EXPECT_EQ(Take(), Log{});

    player->transform().setPosition({0, 0, 0});
    Steps(1);
    // The trigger sees the child's collider; the child and its body's object hear of it.
    EXPECT_EQ(Take(), (Log{"T:TriggerEnter:Feet", "Feet:TriggerEnter:T", "Player:TriggerEnter:T"}));
    EXPECT_EQ(feet->GetComponent<Collider>()->attachedRigidbody(),
              player->GetComponent<Rigidbody>());
}

TEST_F(Physics, ReportsComeInCreationOrderOfTheColliders) {
    auto a = Box("A", {0, 0, 0}, {2, 2, 2}, true);
    auto b = Box("B", {10, 0, 0}, {2, 2, 2}, true);
    // B covers x 9 to 11 and C x 9.5 to 11.5, so a ball at 10.2 is inside both. B and C overlap
    // too, but without a body that gives no report.
    auto c = Box("C", {10.5f, 0, 0}, {2, 2, 2}, true);
    auto player = Ball("Player", {0, 0, 0});
    Body(player, true);
    Steps(1);
    EXPECT_EQ(Take(), (Log{"A:TriggerEnter:Player", "Player:TriggerEnter:A"}));
    // From A into B and C at once: the exit first, then the enters in the order of creation.
    player->transform().setPosition({10.2f, 0, 0});
    Steps(1);
    EXPECT_EQ(Take(),
              (Log{"A:TriggerExit:Player", "Player:TriggerExit:A", "B:TriggerEnter:Player",
                   "Player:TriggerEnter:B", "C:TriggerEnter:Player", "Player:TriggerEnter:C"}));
}

// Here the body stands still and the collider without one moves, so steps must not take the place
// of a static collider as fixed.
TEST_F(Physics, AMovedStaticTriggerIsSeenAtTheNextStep) {
    auto zone = Box("T", {0, 0, 30}, {2, 2, 2}, true);
    auto player = Box("Player", {0, 0, 0});
    Body(player, true);
    Steps(2);
    zone->transform().setPosition({0, 0.5f, 0});
    Steps(1);
    EXPECT_EQ(Take(), (Log{"T:TriggerEnter:Player", "Player:TriggerEnter:T"}));
}

TEST_F(Physics, AHandlerThatDestroysTheOtherSideIsNotFollowedByCallsIntoIt) {
    auto zone = Box("T", {0, 0, 0}, {4, 4, 4}, true);
    // Box has already put a Recorder on the zone, so the enter is noted before the Shredder
    // destroys the player.
    zone->AddComponent<Shredder>();
    auto player = Box("Player", {0, 0, 20});
    Body(player, true);
    Steps(1);
    // The player's Recorder never speaks: it is gone before its own enter call, and the exit goes
    // to the zone only.
    player->transform().setPosition({0, 0, 0});
    Steps(3);
    // The trigger heard of it and of its end; the player was gone before its own call.
    EXPECT_EQ(Take(), (Log{"T:TriggerEnter:Player", "T:TriggerExit:Player"}));
    EXPECT_FALSE(player.alive());
}

TEST_F(Physics, TriggersFollowTheLayersOfTheirObjects) {
    const int enemies = 8, pickups = 9;
    ASSERT_TRUE(Layers::SetName(enemies, "Enemies"));
    ASSERT_TRUE(Layers::SetName(pickups, "Pickups"));
    auto coin = Box("Coin", {0, 0, 0}, {2, 2, 2}, true);
    coin->setLayer(pickups);
    auto player = Box("Player", {0, 0, 20});
    Body(player, true);
    host::Physics::IgnoreLayerCollision(enemies, pickups);
    // Asked with the layers the other way round than they were set: the rule holds for the pair,
    // not for an order.
    EXPECT_TRUE(host::Physics::GetIgnoreLayerCollision(pickups, enemies));
    Steps(1);

    // An enemy walks through the coin: the layers ignore each other.
    player->setLayer(enemies);
    player->transform().setPosition({0, 0, 0});
    Steps(3);
    EXPECT_EQ(Take(), Log{});
    // The same object on the default layer picks it up.
    player->setLayer(0);
    // The player has not moved since the ignored steps. The change of layer alone makes the
    // standing overlap count.
    Steps(1);
    EXPECT_EQ(Take(), (Log{"Coin:TriggerEnter:Player", "Player:TriggerEnter:Coin"}));

    // Queries find the coin by its layer.
    EXPECT_EQ(host::Physics::OverlapSphere({0, 0, 0}, 0.1f, LayerMask::GetMask({"Pickups"})).size(),
              1u);
    EXPECT_EQ(host::Physics::OverlapSphere({0, 0, 0}, 0.1f, LayerMask::GetMask({"Enemies"})).size(),
              0u);
}

// ---- bodies and contacts ------------------------------------------------------------------

TEST_F(Physics, AFallingBoxLandsOnTheFloorStopsAndReportsTheContactOnce) {
    // The floor's top is at y 0.5 and the crate is 1 high, so it rests with its centre at y 1
    // after a fall of 4 m.
    auto floor = Box("Floor", {0, 0, 0}, {20, 1, 20});
    auto box = Box("Crate", {0, 5, 0});
    auto rb = Body(box);
    Steps(150);
    EXPECT_NEAR(box->transform().position().y, 1.0f, 0.02f);
    EXPECT_NEAR(rb->velocity.y, 0.0f, 0.25f);  // at most one step of gravity
    EXPECT_EQ(Take(), (Log{"Floor:CollisionEnter:Crate", "Crate:CollisionEnter:Floor"}));

    const Collision& hit = box->GetComponent<Recorder>()->collisions.at(0);
    EXPECT_EQ(hit.gameObject, floor);
    // The other side is the floor, which has no body, so there is none to name.
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_GT(hit.normal.y, 0.99f);  // from the floor towards the crate
    EXPECT_NEAR(hit.point.y, 0.5f, 0.05f);
    // The floor came at the crate upwards at about the speed of a 4 m fall.
    EXPECT_NEAR(hit.relativeVelocity.y, std::sqrt(2 * 9.81f * 4.0f), 0.3f);
    // The floor's record of the same contact is the mirror image: it names the crate's body, and
    // its normal points down, away from the crate.
    const Collision& seen = floor->GetComponent<Recorder>()->collisions.at(0);
    EXPECT_EQ(seen.rigidbody, rb);
    EXPECT_LT(seen.normal.y, -0.99f);

    // Thrown up, it leaves the floor once, and comes back once.
    rb->AddForce({0, 8, 0}, ForceMode::VelocityChange);
    // Ten steps are 0.2 s. The crate is then still rising at about 8 - 1.96 = 6 m/s, so only the
    // exit can have been reported.
    Steps(10);
    EXPECT_EQ(Take(), (Log{"Floor:CollisionExit:Crate", "Crate:CollisionExit:Floor"}));
    // The flight lasts about 2 * 8 / 9.81 = 1.63 s, or 82 steps, so 150 steps leave time to land
    // and settle.
    Steps(150);
    EXPECT_EQ(Take(), (Log{"Floor:CollisionEnter:Crate", "Crate:CollisionEnter:Floor"}));
    EXPECT_NEAR(box->transform().position().y, 1.0f, 0.02f);
}

struct DropCase {
    const char* name;
    float speed;      // downwards, m/s
    float thickness;  // of the floor
    bool sphere;
};
void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

class PhysicsDrops : public Physics, public ::testing::WithParamInterface<DropCase> {};

// Looking for overlap only at the end of each step would not do. At 120 m/s a body moves 2.4 m a
// step: from y 3 it would be at about 0.6 and then at -1.8, wholly below a floor 0.05 thick.
TEST_P(PhysicsDrops, AFastBodyLandsOnAThinFloorRatherThanGoingThrough) {
    const DropCase& c = GetParam();
    // The centre is lowered by half the thickness, which keeps the top at y 0. Every row then
    // rests at y 0.5, box or ball.
    Box("Floor", {0, -c.thickness / 2, 0}, {20, c.thickness, 20});
    auto body = c.sphere ? Ball("Body", {0, 3, 0}) : Box("Body", {0, 3, 0});
    auto rb = Body(body);
    rb->velocity = {0, -c.speed, 0};
    Steps(100);
    EXPECT_NEAR(body->transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(rb->velocity.y, 0.0f, 0.25f);
}

// The rows run from 0.04 m a step, less than the floor's thickness, to 2.4 m a step, many times
// more than it.
INSTANTIATE_TEST_SUITE_P(
    Speeds, PhysicsDrops,
    ::testing::Values(DropCase{"Walk", 2, 0.1f, false}, DropCase{"Fall", 15, 0.2f, false},
                      DropCase{"Fast", 40, 0.1f, false}, DropCase{"VeryFast", 120, 0.05f, false},
                      DropCase{"BallFall", 15, 0.2f, true}, DropCase{"BallFast", 60, 0.05f, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Physics, ABodyIsPushedOutOfAWallAlongTheShortestWayAndStopsThere) {
    // Half the wall and half the crate meet at x 1, so a crate at 0.8 is 0.2 deep along x but 5.5
    // deep along y and z. The shortest way out is +x, against its velocity.
    Box("Wall", {0, 0, 0}, {1, 10, 10});
    auto box = Box("Crate", {0.8f, 0, 0});
    auto rb = Body(box);
    rb->useGravity = false;
    rb->velocity = {-3, 0, 0};
    // The solver takes it out over a few steps, and leaves it drifting away slowly (nothing
    // holds it: no gravity, no floor).
    Steps(25);
    EXPECT_NEAR(box->transform().position().x, 1.05f, 0.06f);
    EXPECT_NEAR(box->transform().position().y, 0.0f, 1e-3f);
    // The speed of 3 into the wall has to be gone: what is left points away from it or is zero.
    EXPECT_GE(rb->velocity.x, 0.0f);
    EXPECT_LT(rb->velocity.magnitude(), 0.5f);
}

TEST_F(Physics, TwoBodiesShareThePushByMass) {
    auto a = Ball("A", {0, 0, 0});
    auto b = Ball("B", {0.8f, 0, 0});
    auto ra = Body(a), rb = Body(b);
    ra->useGravity = rb->useGravity = false;
    // A keeps the default mass. Each is moved in inverse proportion to its mass, so with 1 against
    // 3 the overlap of 0.2 splits into about 0.15 for A and 0.05 for B.
    rb->mass = 3;
    Steps(25);
    // 0.2 of overlap: the light one takes three quarters of it.
    const float movedA = -a->transform().position().x;
    const float movedB = b->transform().position().x - 0.8f;
    // At least the whole overlap is undone; it may be more, since the two go on drifting apart.
    // The share is therefore measured against the distance really moved.
    EXPECT_GE(movedA + movedB, 0.2f);
    EXPECT_NEAR(movedA / (movedA + movedB), 0.75f, 0.03f);
    // They part slowly, with equal and opposite momentum.
    EXPECT_LT(ra->velocity.magnitude(), 0.5f);
    EXPECT_NEAR(ra->velocity.x + 3 * rb->velocity.x, 0.0f, 1e-3f);
    EXPECT_EQ(Take(), (Log{"A:CollisionEnter:B", "B:CollisionEnter:A", "A:CollisionExit:B",
                           "B:CollisionExit:A"}));
}

TEST_F(Physics, ACapsuleCharacterStandsOnTheFloor) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    auto hero = GameObject::Create("Hero");
    hero->transform().setPosition({0, 3, 0});
    auto capsule = hero->AddComponent<CapsuleCollider>();
    capsule->setRadius(0.4f);
    // The height includes the round ends, so the centre stands 0.9 above the floor's top at y 0.
    capsule->setHeight(1.8f);
    Body(hero);
    Steps(120);
    EXPECT_NEAR(hero->transform().position().y, 0.9f, 0.02f);
}

TEST_F(Physics, KinematicBodiesIgnoreGravityAndMoveWhenTold) {
    auto lift = Box("Lift", {0, 2, 0});
    auto rb = Body(lift, true);
    // On a kinematic body the impulse is dropped, not stored: the velocity is still zero after the
    // 20 steps.
    rb->AddForce({0, 100, 0}, ForceMode::Impulse);
    Steps(20);
    EXPECT_EQ(lift->transform().position(), Vector3(0, 2, 0));
    EXPECT_EQ(rb->velocity, Vector3::zero());
    // The move is kept for the next step, so the transform read right after the call still has the
    // old place.
    rb->MovePosition({0, 3, 0});
    EXPECT_EQ(lift->transform().position(), Vector3(0, 2, 0));  // at the next step
    Steps(1);
    EXPECT_EQ(lift->transform().position(), Vector3(0, 3, 0));
}

TEST_F(Physics, AKinematicLiftCarriesABodyUp) {
    auto lift = Box("Lift", {0, 0, 0}, {4, 1, 4});
    auto lrb = Body(lift, true);
    auto crate = Box("Crate", {0, 1, 0});
    Body(crate);
    // Lets the crate settle on the lift before the ride starts.
    Steps(10);
    for (int i = 1; i <= 50; ++i) {
        // Rises by 0.02 m a step, that is 1 m/s, up to y 1. The crate's centre rides 1 above the
        // lift's and should end at y 2.
        lrb->MovePosition({0, 0.02f * i, 0});
        Steps(1);
    }
    EXPECT_NEAR(crate->transform().position().y, 2.0f, 0.05f);
}

struct ForceCase {
    const char* name;
    ForceMode mode;
    // True if AddForce itself changes the velocity; false if the change waits for the next step.
    bool immediate;
    Vector3 expected;  // velocity after one step, for (0, 0, 10) on a mass of 2
};
void PrintTo(const ForceCase& c, std::ostream* os) {
    *os << c.name;
}

class PhysicsForces : public Physics, public ::testing::WithParamInterface<ForceCase> {};

// With (0, 0, 10) on a mass of 2 and a step of 0.02 s, the impulse gives 10 / 2 = 5 and the
// velocity change 10. The force gives 10 / 2 * 0.02 = 0.1 and the acceleration 10 * 0.02 = 0.2, as
// mass does not count there.
TEST_P(PhysicsForces, ForcesChangeTheVelocityByMode) {
    const ForceCase& c = GetParam();
    auto ball = Ball("Ball", {0, 0, 0});
    auto rb = Body(ball);
    rb->useGravity = false;
    rb->mass = 2;
    rb->AddForce({0, 0, 10}, c.mode);
    EXPECT_EQ(rb->velocity, c.immediate ? c.expected : Vector3::zero());
    Steps(1);
    EXPECT_NEAR(rb->velocity.z, c.expected.z, 1e-5f);
    // The step updates the velocity first and then moves by the new one. Had it used the old one,
    // the "Force" and "Acceleration" rows would not have moved yet.
    EXPECT_NEAR(ball->transform().position().z, c.expected.z * 0.02f, 1e-5f);
    Steps(1);  // a force lasts one step; a velocity stays
    EXPECT_NEAR(rb->velocity.z, c.expected.z, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PhysicsForces,
    ::testing::Values(ForceCase{"Impulse", ForceMode::Impulse, true, {0, 0, 5}},
                      ForceCase{"VelocityChange", ForceMode::VelocityChange, true, {0, 0, 10}},
                      ForceCase{"Force", ForceMode::Force, false, {0, 0, 0.1f}},
                      ForceCase{"Acceleration", ForceMode::Acceleration, false, {0, 0, 0.2f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Physics, GravityAndDragShapeTheFall) {
    auto ball = Ball("Ball", {0, 100, 0});
    auto rb = Body(ball);
    Steps(50);  // one second
    // Fifty steps of 0.02 s at 9.81 add up to one second of gravity, with no drag to reduce it.
    EXPECT_NEAR(rb->velocity.y, -9.81f, 1e-3f);
    host::Physics::setGravity({0, -1, 0});
    EXPECT_EQ(host::Physics::gravity(), Vector3(0, -1, 0));
    rb->velocity = Vector3::zero();
    rb->drag = 5;
    Steps(1);
    // The step adds gravity first, -1 * 0.02, and then applies the drag as a factor of 1 - 5 *
    // 0.02 = 0.9, which gives -0.018.
    EXPECT_NEAR(rb->velocity.y, -0.02f * 0.9f, 1e-6f);
}

// Asleep, the ball does not even feel gravity. The push that wakes it is sideways, so the later
// drop in y shows that gravity acts on it again.
TEST_F(Physics, ASleepingBodyStaysUntilWokenByAForce) {
    auto ball = Ball("Ball", {0, 10, 0});
    auto rb = Body(ball);
    rb->Sleep();
    Steps(10);
    EXPECT_EQ(ball->transform().position(), Vector3(0, 10, 0));
    EXPECT_TRUE(rb->IsSleeping());
    rb->AddForce({1, 0, 0}, ForceMode::VelocityChange);
    EXPECT_FALSE(rb->IsSleeping());
    Steps(1);
    EXPECT_LT(ball->transform().position().y, 10.0f);
}

TEST_F(Physics, TheSameSceneRunsTheSameWay) {
    // Builds the scene, runs it for two seconds and clears it away. It is called twice in one
    // world, so whatever the first run left behind could disturb the second.
    auto run = [this] {
        std::vector<Ref<GameObject>> crates;
        Box("Floor", {0, 0, 0}, {20, 1, 20});
        for (int i = 0; i < 6; ++i) {
            // Each crate is set a little aside from and above the last, with its own sideways
            // speed, so that they tumble over one another instead of making a tidy stack.
            crates.push_back(Box("C" + std::to_string(i), {0.3f * i, 2.0f + 1.1f * i, 0.1f * i}));
            Body(crates.back())->velocity = {0.5f, 0, -0.2f * i};
        }
        Steps(100);
        std::vector<Vector3> out;
        for (auto& c : crates) out.push_back(c->transform().position());
        // Takes away the floor as well as the crates; the two steps after it let the destruction
        // take effect before the next run builds its own.
        for (GameObject* root : world().Roots()) GameObject::Destroy(Ref<GameObject>(root));
        Steps(2);
        return out;
    };
    const auto first = run();
    const auto second = run();
    EXPECT_EQ(first, second);
}

// ---- queries ------------------------------------------------------------------------------

struct RayCase {
    const char* name;
    Vector3 origin, direction;
    float maxDistance;
    int32_t mask;  // -1: every layer; 0: the default raycast layers
    bool triggers;
    const char* hit;  // "" for none
    // Measured in world units along the ray; the expected point is worked out from it too.
    float distance;
    Vector3 normal;
};
void PrintTo(const RayCase& c, std::ostream* os) {
    *os << c.name;
}

class PhysicsRays : public Physics, public ::testing::WithParamInterface<RayCase> {
  protected:
    // Lays out one scene for all the rows, with its shapes far enough apart for each ray to meet
    // only the ones it is meant for.
    void Build() {
        ASSERT_TRUE(Layers::SetName(10, "Props"));
        Box("Crate", {0, 0, 5});                             // faces at z 4.5 and 5.5
        Ball("Ball", {0, 0, 10}, 1);                         // surface at z 9
        Box("Zone", {0, 0, 2}, {1, 1, 1}, true);             // a trigger, face at z 1.5
        Box("Prop", {3, 0, 5})->setLayer(10);                // on "Props"
        Box("Ghost", {-3, 0, 5})->setLayer(2);               // on "Ignore Raycast"
        auto turned = Box("Turned", {0, 10, 5}, {2, 2, 2});  // turned 45 degrees about z
        turned->transform().setEulerAngles({0, 0, 45});
        auto pill = GameObject::Create("Pill");  // a capsule along x
        pill->transform().setPosition({0, -10, 5});
        auto cap = pill->AddComponent<CapsuleCollider>();
        cap->setDirection(0);
        cap->setRadius(0.5f);
        // The length includes the ends, so the pill reaches from x -1.5 to 1.5.
        cap->setHeight(3);
    }
};

TEST_P(PhysicsRays, RaycastFindsTheNearestShapeWithItsPointAndNormal) {
    Build();
    Steps(1);
    const RayCase& c = GetParam();
    // The table writes the default layers as 0, so a row cannot ask for an empty mask.
    const LayerMask mask = c.mask == 0 ? host::Physics::DefaultRaycastLayers : LayerMask(c.mask);
    RaycastHit hit;
    const bool found =
        host::Physics::Raycast(c.origin, c.direction, hit, c.maxDistance, mask, c.triggers);
    if (std::string(c.hit).empty()) {
        // gtest evaluates the streamed text only when the expectation fails, that is when there
        // was a hit, so the collider is not read after a miss.
        EXPECT_FALSE(found) << hit.collider->gameObject().name();
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(hit.collider->gameObject().name(), c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    EXPECT_NEAR((hit.normal - c.normal).magnitude(), 0.0f, 1e-4f) << hit.normal;
    // The direction is brought to unit length here, so the row with (0, 0, 7) must still report
    // 4.5 and not a fraction of its vector.
    const Vector3 point = c.origin + c.direction.normalized() * c.distance;
    EXPECT_NEAR((hit.point - point).magnitude(), 0.0f, 1e-4f) << hit.point;
    EXPECT_EQ(hit.transform(), &hit.collider->transform());
}

// Half the diagonal of the 2 by 2 box, about 1.414: turned by 45 degrees it reaches that far up
// and sideways. At x 0.3 its top is at 10 + 1.414 - 0.3 = 11.114, so a ray from y 15 travels
// 3.886.
const float kDiag = std::sqrt(2.0f);
// A shape that holds the origin is not hit: from z 5 inside the crate the ray goes on to the
// ball's surface at z 9, a distance of 4. "JustLongEnough" shows that the maximum distance is
// inclusive. A mask of 1 is layer 0 alone, which misses the prop on layer 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsRays,
    ::testing::Values(
        RayCase{
            "BoxFace", {0, 0, 0}, {0, 0, 1}, Mathf::Infinity, 0, false, "Crate", 4.5f, {0, 0, -1}},
        RayCase{"DirectionNeedNotBeUnit",
                {0, 0, 0},
                {0, 0, 7},
                Mathf::Infinity,
                0,
                false,
                "Crate",
                4.5f,
                {0, 0, -1}},
        RayCase{"TriggerWhenAsked",
                {0, 0, 0},
                {0, 0, 1},
                Mathf::Infinity,
                0,
                true,
                "Zone",
                1.5f,
                {0, 0, -1}},
        RayCase{"TooShort", {0, 0, 0}, {0, 0, 1}, 4.4f, 0, false, "", 0, {}},
        RayCase{"JustLongEnough", {0, 0, 0}, {0, 0, 1}, 4.5f, 0, false, "Crate", 4.5f, {0, 0, -1}},
        RayCase{"FromInsideTheCrateItIsNotHit",
                {0, 0, 5},
                {0, 0, 1},
                Mathf::Infinity,
                0,
                false,
                "Ball",
                4,
                {0, 0, -1}},
        RayCase{"FromInsideTheBallNothingElse",
                {0, 0, 10},
                {0, 0, 1},
                Mathf::Infinity,
                0,
                false,
                "",
                0,
                {}},
        RayCase{
            "SphereTop", {0, 5, 10}, {0, -1, 0}, Mathf::Infinity, 0, false, "Ball", 4, {0, 1, 0}},
        RayCase{
            "BackFace", {0, 0, 20}, {0, 0, -1}, Mathf::Infinity, 0, false, "Ball", 9, {0, 0, 1}},
        RayCase{"Miss", {0, 0, 0}, {0, 1, 0}, 3, -1, true, "", 0, {}},
        RayCase{"LayerInMask",
                {3, 0, 0},
                {0, 0, 1},
                Mathf::Infinity,
                -1,
                false,
                "Prop",
                4.5f,
                {0, 0, -1}},
        RayCase{"LayerNotInMask", {3, 0, 0}, {0, 0, 1}, Mathf::Infinity, 1, false, "", 0, {}},
        RayCase{"OnlyThatLayer", {0, 0, 0}, {0, 0, 1}, Mathf::Infinity, 1 << 10, false, "", 0, {}},
        RayCase{
            "IgnoreRaycastByDefault", {-3, 0, 0}, {0, 0, 1}, Mathf::Infinity, 0, false, "", 0, {}},
        RayCase{"IgnoreRaycastWhenAsked",
                {-3, 0, 0},
                {0, 0, 1},
                Mathf::Infinity,
                -1,
                false,
                "Ghost",
                4.5f,
                {0, 0, -1}},
        RayCase{"TurnedBoxSlope",
                {0.3f, 10 + 5, 5},
                {0, -1, 0},
                Mathf::Infinity,
                0,
                false,
                "Turned",
                5 - kDiag + 0.3f,
                {0.7071068f, 0.7071068f, 0}},
        RayCase{"TurnedBoxFace",
                {-5, 10 + 0.5f, 5},
                {1, 0, 0},
                Mathf::Infinity,
                0,
                false,
                "Turned",
                5 - (kDiag - 0.5f),
                {-0.7071068f, 0.7071068f, 0}},
        RayCase{"CapsuleSide",
                {0.5f, -5, 5},
                {0, -1, 0},
                Mathf::Infinity,
                0,
                false,
                "Pill",
                4.5f,
                {0, 1, 0}},
        RayCase{"CapsuleEnd",
                {-5, -10, 5},
                {1, 0, 0},
                Mathf::Infinity,
                0,
                false,
                "Pill",
                3.5f,
                {-1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Physics, RaycastAllListsEveryHitNearestFirst) {
    // The far box is made first, so a list in creation order would come out the wrong way round.
    Box("Far", {0, 0, 9});
    Box("Near", {0, 0, 3});
    Box("Zone", {0, 0, 6}, {1, 1, 1}, true);
    Steps(1);
    auto names = [](const std::vector<RaycastHit>& hits) {
        std::vector<std::string> out;
        for (const auto& h : hits) out.push_back(h.collider->gameObject().name());
        return out;
    };
    // Without the last argument triggers are left out, so Zone appears only in the call that asks
    // for it.
    EXPECT_EQ(names(host::Physics::RaycastAll({0, 0, 0}, {0, 0, 1})),
              (std::vector<std::string>{"Near", "Far"}));
    auto all = host::Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, LayerMask::Everything(), true);
    EXPECT_EQ(names(all), (std::vector<std::string>{"Near", "Zone", "Far"}));
    EXPECT_NEAR(all[1].distance, 5.5f, 1e-5f);
    // The limit cuts the list: Near's face is at 2.5, within 5, and Far's at 8.5 is beyond it.
    EXPECT_EQ(names(host::Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 5)),
              (std::vector<std::string>{"Near"}));
}

TEST_F(Physics, QueriesSeeCollidersAddedSinceTheLastStepWhereTheyAreNow) {
    // No step has run before the first ray, so the query itself has to take in the new collider
    // and its later place.
    auto crate = Box("Crate", {0, 0, 0});
    crate->transform().setPosition({0, 0, 5});  // placed after its collider was added
    EXPECT_TRUE(host::Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10));
    // Switching the collider off reaches the queries at once, with no step or sync in between.
    crate->GetComponent<Collider>()->setEnabled(false);
    EXPECT_FALSE(host::Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10));
    crate->GetComponent<Collider>()->setEnabled(true);
    Steps(1);
    // Moved after the step: the queries keep the stepped place until a sync.
    crate->transform().setPosition({0, 0, 50});
    EXPECT_TRUE(host::Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10));
    // After the sync the face is at z 49.5: out of reach for the ray of 10 but not for the one of
    // 100.
    host::Physics::SyncTransforms();
    EXPECT_FALSE(host::Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10));
    EXPECT_TRUE(host::Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100));
}

TEST_F(Physics, OverlapSphereFindsWhatItTouchesInCreationOrder) {
    Box("Crate", {2, 0, 0});                      // nearest face at x 1.5
    Ball("Ball", {0, 2.4f, 0});                   // surface at y 1.9
    Box("Zone", {-1.2f, 0, 0}, {1, 1, 1}, true);  // face at x -0.7
    Box("Away", {0, 0, 3});
    auto pill = GameObject::Create("Pill");
    pill->transform().setPosition({0, -2.9f, 0});
    // The capsule keeps its default size, which the top at -1.9 shows to reach 1 from its centre.
    pill->AddComponent<CapsuleCollider>();  // top at y -1.9
    Steps(1);
    auto names = [](const std::vector<Ref<Collider>>& found) {
        std::vector<std::string> out;
        for (const auto& c : found) out.push_back(c->gameObject().name());
        return out;
    };
    // Unlike the raycasts, this query includes triggers unless told otherwise: Zone is in the list
    // without being asked for.
    EXPECT_EQ(names(host::Physics::OverlapSphere({0, 0, 0}, 2.0f)),
              (std::vector<std::string>{"Crate", "Ball", "Zone", "Pill"}));
    EXPECT_EQ(names(host::Physics::OverlapSphere({0, 0, 0}, 2.0f, LayerMask::Everything(), false)),
              (std::vector<std::string>{"Crate", "Ball", "Pill"}));
    // At 1.4 the crate's face at 1.5 is just out of reach, as are the ball and the pill at 1.9;
    // Zone's face at 0.7 is not.
    EXPECT_EQ(names(host::Physics::OverlapSphere({0, 0, 0}, 1.4f)),
              (std::vector<std::string>{"Zone"}));
    EXPECT_EQ(names(host::Physics::OverlapSphere({0, 0, 0}, 2.0f, LayerMask::None())),
              (std::vector<std::string>{}));
    // This sphere lies wholly inside the box "Away": being within a solid counts as touching it.
    EXPECT_TRUE(host::Physics::CheckSphere({0, 0, 3}, 0.1f));
    EXPECT_FALSE(host::Physics::CheckSphere({0, 0, 10}, 0.1f));
}

TEST_F(Physics, SphereCastStopsWhereTheSphereFirstTouches) {
    Box("Wall", {0, 0, 10}, {10, 10, 1});  // face at z 9.5
    Box("Post", {3, 0, 5});                // an edge of it at x 2.5, z 4.5
    Steps(1);
    RaycastHit hit;
    // The distance is how far the centre travels, so a radius of 1 stops it at 9.5 - 1 = 8.5. The
    // post's side at x 2.5 is too far off to be touched.
    ASSERT_TRUE(host::Physics::SphereCast({0, 0, 0}, 1, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Wall");
    EXPECT_NEAR(hit.distance, 8.5f, 1e-4f);
    EXPECT_NEAR((hit.point - Vector3(0, 0, 9.5f)).magnitude(), 0, 1e-4f);
    EXPECT_NEAR((hit.normal - Vector3(0, 0, -1)).magnitude(), 0, 1e-4f);
    // Passing by the post's edge: the round of the sphere meets it.
    ASSERT_TRUE(host::Physics::SphereCast({1.9f, 0, 0}, 1, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Post");
    // The edge is 2.5 - 1.9 = 0.6 to the side of the path. A sphere of radius 1 meets it when its
    // centre is sqrt(1 - 0.36) = 0.8 short of z 4.5, that is at 3.7.
    const float expected = 4.5f - std::sqrt(1.0f - 0.6f * 0.6f);
    EXPECT_NEAR(hit.distance, expected, 1e-4f);
    EXPECT_NEAR((hit.point - Vector3(2.5f, 0, 4.5f)).magnitude(), 0, 1e-3f);
    // A sphere that starts overlapping the post does not report it.
    ASSERT_TRUE(host::Physics::SphereCast({3, 0, 4}, 1, {0, 0, 1}, hit));
    // The sphere starts at z 4 and already reaches z 5, past the post's face at 4.5, so the cast
    // goes on to the wall behind.
    EXPECT_EQ(hit.collider->gameObject().name(), "Wall");
}

// ---- shapes -------------------------------------------------------------------------------

TEST_F(Physics, ShapesFollowTheWorldTransformOfTheirObject) {
    auto parent = GameObject::Create("Parent");
    parent->transform().setPosition({10, 0, 0});
    parent->transform().setLocalScale({2, 2, 2});
    auto child = GameObject::Create("Child");
    // With false the child's local values stay as they are, so the parent's place and scale of 2
    // act on it in full.
    child->transform().SetParent(&parent->transform(), false);
    child->transform().setLocalPosition({1, 0, 0});
    child->transform().setLocalEulerAngles({0, 90, 0});
    auto box = child->AddComponent<BoxCollider>();
    box->setSize({1, 2, 3});
    box->setCenter({0, 0, 1});
    // Centre: 10 + 2 * (1 + the local forward turned to the right) = (14, 0, 0).
    const Bounds b = box->bounds();
    EXPECT_NEAR((b.center - Vector3(14, 0, 0)).magnitude(), 0, 1e-4f) << b.center;
    // The scale doubles the size to 2 by 4 by 6, and the turn of 90 degrees about y swaps x and z,
    // giving 6 by 4 by 2.
    EXPECT_NEAR((b.size() - Vector3(6, 4, 2)).magnitude(), 0, 1e-4f) << b.size();
    // From above, the nearest point is straight down on the top face, at half the height of 4.
    EXPECT_NEAR((box->ClosestPoint({14, 10, 0}) - Vector3(14, 2, 0)).magnitude(), 0, 1e-4f);
    EXPECT_EQ(box->ClosestPoint({14, 0.5f, 0}), Vector3(14, 0.5f, 0));  // inside

    auto ball = child->AddComponent<SphereCollider>();
    child->transform().setLocalScale({1, 3, 1});
    // The parent's 2 and the child's (1, 3, 1) make a scale of (2, 6, 2). A sphere cannot be
    // stretched, so its default radius of 0.5 grows by the largest, to 3.
    EXPECT_NEAR(ball->bounds().extents.x, 0.5f * 6, 1e-4f);  // largest axis of the lossy scale
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    auto rb = parent->AddComponent<Rigidbody>();
    // The body was added after the collider and on the parent, and the collider still finds it.
    EXPECT_EQ(box->attachedRigidbody(), rb);
}

TEST_F(Physics, ABallDroppedOnARampSlidesDownItWithoutSinkingIn) {
    auto ramp = Box("Ramp", {0, 0, 0}, {20, 1, 6});
    ramp->transform().setEulerAngles({0, 0, 20});  // rises towards +x
    auto ball = Ball("Ball", {2, 3, 0});
    Body(ball);
    Steps(60);
    const Vector3 at = ball->transform().position();
    EXPECT_LT(at.x, 1.0f);  // it went downhill
    // ClosestPoint gives the spot on the ramp nearest to the ball's centre, so a ball that just
    // touches has a gap equal to its radius. Less would mean that it sinks in, more that it
    // floats.
    const float gap = (ramp->GetComponent<Collider>()->ClosestPoint(at) - at).magnitude();
    EXPECT_NEAR(gap, 0.5f, 0.02f);
}

TEST_F(Physics, ACrateSlidesOverTheSeamsOfATiledFloorWithoutCatching) {
    // Without friction, so that only a catch at a seam could slow it.
    for (int i = 0; i < 12; ++i)
        Box("Tile" + std::to_string(i), {float(i), 0, 0})->GetComponent<Collider>()->setFriction(0);
    // Sliding towards the tiles made first, placed so that six steps on its front edge is 2 mm
    // over the first seam (at x 10.5): less than it sinks into the floor in a step.
    const float start = 10.5f + 0.4f - 0.002f + 6 * 0.08f;
    // The start works out at x 11.378 with the front edge at 10.978. Six steps of 4 * 0.02 = 0.08
    // bring that edge to 10.498, just past the seam.
    auto crate = Box("Crate", {start, 1, 0}, {0.8f, 1, 0.8f});
    crate->GetComponent<Collider>()->setFriction(0);
    auto rb = Body(crate);
    // Rests the crate on the tiles first, so that the slide starts from a settled contact.
    Steps(5);
    rb->velocity = {-4, 0, 0};
    Steps(100);  // two seconds: eight tiles
    EXPECT_NEAR(rb->velocity.x, -4.0f, 0.02f);
    // A hundred steps of 0.08 m make 8 m, which ends at about x 3.4, still over the tiles.
    EXPECT_NEAR(crate->transform().position().x, start - 8.0f, 0.03f);
    EXPECT_NEAR(crate->transform().position().y, 1.0f, 0.01f);
}

// ---- layers -------------------------------------------------------------------------------

TEST_F(Physics, LayersHaveEngineNamesAndTheGameNamesMore) {
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(Layers::NameToLayer("Water"), 4);
    EXPECT_EQ(Layers::LayerToName(5), "UI");
    EXPECT_EQ(Layers::LayerToName(3), "");
    // An index past the last layer, 31, gives the same empty name as a layer without one.
    EXPECT_EQ(Layers::LayerToName(32), "");
    EXPECT_EQ(Layers::NameToLayer("Player"), -1);
    EXPECT_EQ(Layers::NameToLayer(""), -1);
    EXPECT_FALSE(Layers::SetName(4, "Lava"));  // the engine's
    EXPECT_TRUE(Layers::SetName(12, "Player"));
    EXPECT_EQ(Layers::NameToLayer("Player"), 12);
    // An unknown name adds no bit: the mask has layer 0 and layer 12 and nothing for "Nothing".
    EXPECT_EQ(LayerMask::GetMask({"Default", "Player", "Nothing"}).value, 1 | (1 << 12));
    EXPECT_TRUE(LayerMask::Everything().Contains(31));
    EXPECT_FALSE(LayerMask::None().Contains(0));
    EXPECT_FALSE(host::Physics::DefaultRaycastLayers.Contains(2));
    // Drops the names the game gave and keeps the engine's own, as the two lookups after it show.
    Layers::Reset();
    EXPECT_EQ(Layers::NameToLayer("Player"), -1);
    EXPECT_EQ(Layers::NameToLayer("UI"), 5);
}

TEST_F(Physics, NamesFromAnEarlierRunAreGone) {
    // Runs after the test above in the same process: a fresh World starts from the engine's.
    Layers::SetName(13, "Temporary");
    // The old world is destroyed before the new one is made, so two never exist side by side.
    world_.reset();
    world_ = std::make_unique<runtime::World>(OneStepPerFrame());
    EXPECT_EQ(Layers::NameToLayer("Temporary"), -1);
}

TEST_F(Physics, ComponentsAreRegisteredWithTheirFields) {
    struct Expect {
        const char* type;
        std::vector<const char*> fields;
    };
    for (const Expect& e :
         {Expect{"Rigidbody",
                 {"mass", "isKinematic", "useGravity", "drag", "velocity", "angularVelocity"}},
          Expect{"BoxCollider", {"isTrigger", "center", "size"}},
          Expect{"SphereCollider", {"isTrigger", "center", "radius"}},
          Expect{"CapsuleCollider", {"isTrigger", "center", "radius", "height", "direction"}}}) {
        const TypeInfo* t = Registry::Find(e.type);
        // Fatal, because the loop below goes through the pointer.
        ASSERT_NE(t, nullptr) << e.type;
        for (const char* f : e.fields) EXPECT_NE(t->FindField(f), nullptr) << e.type << "." << f;
    }
    EXPECT_EQ(FieldTypeOf<LayerMask>().kind, FieldKind::LayerMask);
    auto go = GameObject::Create("Made by name");
    // Adds the component from its registered type alone, without naming the class in the call; the
    // cast below confirms which one was made.
    auto c = go->AddComponent(*Registry::Find("SphereCollider"));
    ASSERT_TRUE(c);
    EXPECT_TRUE(c.As<SphereCollider>());
    EXPECT_EQ(Registry::Find("Collider")->add, nullptr);  // abstract
}

TEST_F(Physics, StepsWithManyCollidersAtRestTestFewPairs) {
    // A field of 900 static crates and 100 resting bodies: the broadphase keeps to neighbours.
    for (int x = 0; x < 30; ++x)
        for (int z = 0; z < 30; ++z) Box("S", {x * 3.0f, 0, z * 3.0f});
    // The bodies stand on the first 100 crates in rows of 30. Each bottom face is at y 0.5,
    // exactly on the crate's top, so they touch from the start.
    std::vector<Ref<Rigidbody>> bodies;
    for (int i = 0; i < 100; ++i)
        bodies.push_back(Body(Box("B", {(i % 30) * 3.0f, 1.0f, (i / 30) * 3.0f})));
    Steps(20);
    auto* physics = runtime::PhysicsWorld::Current();
    ASSERT_NE(physics, nullptr);
    const auto s = physics->stats();
    EXPECT_EQ(s.colliders, 1000);
    EXPECT_EQ(s.bodies, 100);
    // Testing each of the 1000 colliders against every other would take 499,500 pairs. The limit
    // allows two for each body, and the crates, static and 3 apart, need none.
    EXPECT_LE(s.candidatePairs, 200);
    EXPECT_EQ(s.contacts, 100);  // each body on its crate
    // Guards the balance of the tree: one that had grown into a long chain over 1000 colliders
    // would be far higher.
    EXPECT_LE(s.treeHeight, 24);
    Take();
}

}  // namespace

// ---- colliders beyond the physical range ---------------------------------------------------

namespace {

struct FarCollider {
    const char* name;
    // Only the inner part of a JSON object: the test writes the opening brace and the name before
    // it and the closing brace after it.
    std::string object;  // the keys of /Bad after its name
    std::string error;   // what `vyk check` says, after "/Bad: "
    const char* type;    // in the log line
};

// Unlike Physics, this fixture does not boot in SetUp, because the scene source has to be in place
// before Boot loads from it.
class FarColliders : public vyktest::WorldTest, public ::testing::WithParamInterface<FarCollider> {
  protected:
    FarColliders() : vyktest::WorldTest(OneStepPerFrame()) {}
};

// A street of blocks on a ground, a ball dropped on it, and one collider beyond the range among
// them: the scene loads, the collider takes no part (with a line in the log), and the rest of
// the physics goes on.
TEST_P(FarColliders, AreNamedByTheCheckAndLeftOutOfThePhysics) {
    const FarCollider& c = GetParam();
    // The ground's top is at y 0, so a ball of radius 0.5 comes to rest at y 0.5.
    std::string objects =
        "{\"name\": \"Ground\", \"transform\": {\"position\": [0, -0.5, 0]}, \"components\": "
        "[{\"type\": \"BoxCollider\", \"size\": [200, 1, 200]}]},\n";
    // Places the blocks 6 apart from x -72 to 66, standing on the ground at z 20. They give the
    // physics a scene of some size that the bad collider could upset.
    for (int i = 0; i < 24; ++i)
        objects += "{\"name\": \"Block " + std::to_string(i) +
                   "\", \"transform\": {\"position\": [" + std::to_string(i * 6 - 72) +
                   ", 5, 20]}, \"components\": [{\"type\": \"BoxCollider\", \"size\": [4, 10, "
                   "4]}]},\n";
    objects +=
        "{\"name\": \"Ball\", \"transform\": {\"position\": [0, 3, 0]}, \"components\": "
        "[{\"type\": \"Rigidbody\"}, {\"type\": \"SphereCollider\", \"radius\": 0.5}]},\n";
    const std::string text =
        "{\"objects\": [\n" + objects + "{\"name\": \"Bad\", " + c.object + "}]}";

    // The folder need not exist, as the only scene is handed over as text.
    runtime::SceneLibrary lib("/nonexistent-vyk-scenes");
    lib.SetText("Start.json", text);
    const auto report = lib.Check();
    // Exactly one error: the ground, the blocks and the ball must pass the check, and the bad
    // collider must not be named twice.
    ASSERT_EQ(report.errors.size(), 1u) << c.name;
    EXPECT_NE(report.errors[0].find("/Bad: " + c.error), std::string::npos) << report.errors[0];

    world().SetSceneSource(lib.Source());
    world().Boot();
    // Two seconds. The ball falls 2.5 m, which takes about 0.7 s, so it has long been at rest when
    // it is looked at.
    world().RunFrames(100);
    EXPECT_TRUE(LogHas(std::string("physics: /Bad: ") + c.type + " outside the physical range"))
        << c.name;
    EXPECT_NEAR(GameObject::Find("Ball")->transform().position().y, 0.5f, 0.05f) << c.name;
    RaycastHit hit;
    // Falls from y 50 onto the first block, whose top is at y 10. It shows that queries still find
    // the right shape with the bad collider in the scene.
    ASSERT_TRUE(host::Physics::Raycast({-72, 50, 20}, Vector3::down(), hit)) << c.name;
    EXPECT_EQ(hit.collider->gameObject().name(), "Block 0");
    // Moved back into the range by the game, it takes part again.
    auto bad = GameObject::Find("Bad");
    bad->transform().setPosition({0, 0, -30});
    bad->transform().setLocalScale(Vector3::one());
    // Undoes every cause the table uses, whichever one the row has: place and scale above, then
    // size, radius, height and centre here.
    for (const auto& col : bad->GetComponents<Collider>()) {
        if (auto* box = dynamic_cast<BoxCollider*>(col.get())) box->setSize({2, 2, 2});
        if (auto* s = dynamic_cast<SphereCollider*>(col.get())) s->setRadius(1);
        if (auto* k = dynamic_cast<CapsuleCollider*>(col.get())) {
            k->setRadius(1);
            k->setHeight(2);
        }
        col->setCenter(Vector3::zero());
    }
    world().RunFrames(2);
    // Each repaired shape reaches 1 above its centre at y 0, higher than the ground's top, so a
    // ray from above meets it first.
    ASSERT_TRUE(host::Physics::Raycast({0, 50, -30}, Vector3::down(), hit)) << c.name;
    EXPECT_EQ(hit.collider->gameObject().name(), "Bad") << c.name;
}

// Left open after the type, so that a row can add more keys; the row itself closes the object and
// the list with "}]".
const std::string kBox = "\"components\": [{\"type\": \"BoxCollider\"";

// The limits apply to the collider in the world, after its transform. "LampOfNegativeSize" has an
// ordinary size, and its scale makes it too large; "FarAway" has an ordinary centre, but its
// object's position is reported as the collider's centre. The two rows with a Rigidbody show that
// having a body makes no difference.
INSTANTIATE_TEST_SUITE_P(
    Physics, FarColliders,
    ::testing::Values(
        FarCollider{"TallBox", kBox + ", \"size\": [1, 1e38, 1]}]",
                    "BoxCollider.size: larger than the physical range", "BoxCollider"},
        FarCollider{"LessTallBox", kBox + ", \"size\": [1, 1e34, 1]}]",
                    "BoxCollider.size: larger than the physical range", "BoxCollider"},
        FarCollider{"LampOfNegativeSize",
                    "\"transform\": {\"scale\": -1e38}, " + kBox + ", \"size\": [0.3, 4, 0.3]}]",
                    "BoxCollider.size: larger than the physical range", "BoxCollider"},
        FarCollider{"HugeSphere",
                    "\"components\": [{\"type\": \"SphereCollider\", \"radius\": 1e38}]",
                    "SphereCollider.radius: larger than the physical range", "SphereCollider"},
        FarCollider{"LongCapsule",
                    "\"components\": [{\"type\": \"CapsuleCollider\", \"height\": 3e38}]",
                    "CapsuleCollider.height: larger than the physical range", "CapsuleCollider"},
        FarCollider{"FarAway", "\"transform\": {\"position\": [1e38, 0, 0]}, " + kBox + "}]",
                    "BoxCollider.center: outside the physical range", "BoxCollider"},
        FarCollider{"JustBeyond", "\"transform\": {\"position\": [0, 0, -100001]}, " + kBox + "}]",
                    "BoxCollider.center: outside the physical range", "BoxCollider"},
        FarCollider{"FarCentre", kBox + ", \"center\": [0, 1e37, 0]}]",
                    "BoxCollider.center: outside the physical range", "BoxCollider"},
        FarCollider{"OnABody",
                    "\"transform\": {\"position\": [0, 20, 0]}, \"components\": [{\"type\": "
                    "\"Rigidbody\"}, {\"type\": \"BoxCollider\", \"size\": [1e38, 1, 1]}]",
                    "BoxCollider.size: larger than the physical range", "BoxCollider"},
        FarCollider{"BodyFarAway",
                    "\"transform\": {\"position\": [0, 1e38, 0]}, \"components\": [{\"type\": "
                    "\"Rigidbody\"}, {\"type\": \"SphereCollider\"}]",
                    "SphereCollider.center: outside the physical range", "SphereCollider"}),
    [](const ::testing::TestParamInfo<FarCollider>& info) { return std::string(info.param.name); });

}  // namespace
