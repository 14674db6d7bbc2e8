// The game's figures move: a fighter's limbs walk, run, aim, shoot, jump, crouch and die as its
// controllers drive its animator; a held gun goes where the hand goes; an enemy's limbs fall
// apart as ragdoll bodies; a car's wheels roll with
// its speed and the front ones steer; a helicopter's rotors spin only while it is flown. Each
// case places the game's own templates (scenes/templates) on a ground.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "host/animation.h"
#include "host/character.h"
#include "host/physics.h"
#include "host/shooter.h"
#include "host/time.h"
#include "host/vehicles.h"
#include "host/weapons.h"
#include "kits_fixture.h"
#include "runtime/input.h"
#include "runtime/scene/files.h"

using namespace host;

namespace {

// Puts the game's own templates on a flat ground and reads the pose of their parts after running
// the world. The templates come from the scenes folder, so renaming a part such as "Leg L" or
// changing a pose there can fail these tests with no change in the code.
class Figures : public vyktest::KitsTest {
  protected:
    void SetUp() override {
        KitsTest::SetUp();
        // One unit thick and centred at -0.5, so its top is at y = 0 and heights read in the tests
        // are heights above the ground.
        Wall("Ground", {0, -0.5f, 0}, {400, 1, 400});
    }
    Ref<GameObject> Place(const std::string& name, Vector3 at) {
        Template t = lib_.FindTemplate(name);
        EXPECT_TRUE(t) << name;
        auto go = GameObject::Instantiate(t);
        go->transform().setPosition(at);
        return go;
    }
    // A fighter walked by the character controller, as the player on foot.
    Ref<GameObject> Walker(Vector3 at = {}) {
        auto go = Place("Fighter", at);
        auto capsule = go->AddComponent<CapsuleCollider>();
        // A capsule 1.8 high centred at 0.9 reaches from 0 to 1.8, so the figure's origin is at
        // its feet.
        capsule->setCenter({0, 0.9f, 0});
        capsule->setRadius(0.4f);
        capsule->setHeight(1.8f);
        auto body = go->AddComponent<Rigidbody>();
        body->mass = 70;
        // Keeps the physics from tipping the capsule over; without it a walking figure could fall
        // on its side.
        body->freezeRotation = true;
        go->AddComponent<CharacterController>();
        return go;
    }
    // A held control stays down until it is released with false, unlike a Tap, so a test has to
    // let go before it can expect the figure to come to rest.
    void Hold(const std::string& control, bool on) {
        runtime::InputState::Of(world()).SetHeld(control, on);
    }
    // The path starts below g, with a slash between levels, as in "Body/Arm R".
    static Transform& Part(GameObject& g, const char* path) {
        Transform* t = g.transform().Find(path);
        EXPECT_TRUE(t) << path;
        return *t;
    }
    // The swing of a limb about its pivot's right, in degrees: forward below 0, as its pose
    // tracks give it.
    static float Swing(Transform& limb) {
        // Turns the limb's rest direction, straight down, by its pose. Hanging gives (0, -1, 0)
        // and so 0 degrees; pointing straight ahead gives (0, 0, 1) and so -90; pointing back
        // gives 90. A lean to the side lies in x and does not count.
        const Vector3 down = limb.localRotation() * Vector3::down();
        return std::atan2(-down.z, -down.y) * Mathf::Rad2Deg;
    }

