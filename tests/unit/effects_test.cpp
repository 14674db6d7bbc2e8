// The effects kit: particles (deterministic, their life, scene data), hue recolouring, and the
// motion, force and ray scripts with their hooks.
#include "host/effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "host/object.h"
#include "host/physics.h"
#include "host/render.h"
#include "runtime/scene/files.h"
#include "world_fixture.h"

using namespace host;

namespace {

// At 50 frames a second a frame and a fixed step both last 0.02 s, so the frame counts in these
// tests convert straight to time: 50 frames are one second, 25 are half a second. The counts and
// distances expected below rest on this.
runtime::WorldOptions OneStepPerFrame(uint32_t seed = 1) {
    runtime::WorldOptions o;
    o.fps = 50;  // one fixed step of 0.02 s in every frame
    o.seed = seed;
    return o;
}

// Compares channel by channel, alpha included, within 1e-4, because blending and hue conversion
// leave small rounding errors.
bool Near(const Color& a, const Color& b) {
    return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f &&
           std::fabs(a.b - b.b) < 1e-4f && std::fabs(a.a - b.a) < 1e-4f;
}

// The particles of a fountain after a second, in a run of its own.
std::vector<Vector3> Fountain(uint32_t worldSeed, int32_t seed) {
    // The world is local to the call, so two runs share no state. The positions must be copied out
    // before it goes away at the return.
    runtime::World w(OneStepPerFrame(worldSeed));
    w.Boot();
    auto ps = GameObject::Create("Fountain")->AddComponent<ParticleSystem>();
    ps->rateOverTime = 40;
    ps->coneAngle = 30;
    ps->startSpeed = {2, 6};
    ps->lifetime = {0.5f, 2};
    ps->gravityModifier = 1;
    // With 0 the particles follow the world's seed; a value such as 99 replaces it, so runs in
    // differently seeded worlds agree.
    ps->seed = seed;
    // One second at a rate of 40 emits about 40 particles. Lifetimes start at 0.5 s, so some of
    // the older ones may be gone by now.
    w.RunFrames(50);
    std::vector<Vector3> out;
    for (int i = 0; i < ps->particleCount(); ++i) out.push_back(ps->particles()[i].position);
    return out;
}

bool Same(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    // Checking the sizes first keeps b[i] in range in the loop below.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

TEST(ParticleSystemRuns, AreTheSameForTheSameSeed) {
    const auto a = Fountain(7, 0), b = Fountain(7, 0), c = Fountain(8, 0);
    // Two empty runs would also compare equal, so the comparisons need a well filled list. The
    // last half second alone gives 40 * 0.5 = 20 particles too young to have died; more than 20
    // asks for older ones as well.
    ASSERT_GT(a.size(), 20u);
    EXPECT_TRUE(Same(a, b)) << "same run seed, same particles";
    EXPECT_FALSE(Same(a, c)) << "another run seed, other particles";
    EXPECT_TRUE(Same(Fountain(7, 99), Fountain(8, 99))) << "a system's own seed wins";
}

// Boots a world of one step per frame for each test and offers simple bodies to aim at or push.
// Objects made with Wall have a collider and no rigidbody, so they stay where they are put.
class Effects : public vyktest::WorldTest {
  protected:
    Effects() : WorldTest(OneStepPerFrame()) {}
    void SetUp() override { world().Boot(); }

    // The box is centred on the given point and size is its full extent: a wall at z = 10 that is
    // 1 thick shows its near face at 9.5, which is where the hits below are expected.
    Ref<GameObject> Wall(const Vector3& at, const Vector3& size, int layer = 0) {
        auto g = GameObject::Create("Wall");
        g->transform().setPosition(at);
        g->setLayer(layer);
        g->AddComponent<BoxCollider>()->setSize(size);
        return g;
    }
    Ref<Rigidbody> Ball(const std::string& name, const Vector3& at, bool kinematic = false) {
        auto g = GameObject::Create(name);
        g->transform().setPosition(at);
        g->AddComponent<SphereCollider>()->setRadius(0.25f);
        auto rb = g->AddComponent<Rigidbody>();
        // Without gravity, what moves a ball in the force test is the script alone, and its y
        // velocity can be expected to stay at 0.
        rb->useGravity = false;
        rb->isKinematic = kinematic;
        return rb;
    }
};

TEST_F(Effects, ParticlesLiveEmitAndChangeOverTheirLife) {
    struct Case {
        const char* name;
        void (*setup)(ParticleSystem&);
        int frames;  // of 0.02 s
        int expect;
    };
    // The counts follow from the frames. Rate 10 over 1 s gives 10; with a life of 0.5 s just the
    // last 5 remain. Cycles of 0.5 s start twice within 1 s, so a burst of 3 gives 6. Without
    // looping, emission ends after 0.5 s with 5, and their life of 5 s outlasts the 2 s run.
    const Case cases[] = {
        {"a rate emits over time", [](ParticleSystem& p) { p.rateOverTime = 10; }, 50, 10},
        {"particles die at the end of their life",
         [](ParticleSystem& p) {
             p.rateOverTime = 10;
             p.lifetime = {0.5f, 0.5f};
         },
         50, 5},
        {"a burst comes at the start of every cycle",
         [](ParticleSystem& p) {
             // No steady emission, so the count is made of bursts alone.
             p.rateOverTime = 0;
             p.burst = 3;
             p.duration = 0.5f;
             p.lifetime = {5, 5};
         },
         50, 6},
        {"a system that does not loop stops after its duration",
         [](ParticleSystem& p) {
             p.rateOverTime = 10;
             p.looping = false;
             p.duration = 0.5f;
             p.lifetime = {5, 5};
         },
         100, 5},
        {"the store holds maxParticles at most",
         [](ParticleSystem& p) {
             p.rateOverTime = 1000;
             p.maxParticles = 16;
         },
         50, 16},
        {"without playOnAwake nothing comes", [](ParticleSystem& p) { p.playOnAwake = false; }, 50,
         0},
    };
    for (const auto& c : cases) {
        auto g = GameObject::Create(c.name);
        // Added to an active object, the system would start playing at once with its default
        // fields. Kept inactive, it starts at SetActive(true), after the case has set it up.
        g->SetActive(false);
        auto ps = g->AddComponent<ParticleSystem>();
        // Set before the case's own setup, so that a case can override it. Two seconds is longer
        // than the 1 s that the cases relying on it run, so none of their particles die.
        ps->lifetime = {2, 2};
        c.setup(*ps);
        g->SetActive(true);
        world().RunFrames(c.frames);
        EXPECT_EQ(ps->particleCount(), c.expect) << c.name;
        GameObject::DestroyImmediate(g);
    }
}

// Values a scene may not give but game code can: a frame still ends, with the store full.
TEST_F(Effects, HugeRatesAndBurstsFillTheStoreInOneFrameAndNoMore) {
    struct Case {
        const char* name;
        std::function<void(ParticleSystem&)> setup;
    };
    // At 1e17 a second one step of 0.02 s owes 2e15 particles. Floats of that size lie more than a
    // hundred million apart, so taking off one leaves the number as it was, and a loop counting
    // down to zero would never end. The infinite rate has the same trouble at any step length.
    const std::vector<Case> cases = {
        {"a rate at which subtracting one changes nothing",
         [](ParticleSystem& p) { p.rateOverTime = 1e17f; }},
        {"the largest rate there is", [](ParticleSystem& p) { p.rateOverTime = 3.4e38f; }},
        {"an endless rate", [](ParticleSystem& p) { p.rateOverTime = INFINITY; }},
        {"a burst of two thousand million", [](ParticleSystem& p) { p.burst = 2000000000; }},
        {"Emit of two thousand million", [](ParticleSystem& p) { p.Emit(2000000000); }},
    };
    for (const auto& c : cases) {
        auto g = GameObject::Create(c.name);
        g->SetActive(false);
        auto ps = g->AddComponent<ParticleSystem>();
        // Five seconds of life against three frames (0.06 s): no particle dies, so the store must
        // still be full at the check.
        ps->lifetime = {5, 5};
        // For the burst and Emit cases the steady rate must add nothing; the rate cases set their
        // own value afterwards.
        ps->rateOverTime = 0;
        ps->maxParticles = 64;
        c.setup(*ps);
        g->SetActive(true);
        world().RunFrames(3);
        EXPECT_EQ(ps->particleCount(), 64) << c.name;
        GameObject::DestroyImmediate(g);
    }
}

TEST_F(Effects, ParticlesMoveAndTakeSizeAndColourByAgeWithoutNewStorage) {
    auto g = GameObject::Create("Spray");
    g->transform().setPosition({1, 2, 3});
    auto ps = g->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->coneAngle = 0;
    ps->startSpeed = {4, 4};
    ps->lifetime = {1, 1};
    ps->startSize = {2, 2};
    ps->sizeOverLifetime = AnimationCurve::Linear(0, 1, 1, 0);
    ps->colorOverLifetime = {{0, Color::red()}, {1, Color::blue()}};
    ps->Clear();  // it started playing when it was added
    // A single particle with fixed speed, life and size, and a cone angle of 0, leaves nothing to
    // chance, so its state can be worked out by hand.
    ps->Emit(1);
    // Taken after Emit, when the store is in use, to compare with the pointer after 25 updates.
    const Particle* store = ps->particles();
    // 25 steps of 0.02 s bring the particle to 0.5 s, half its life. It has moved 4 * 0.5 = 2 from
    // z = 3 to 5, the curve halves its size from 2 to 1, and its colour is midway between red and
    // blue.
    for (int i = 0; i < 25; ++i) ps->Simulate(0.02f);
    ASSERT_EQ(ps->particleCount(), 1);
    const Particle& p = ps->particles()[0];
    EXPECT_NEAR(p.position.z, 3 + 4 * 0.5f, 1e-3) << "straight along forward";
    EXPECT_NEAR(p.size, 1, 1e-3);
    EXPECT_TRUE(Near(p.color, {0.5f, 0, 0.5f, 1}));
    EXPECT_EQ(ps->particles(), store) << "updates keep the store they have";
    // 0.5 s and 0.6 s make 1.1 s, past the life of 1 s. One long step has to remove the particle
    // just as many short ones would.
    ps->Simulate(0.6f);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Effects, AParticleSystemIsSceneData) {
    // The folder does not exist on purpose: the scene comes from SetText alone, with no files on
    // disk involved.
    runtime::SceneLibrary lib("/nonexistent-vyk-scenes");
    lib.SetText("GamePlay.json", R"({"objects": [{"name": "Spark", "components": [
        {"type": "ParticleSystem", "rateOverTime": 20, "burst": 4, "lifetime": [0.5, 1],
         "startSpeed": [1, 3], "startSize": [0.1, 0.2], "coneAngle": 10, "seed": 5,
         "startColor": "#ff8000ff", "sizeOverLifetime": {"linear": [0, 1, 1, 0]},
         "colorOverLifetime": [{"time": 0, "color": [1, 1, 1]}, {"time": 1, "color": [1, 0, 0, 0]}]}
    ]}]})");
    world().SetSceneSource(lib.Source());
    world().SetBuildList({"GamePlay"});
    // SetUp booted the world before it had a source or a build list, so it is booted again to load
    // this scene.
    world().Boot();
    auto ps = GameObject::Find("Spark")->GetComponent<ParticleSystem>();
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->colorOverLifetime.size(), 2u);
    world().RunFrames(10);
    // The burst gives 4 at the start and 10 frames (0.2 s) at a rate of 20 give 4 more. The
    // shortest life is 0.5 s, so none has died yet.
    EXPECT_EQ(ps->particleCount(), 4 + 4);
}

TEST_F(Effects, HueRecoloursTheWholeEffect) {
    // The fixture is itself called Effects, so inside these tests the kit's functions need the
    // host:: in front. Red has hue 0, and a third of the way round the colour circle is green.
    EXPECT_TRUE(Near(host::Effects::WithHue(Color::red(), 1.0f / 3), Color::green()));
    EXPECT_TRUE(
        Near(host::Effects::WithHue({1, 0.5f, 0.5f, 0.3f}, 2.0f / 3), {0.5f, 0.5f, 1, 0.3f}))
        << "saturation, brightness and alpha stay";
    // Grey has no saturation, so the result is the same grey whatever hue is asked for.
    EXPECT_TRUE(Near(host::Effects::WithHue(Color::gray(), 0.5f), Color::gray())) << "no hue";
    EXPECT_NEAR(host::Effects::HueOf(Color::blue()), 2.0f / 3, 1e-5);

    auto fx = GameObject::Create("Burst");
    auto ps = vyktest::Child(fx, "Sparks")->AddComponent<ParticleSystem>();
    ps->startColor = Color::red();
    ps->colorOverLifetime = {{0, Color::red()}, {1, {1, 0, 0, 0}}};
    // Emitted while the start colour is still red, so the check on particles()[2] shows that
    // SetHue also recolours particles already in the air. No frame runs in between that could do
    // it instead.
    ps->Emit(3);
    auto shape = vyktest::Child(fx, "Core")->AddComponent<ShapeRenderer>();
    shape->color = Color::red();
    // Called on the parent, which has no renderer or particles of its own; the change has to reach
    // both children. A negative hue means that the effect keeps its colours.
    host::Effects::SetHue(*fx, -1);
    EXPECT_TRUE(Near(shape->color, Color::red())) << "a negative hue changes nothing";
    host::Effects::SetHue(*fx, 2.0f / 3);
    EXPECT_TRUE(Near(ps->startColor, Color::blue()));
    EXPECT_TRUE(Near(ps->colorOverLifetime[1].color, {0, 0, 1, 0}));
    EXPECT_TRUE(Near(ps->particles()[2].color, Color::blue())) << "live particles too";
    EXPECT_TRUE(Near(shape->color, Color::blue()));
}