    runtime::SceneLibrary lib_{std::string(VYK_SOURCE_DIR) + "/scenes"};
};

// ---- fighters ------------------------------------------------------------------------------

struct Gait {
    const char* name;
    std::vector<const char*> held;
    const char* state;
    float minSwing;  // degrees either way that the legs reach over a cycle
    // GoogleTest prints a failing parameter through this function; the name says more than the raw
    // bytes of the struct.
    friend void PrintTo(const Gait& g, std::ostream* os) { *os << g.name; }
};

class Gaits : public Figures, public ::testing::WithParamInterface<Gait> {};

TEST_P(Gaits, TheLegsSwingAsTheControllerMoves) {
    const Gait& g = GetParam();
    auto walker = Walker();
    auto animator = walker->GetComponent<Animator>();
    ASSERT_TRUE(animator);
    // Lets the figure settle on the ground and into Idle before a control is pressed.
    world().RunSeconds(0.5);
    for (const char* c : g.held) Hold(c, true);
    // Time to pick up speed and blend into the gait, so that the second measured below holds none
    // of the start.
    world().RunSeconds(1.5);
    EXPECT_EQ(animator->currentState(), g.state);
    // Over a second the legs go forward and back, each the other way from the other.
    float lo = 0, hi = 0;
    bool opposite = true;
    // 50 frames are one second. The extremes are taken from the left leg; the check for opposite
    // signs covers the right one.
    for (int f = 0; f < 50; ++f) {
        world().RunFrames(1);
        const float l = Swing(Part(*walker, "Leg L")), r = Swing(Part(*walker, "Leg R"));
        lo = std::min(lo, l);
        hi = std::max(hi, l);
        // The product is positive when both legs are on the same side. Within 5 degrees of upright
        // the legs are passing each other and their signs may briefly agree, so that part of the
        // cycle is left out.
        if (std::fabs(l) > 5 && l * r > 0) opposite = false;
    }
    EXPECT_LE(lo, -g.minSwing);
    EXPECT_GE(hi, g.minSwing);
    EXPECT_TRUE(opposite) << "the legs swing together";
    for (const char* c : g.held) Hold(c, false);
    world().RunSeconds(1.5);
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_NEAR(Swing(Part(*walker, "Leg L")), 0, 0.5f) << "the legs stand straight again";
}

// Walking sideways has no state of its own: it must play Walk with the same reach as going
// forward. Running needs both controls held.
INSTANTIATE_TEST_SUITE_P(OnFoot, Gaits,
                         ::testing::Values(Gait{"Walk", {"Forward"}, "Walk", 20},
                                           Gait{"Run", {"Forward", "Run"}, "Run", 35},
                                           Gait{"Sideways", {"Left"}, "Walk", 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Figures, AFighterOffTheGroundFallsAndStandsWhenItLands) {
    auto walker = Walker({0, 6, 0});
    auto animator = walker->GetComponent<Animator>();
    // In 0.4 s a body falls less than 1 unit at ordinary gravity, so from 6 up it is still well in
    // the air.
    world().RunSeconds(0.4);
    EXPECT_EQ(animator->currentState(), "Fall");
    // A hanging arm gives -1 here; above -0.7 means it is raised by more than about 45 degrees.
    // The height is used and not Swing, because an arm going out to the side hardly shows in
    // Swing.
    EXPECT_GT((Part(*walker, "Body/Arm L").localRotation() * Vector3::down()).y, -0.7f)
        << "the arms go out in the fall";
    world().RunSeconds(2);
    EXPECT_EQ(animator->currentState(), "Idle");
}

TEST_F(Figures, TheShooterRaisesTheGunArmAndEveryShotKicksIt) {
    auto walker = Walker();
    auto weapons = walker->AddComponent<WeaponController>();
    WeaponData pistol;
    pistol.rateOfFire = 2;
    weapons->weapons = {pistol};
    auto shooter = walker->AddComponent<ShooterManager>();
    auto animator = walker->GetComponent<Animator>();
    world().RunSeconds(0.5);
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_NEAR(Swing(Part(*walker, "Body/Arm R")), 0, 10);

    // Aiming is switched on without any input, so the change from Idle to Aim comes from the
    // shooter alone.
    shooter->alwaysAim = true;
    world().RunSeconds(0.5);
    EXPECT_EQ(animator->currentState(), "Aim");
    // -90 would be level, straight ahead; 10 degrees are left for the pose.
    EXPECT_LT(Swing(Part(*walker, "Body/Arm R")), -80) << "the gun arm points ahead";

    ASSERT_TRUE(shooter->Shoot());
    // Four frames (0.08 s) are enough to be in the kick and too few for it to be over. An angle
    // beyond -90 means the hand is above the shoulder.
    world().RunFrames(4);
    EXPECT_EQ(animator->currentState(), "Shoot");
    EXPECT_LT(Swing(Part(*walker, "Body/Arm R")), -95) << "the shot kicks the arm up";
    world().RunSeconds(0.6);
    EXPECT_EQ(animator->currentState(), "Aim");
}

// Crouching and dying, from the controls and the health: the state, how low the body is and
// that the figure stands again afterwards.
struct Stance {
    const char* name;
    bool crouch;   // tapped once, then again at the end
    bool walk;     // Forward held meanwhile
    float damage;  // taken (health 100)
    const char* state;
    float bodyBelow;  // the body's height above the feet is under this
};

class Stances : public Figures, public ::testing::WithParamInterface<Stance> {};

TEST_P(Stances, TheFigureGoesDownAndStandsAgain) {
    const Stance& c = GetParam();
    auto walker = Walker();
    auto health = walker->AddComponent<HealthController>();
    auto animator = walker->GetComponent<Animator>();
    world().RunSeconds(0.5);
    // The standing height is measured and not written down, so the return at the end is compared
    // with this very figure.
    const float standing = Part(*walker, "Body").localPosition().y;
    auto& input = runtime::InputState::Of(world());
    // Crouching is a switch: this tap turns it on and it stays on with no control held. The second
    // tap below turns it off.
    if (c.crouch) input.Tap("Crouch");
    if (c.walk) Hold("Forward", true);
    if (c.damage > 0) health->Damage(c.damage);
    world().RunSeconds(1);
    EXPECT_EQ(animator->currentState(), c.state);
    EXPECT_LT(Part(*walker, "Body").localPosition().y, c.bodyBelow);
    // Only a case that takes the full 100 health ends on the ground, so the lying pose is checked
    // for that one alone.
    if (c.damage >= 100) {
        // Lying on its back: the head level with the body, the legs along the ground.
        EXPECT_LT(Part(*walker, "Body/Head").position().y, 0.5f);
        EXPECT_LT(Part(*walker, "Leg L").position().y, 0.3f);
    }
    if (c.walk) Hold("Forward", false);
    if (c.crouch) input.Tap("Crouch");
    // Restoring the health has to bring a dead figure back to its feet too, not just refill the
    // number.
    if (c.damage > 0) health->ResetHealth();
    world().RunSeconds(1);
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_NEAR(Part(*walker, "Body").localPosition().y, standing, 0.02f);
    EXPECT_NEAR(Part(*walker, "Leg L").localPosition().y, 0.9f, 0.01f) << "the hips back up";
}

INSTANTIATE_TEST_SUITE_P(Poses, Stances,
                         ::testing::Values(Stance{"Crouch", true, false, 0, "Crouch", 0.9f},
                                           Stance{"CrouchedWalk", true, true, 0, "Crouch Walk",
                                                  0.95f},
                                           Stance{"Dead", false, false, 100, "Dead", 0.3f},
                                           // Hurt but alive it stays up.
                                           Stance{"Hurt", false, false, 40, "Idle", 1.3f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A revive offer stops the game (time scale 0): the fighter is down on its knees at once, and
// lies down once the game runs again.
TEST_F(Figures, AFighterDownWhileTheGameIsStoppedKneelsAtOnce) {
    auto walker = Walker();
    auto health = walker->AddComponent<HealthController>();
    auto animator = walker->GetComponent<Animator>();
    world().RunSeconds(0.5);
    // Frames go on but game time does not, so a pose that needs time to play would not show. The
    // fall must therefore already begin on its knees.
    Time::setTimeScale(0);
    health->Damage(100);
    world().RunFrames(3);
    EXPECT_EQ(animator->currentState(), "Dead");
    // Together the two bounds keep the body between 0.6 and 0.9: lower than standing, higher than
    // lying.
    EXPECT_LT(Part(*walker, "Body").localPosition().y, 0.9f) << "on its knees";
    EXPECT_GT(Part(*walker, "Body").localPosition().y, 0.6f) << "not yet lying";
    Time::setTimeScale(1);
    world().RunSeconds(0.5);
    EXPECT_LT(Part(*walker, "Body/Head").position().y, 0.5f) << "then on its back";
}

TEST_F(Figures, AJumpDrawsTheKneesUp) {
    auto walker = Walker();
    auto animator = walker->GetComponent<Animator>();
    world().RunSeconds(0.5);
    runtime::InputState::Of(world()).Tap("Jump");
    // Still in the air after 0.35 s. The state has the same name as in a plain drop, so the limbs
    // must show the difference: knees drawn up, and arms swung ahead where a drop spreads them.
    world().RunSeconds(0.35);
    ASSERT_EQ(animator->currentState(), "Fall");
    EXPECT_LT(Swing(Part(*walker, "Leg L")), -40) << "the knee comes up ahead";
    EXPECT_LT(Swing(Part(*walker, "Body/Arm R")), -30) << "the arms reach ahead, not out";
    world().RunSeconds(2);
    EXPECT_EQ(animator->currentState(), "Idle");
}

TEST_F(Figures, AnEnemysPistolIsInItsHandAndAimsWithTheArm) {
    auto target = Character("Player", {0, 0, 0});
    target->setTag("Player");
    auto enemy = Place("Enemy", {0, 0, 60});  // out of sight: it stands
    // The player is at the origin and the enemy on the +z side, so half a turn makes it face the
    // player.
    enemy->transform().setRotation(Quaternion::Euler(0, 180, 0));
    auto ai = enemy->GetComponent<AIShooterController>();
    ai->target = target;
    world().RunSeconds(0.5);
    Transform& pistol = Part(*enemy, "Pistol");
    auto held = pistol.gameObject().GetComponent<HeldItem>();
    ASSERT_TRUE(held && held->held());
    Transform& hand = Part(*enemy, "Figure/Body/Arm R/Hand");
    // The pistol is not a child of the hand but follows it, so the distance between them is what
    // shows that it is held.
    EXPECT_LT((pistol.position() - hand.position()).magnitude(), 0.15f);
    EXPECT_LT(pistol.forward().y, -0.9f) << "at rest the gun hangs down with the arm";
    // Closer, it sees the player and aims: the gun points at the player.
    enemy->transform().setPosition({0, 0, 20});
    world().RunSeconds(1);
    ASSERT_TRUE(ai->seesTarget());
    const Vector3 toPlayer =
        (target->transform().position() - enemy->transform().position()).normalized();
    // 0.9 is the cosine of about 26 degrees. The line is taken between the two origins, while the
    // gun is off to one side at arm's height, so it cannot match exactly.
    EXPECT_GT(Vector3::Dot(pistol.forward(), toPlayer), 0.9f);
    EXPECT_LT(std::fabs(pistol.up().x) + std::fabs(pistol.up().z), 0.5f) << "upright";
}

// Covers the three states of the hand in turn: none, one that hangs below the gun itself, and a
// separate object. In the first two the gun must keep the place its parent gives it.
TEST_F(Figures, AHeldItemStaysPutWithoutAHandOrWithItsOwnChildAsTheHand) {
    auto holder = GameObject::Create("Holder");
    auto gun = GameObject::Create("Gun");
    gun->transform().SetParent(&holder->transform(), false);
    gun->transform().setLocalPosition({1, 2, 3});
    auto sight = GameObject::Create("Sight");
    sight->transform().SetParent(&gun->transform(), false);
    sight->transform().setLocalPosition({0, 0, 1});
    auto none = gun->AddComponent<HeldItem>();
    world().RunFrames(2);
    EXPECT_FALSE(none->held());
    EXPECT_EQ(gun->transform().position(), Vector3(1, 2, 3));
    none->hand = sight;
    world().RunFrames(2);
    EXPECT_FALSE(none->held()) << "its own child would be chased for ever";
    EXPECT_EQ(gun->transform().position(), Vector3(1, 2, 3));
    // A hand elsewhere: it follows, and stays in its place in the hierarchy.
    auto hand = GameObject::Create("Hand");
    hand->transform().setPosition({5, 0, 0});
    hand->transform().setRotation(Quaternion::Euler(0, 90, 0));
    none->hand = hand;
    // The offset is in the hand's own axes. The hand at (5, 0, 0) is turned 90 degrees, so its
    // forward is +x and one unit ahead of it is (6, 0, 0).
    none->position = {0, 0, 1};
    world().RunFrames(1);
    EXPECT_TRUE(none->held());
    EXPECT_LT((gun->transform().position() - Vector3(6, 0, 0)).magnitude(), 1e-4f);
    EXPECT_LT((gun->transform().forward() - Vector3(1, 0, 0)).magnitude(), 1e-4f);
    // Following is done by moving the gun, not by hanging it under the hand, so it must still
    // belong to the holder.
    EXPECT_EQ(gun->transform().parent(), &holder->transform());
}

// ---- enemies -------------------------------------------------------------------------------

TEST_F(Figures, AnEnemyWalksUpAimsAndShootsWithItsFigure) {
    auto target = Character("Player", {0, 0, 0});
    target->setTag("Player");
    auto enemy = Place("Enemy", {0, 0, 25});
    auto ai = enemy->GetComponent<AIShooterController>();
    ASSERT_TRUE(ai);
    ai->target = target;
    // The animator sits on the child "Figure", not on the enemy's own object, so it has to be
    // looked up there.
    auto figure = enemy->transform().Find("Figure");
    ASSERT_TRUE(figure);
    auto animator = figure->gameObject().GetComponent<Animator>();
    ASSERT_TRUE(animator);
    world().RunSeconds(0.6);
    EXPECT_TRUE(ai->isChasing());
    EXPECT_EQ(animator->currentState(), "Aim Walk")
        << "it closes in at its walking speed, its gun raised at the player";
    // Long enough to come from 25 units to its fighting distance and fire. The half unit allowed
    // covers where it comes to a halt.
    world().RunSeconds(6);
    EXPECT_LE((enemy->transform().position() - target->transform().position()).magnitude(),
              ai->fightDistance + 0.5f);
    EXPECT_GT(ai->shots(), 0);
    // It fires again and again, so the moment of the check may fall in a shot or between two; both
    // are right.
    EXPECT_TRUE(animator->currentState() == "Aim" || animator->currentState() == "Shoot")
        << animator->currentState();
}

TEST_F(Figures, AnEnemyKnockedDownFallsApartIntoItsLimbs) {
    auto enemy = Place("Enemy", {0, 0, 0});
    auto ragdoll = enemy->GetComponent<Ragdoll>();
    auto limbs = enemy->GetComponent<RagdollLimbs>();
    ASSERT_TRUE(ragdoll && limbs);
    world().RunFrames(2);
    Transform& head = Part(*enemy, "Figure/Body/Head");
    Transform& leg = Part(*enemy, "Figure/Leg L");
    auto shooter = GameObject::Create("Shooter");
    // The shot comes from in front, on the +z side, and the hit position is on the front of the
    // chest.
    shooter->transform().setPosition({0, 1.5f, 6});
    DamageRecord hit;
    hit.activeRagdoll = true;
    hit.hitPosition = {0, 1.5f, 0.2f};
    hit.sender = shooter;
    ragdoll->ActivateRagdoll(hit);
    // Checked with no frame in between: the limbs must be simulated as soon as the call returns.
    ASSERT_TRUE(limbs->simulated());
    EXPECT_EQ(limbs->bodies().size(), 6u) << "body, head, two arms, two legs";
    // Each limb's body wraps its own shapes: a leg's capsule hangs down from the hip.
    auto legCapsule = leg.gameObject().GetComponent<CapsuleCollider>();
    ASSERT_TRUE(legCapsule);
    // The centre is in the leg's own space, with the hip at 0. A leg about 0.9 long has its middle
    // near -0.45, so a capsule centred on the hip or much shorter than the leg would fail.
    EXPECT_LT(legCapsule->center().y, -0.3f);
    EXPECT_GT(legCapsule->height(), 0.8f);
    world().RunSeconds(3);
    // The ground's top is at 0, so the two bounds show that the head has come down and has not
    // sunk through.
    EXPECT_LT(head.position().y, 0.8f) << "the head lies on the ground";
    EXPECT_GT(head.position().y, -0.1f) << "and not under it";
}

// ---- vehicles ------------------------------------------------------------------------------

// The wheel's roll about the car's right (from its hub's direction) and its steering about the
// car's up (from its axle's), in degrees.
float Roll(Transform& wheel) {
    // The hub points forward at rest, which gives 0. Rolling forward tips it down, and (0, -1, 0)
    // gives 90, so forward is positive. The angle jumps from 180 to -180, which callers must undo.
    const Vector3 hub = wheel.localRotation() * Vector3::forward();
    return std::atan2(-hub.y, hub.z) * Mathf::Rad2Deg;
}
float Steering(Transform& wheel) {
    Vector3 axle = wheel.localRotation() * Vector3::up();
    // Axles may point to either side of the car. Turning them all to the left makes straight ahead
    // read 0 on both sides; when a wheel turns right, its left end moves forward and the angle is
    // positive.
    if (axle.x > 0) axle = axle * -1.0f;
    return std::atan2(axle.z, -axle.x) * Mathf::Rad2Deg;
}

TEST_F(Figures, ADrivenCarsWheelsRollWithItsSpeedAndTheFrontOnesSteer) {
    auto car = Place("Car", {0, 0.2f, 0});
    // A kinematic body ignores forces, so the car has to be freed before it can settle and be
    // driven.
    car->GetComponent<Rigidbody>()->isKinematic = false;
    auto controller = car->GetComponent<CarController>();
    Transform& fl = Part(*car, "Wheel FL");
    Transform& rr = Part(*car, "Wheel RR");
    world().RunSeconds(1);
    // Read after a second, when the car has settled from its drop of 0.2, so that rolling while it
    // lands does not count.
    const float parked = Roll(rr);
    world().RunSeconds(1);
    EXPECT_NEAR(Roll(rr), parked, 1) << "a parked car's wheels stand still";

    // Enabling the controller is what puts a driver in the car; the held controls have no effect
    // on the wheels before that.
    controller->setEnabled(true);
    Hold("Forward", true);
    world().RunSeconds(2);
    ASSERT_GT(controller->speed, 3);
    // One fixed step turns the wheels by the distance driven over their radius.
    for (int f = 0; f < 10; ++f) {
        const float before = Roll(rr);
        world().RunFrames(1);
        float turned = Roll(rr) - before;
        // The car drives forward, so a big negative step means the angle has passed 180: from 170
        // to -175 reads as -345 and becomes 15.
        if (turned < -180) turned += 360;
        // Distance over radius gives radians. At a speed of 5 a wheel of radius 0.4 would turn 0.1
        // / 0.4 = 0.25, about 14.3 degrees a frame.
        const float expected = controller->speed * 0.02f / controller->wheelRadius * Mathf::Rad2Deg;
        EXPECT_NEAR(turned, expected, 0.5f) << "frame " << f;
    }
    EXPECT_NEAR(Steering(fl), 0, 0.5f);

    Hold("Right", true);
    world().RunSeconds(0.5);
    EXPECT_GT(controller->steerAngle, 3);
    EXPECT_NEAR(Steering(fl), controller->steerAngle, 0.5f) << "the front wheels turn right";
    EXPECT_NEAR(Steering(Part(*car, "Wheel FR")), controller->steerAngle, 0.5f);
    EXPECT_NEAR(Steering(rr), 0, 0.5f) << "the rear wheels do not steer";
    Hold("Right", false);
    Hold("Left", true);
    // Longer than the turn to the right, since the steering first has to come back through the
    // middle.
    world().RunSeconds(0.8);
    EXPECT_LT(Steering(fl), -3) << "and left";
    Hold("Left", false);
    Hold("Forward", false);
}

TEST_F(Figures, ATanksRoadWheelsRollWithTheirSideOfTheHull) {
    auto tank = Place("Tank", {0, 0.2f, 0});
    tank->GetComponent<Rigidbody>()->isKinematic = false;
    auto controller = tank->GetComponent<TankController>();
    // The template lists no wheels; the controller collects them from its children's names once
    // the world runs, and must then have eight.
    ASSERT_EQ(controller->wheels.size(), 0u) << "found by name";
    Transform& left = Part(*tank, "Wheel L2");
    Transform& right = Part(*tank, "Wheel R2");
    world().RunSeconds(1);
    EXPECT_EQ(controller->wheels.size(), 8u);
    controller->setEnabled(true);
    // How far a wheel rolls over half a second, step by step the short way round.
    auto rolled = [&](Transform& w) {
        float sum = 0;
        for (int f = 0; f < 25; ++f) {
            const float before = Roll(w);
            world().RunFrames(1);
            const float d = Roll(w) - before;
            sum += d > 180 ? d - 360 : d < -180 ? d + 360 : d;
        }
        return sum;
    };
    Hold("Forward", true);
    world().RunSeconds(1.5);
    ASSERT_GT(controller->speed, 2);
    EXPECT_GT(rolled(left), 20) << "forward, the wheels roll forward";
    Hold("Forward", false);
    // The tank must come to rest first; otherwise the speed left over would roll both sides
    // forward and hide the turn on the spot.
    world().RunSeconds(3);
    Hold("Right", true);
    world().RunSeconds(1);
    EXPECT_LT(std::fabs(controller->speed), 0.5f) << "on the spot";
    EXPECT_GT(rolled(left), 5) << "turning right on the spot, the left track goes forward";
    // Measured while Right is still held. The control is let go before the check, as the number no
    // longer depends on it.
    const float turnRight = rolled(right);
    Hold("Right", false);
    EXPECT_LT(turnRight, -5) << "and the right track back";
}

TEST_F(Figures, TheHelicoptersRotorsTurnOnlyWhileItIsFlown) {
    auto heli = Place("Helicopter", {0, 0.1f, 0});
    auto controller = heli->GetComponent<HelicopterController>();
    Transform& rotor = Part(*heli, "Rotor");
    Transform& tail = Part(*heli, "Tail Rotor");
    // Copies of the rotations, not references, so they keep the rest pose while the rotors turn.
    const Quaternion rest = rotor.localRotation(), tailRest = tail.localRotation();
    world().RunSeconds(1);
    EXPECT_LT(Quaternion::Angle(rest, rotor.localRotation()), 1e-3f) << "off: the rotor stands";

    controller->setEnabled(true);
    // Time for the engine to run up, so that the single frame below is taken at full speed.
    world().RunSeconds(2);
    const Quaternion a = rotor.localRotation();
    world().RunFrames(1);
    // 15 degrees in a frame of 0.02 s are 750 a second. The angle between two rotations never
    // exceeds 180, so this is a lower limit and not a measure of the speed.
    EXPECT_GT(Quaternion::Angle(a, rotor.localRotation()), 15) << "on: it spins at full speed";
    EXPECT_GT(Quaternion::Angle(tailRest, tail.localRotation()), 1) << "the tail rotor too";
    // A turn about the rotor's own up leaves that direction where it was; any wobble would lower y
    // below 1.
    const Vector3 up = rotor.localRotation() * Vector3::up();
    EXPECT_GT(up.y, 0.999f) << "about its own up";

    controller->setEnabled(false);
    // The rotor runs down and does not stop at once. After this wait two readings half a second
    // apart must agree.
    world().RunSeconds(3);
    const Quaternion stopped = rotor.localRotation();
    world().RunSeconds(0.5);
    EXPECT_LT(Quaternion::Angle(stopped, rotor.localRotation()), 1e-3f)
        << "switched off, it runs down and stops";
    EXPECT_EQ(controller->engine, 0);
}

}  // namespace