TEST_F(Effects, TheForceScriptPullsBodiesInsideItsSphereEveryStep) {
    auto well = GameObject::Create("Well")->AddComponent<EffectForce>();
    well->radius = 5;
    // A negative force pulls towards the well at the origin, a positive one pushes away from it.
    well->force = -10;
    well->ignoreMass = true;
    auto near = Ball("Near", {3, 0, 0});
    auto far = Ball("Far", {0, 0, 8});
    auto held = Ball("Held", {0, 0, -2}, true);
    std::vector<std::string> seen;
    well->inside.AddListener([&](Collider& c, Rigidbody& b) {
        // Before the force of this step: the first step sees a body at rest.
        seen.push_back(c.gameObject().name() + (b.velocity == Vector3::zero() ? " still" : ""));
    });
    // One frame and then nine make ten steps, and the hook runs once a step for each body inside.
    // The kinematic ball never gains speed, so it is seen "still" ten times, while Near is still
    // in the first step alone.
    world().RunFrames(1);
    world().RunFrames(9);
    EXPECT_EQ(seen.front(), "Near still");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "Held still"), 10) << "hooked, not pushed";
    // A steady pull of 10 for 0.2 s moves a body about 0.2, so 0.1 leaves room for the way the
    // steps are added up.
    EXPECT_LT(near->transform().position().x, 3 - 0.1f);
    EXPECT_LT(near->velocity.x, 0);
    EXPECT_NEAR(near->velocity.y, 0, 1e-5);
    EXPECT_EQ(far->transform().position().z, 8) << "outside the sphere";
    EXPECT_EQ(held->transform().position().z, -2);
    // A push sends the body the other way.
    well->force = 40;
    // Near is drifting inwards at roughly 2 by now. A push of 40 would turn it round in about 0.05
    // s, well within these 0.6 s.
    world().RunFrames(30);
    EXPECT_GT(near->velocity.x, 0);
}

TEST_F(Effects, TheMotionScriptFliesUntilAHitOrItsDistance) {
    Wall({0, 0, 10}, {4, 4, 1});
    auto bolt = GameObject::Create("Bolt");
    auto glow = vyktest::Child(bolt, "Glow");
    auto motion = bolt->AddComponent<EffectMotion>();
    motion->speed = 25;  // half a unit a frame
    motion->maxDistance = 30;
    motion->hideOnHit = {glow};
    int flights = 0;
    std::vector<Vector3> hits;
    motion->flying.AddListener([&] { ++flights; });
    motion->hit.AddListener([&](const RaycastHit& h) { hits.push_back(h.point); });
    // The wall's face at 9.5 is 19 moves of 0.5 away. After 18 free frames the bolt is at 9, and
    // the 19th move meets the face, hence one hit and 18 calls of flying. The other 41 frames must
    // add neither.
    world().RunFrames(60);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].z, 9.5f, 1e-3);
    EXPECT_NEAR(bolt->transform().position().z, 9.5f, 1e-3) << "stopped at the hit point";
    EXPECT_TRUE(motion->collided());
    EXPECT_FALSE(glow->activeSelf());
    EXPECT_EQ(flights, 18) << "every frame of free flight, not the frame of the hit";

    // Turned away and enabled again: a new flight, to its full distance.
    bolt->transform().setPosition({0, 0, 0});
    bolt->transform().setEulerAngles({0, 180, 0});
    // Switching the script off and on starts the flight afresh: the hit and the distance covered
    // are forgotten, and what was hidden is shown again.
    motion->setEnabled(false);
    motion->setEnabled(true);
    EXPECT_TRUE(glow->activeSelf());
    flights = 0;
    // 30 units at 0.5 a frame take 60 frames: 59 free ones, and the one that reaches the limit.
    // The frames left over must not carry the bolt past -30.
    world().RunFrames(100);
    EXPECT_TRUE(motion->outOfDistance());
    EXPECT_NEAR(bolt->transform().position().z, -30, 1e-3);
    EXPECT_EQ(flights, 59) << "the frame that reaches the distance is no longer free flight";
    EXPECT_EQ(hits.size(), 1u);
}

TEST_F(Effects, AHitCreatesTheHitEffectsInTheHueAndDestroysThemLater) {
    runtime::SceneLibrary lib("/nonexistent-vyk-scenes");
    lib.SetText("GamePlay.json", R"({"objects": [
        {"name": "Wall", "transform": {"position": [0, 0, 4]},
         "components": [{"type": "BoxCollider", "size": [4, 4, 1]}]},
        {"name": "Bolt", "components": [{"type": "EffectMotion", "speed": 25, "hue": 0.6666667,
         "hitEffects": [{"template": "Spark"}], "hitEffectLife": 0.5}]}]})");
    lib.SetText("templates/Spark.json",
                R"({"components": [{"type": "ShapeRenderer", "color": [1, 0, 0]}]})");
    world().SetSceneSource(lib.Source());
    world().SetBuildList({"GamePlay"});
    world().Boot();
    // The wall's face is at 3.5, reached in the 7th frame. Three frames later the effect, which
    // lives 0.5 s, must still be there.
    world().RunFrames(10);
    auto spark = GameObject::Find("Spark");
    ASSERT_TRUE(spark);
    EXPECT_NEAR(spark->transform().position().z, 3.5f, 1e-3) << "at the hit point";
    // The bolt flies along +z into the near face, whose outward direction is -z; the effect takes
    // that as its forward.
    EXPECT_NEAR((spark->transform().forward() - Vector3(0, 0, -1)).magnitude(), 0, 1e-4)
        << "facing out of the surface";
    EXPECT_TRUE(Near(spark->GetComponent<ShapeRenderer>()->color, Color::blue()));
    // Now 35 frames in, 28 after the hit, which is 0.56 s and so more than the life of 0.5 s.
    world().RunFrames(25);
    EXPECT_FALSE(GameObject::Find("Spark"));
}

TEST_F(Effects, TheMotionScriptHitsOnlyItsLayers) {
    // The wall is on layer 4 and the script looks at layer 0, so the bolt passes through and ends
    // its flight at 10 units, after 20 of the 30 frames.
    Wall({0, 0, 5}, {4, 4, 1}, 4);
    auto motion = GameObject::Create("Bolt")->AddComponent<EffectMotion>();
    motion->speed = 25;
    motion->maxDistance = 10;
    motion->layers = LayerMask::Layer(0);
    world().RunFrames(30);
    EXPECT_FALSE(motion->collided());
    EXPECT_TRUE(motion->outOfDistance());
}

TEST_F(Effects, TheRayScriptKeepsItsBeamOnWhatItPointsAt) {
    auto wall = Wall({0, 0, 6}, {4, 4, 2});
    auto beam = GameObject::Create("Beam");
    auto spark = GameObject::Create("Spark");
    auto ray = beam->AddComponent<EffectRay>();
    ray->maxLength = 20;
    ray->impact = spark;
    int updates = 0;
    ray->updated.AddListener([&] { ++updates; });
    // The wall is 2 thick around z = 6, so the beam ends on its face at 5. The impact object is
    // moved to the same point.
    world().RunFrames(5);
    EXPECT_EQ(ray->updates(), 6) << "when enabled, then every frame";
    EXPECT_EQ(updates, 5) << "the listener came after the first";
    EXPECT_TRUE(ray->hitSomething());
    EXPECT_NEAR(ray->beamEnd().z, 5, 1e-3);
    EXPECT_NEAR(spark->transform().position().z, 5, 1e-3);
    // An inactive collider no longer stops the ray, so the beam must spring back to its full 20
    // units.
    wall->SetActive(false);
    world().RunFrames(2);
    EXPECT_FALSE(ray->hitSomething());
    EXPECT_NEAR(ray->beamEnd().z, 20, 1e-3) << "the full length";
    ray->interval = 0.1f;
    updates = 0;
    // With an interval of 0.1 s, 20 frames of 0.02 s have room for 4 updates in place of 20.
    world().RunFrames(20);  // 0.4 s
    EXPECT_EQ(updates, 4);
}

}  // namespace

namespace {

// The fields are raw JSON spliced into a component, and error is the text expected right after
// "ParticleSystem." in the message. The name becomes part of the test's name, so it holds letters
// only, without spaces.
struct BadParticles {
    const char* name;
    std::string fields;
    std::string error;
};

class BadParticleSystems : public vyktest::WorldTest,
                           public ::testing::WithParamInterface<BadParticles> {};

TEST_P(BadParticleSystems, AreErrorsOfTheFile) {
    const BadParticles& c = GetParam();
    runtime::SceneLibrary lib("/nonexistent-vyk-scenes");
    // The line breaks matter: they put the component on the third line of the text, which the
    // expected message names as ":3:".
    lib.SetText("Start.json",
                "{\"objects\": [{\"name\": \"Fx\",\n\"components\": [\n"
                "{\"type\": \"ParticleSystem\", " +
                    c.fields + "}]}]}");
    const auto report = lib.Check();
    // One bad value must give exactly one error, with no others following from it. Stopping here
    // also keeps errors[0] from being read out of an empty list.
    ASSERT_EQ(report.errors.size(), 1u) << c.name;
    EXPECT_NE(report.errors[0].find("/Start.json:3: /Fx: ParticleSystem." + c.error),
              std::string::npos)
        << report.errors[0];
}

// The cases break one rule each and spell out the limit that the message must name. For the colour
// keys the message carries an index: key [1] at 0.5 comes after a key at 1, so it is the second
// that is reported.
INSTANTIATE_TEST_SUITE_P(
    Effects, BadParticleSystems,
    ::testing::Values(
        BadParticles{"TooMany", "\"maxParticles\": 2000000000", "maxParticles: from 0 to 100000"},
        BadParticles{"NoLife", "\"lifetime\": [0, 1]", "lifetime: more than 0"},
        BadParticles{"RangeTheWrongWay", "\"startSpeed\": [5, 1]",
                     "startSpeed: the first value is the smaller"},
        BadParticles{"NegativeRate", "\"rateOverTime\": -1", "rateOverTime: not below 0"},
        BadParticles{"RateBeyondAFrame", "\"rateOverTime\": 1e17",
                     "rateOverTime: at most 1000000 a second"},
        BadParticles{"BurstBeyondTheStore", "\"burst\": 2000000000", "burst: at most 100000"},
        BadParticles{"LoopOfNoTime", "\"duration\": 0", "duration: a looping system lasts"},
        BadParticles{"ColoursOutOfOrder", "\"colorOverLifetime\": [{\"time\": 1}, {\"time\": 0.5}]",
                     "colorOverLifetime[1].time: keys in time order"}),
    [](const ::testing::TestParamInfo<BadParticles>& info) {
        return std::string(info.param.name);
    });

}  // namespace
