// The navigation mesh: paths round and into buildings, the settings, the agent, the cache and
// determinism.
#include "host/navigation.h"

#include <gtest/gtest.h>
#include <recastnavigation/DetourNavMesh.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/object.h"
#include "host/physics.h"
#include "runtime/navigation/navigation.h"
#include "runtime/world.h"

using namespace host;
namespace fs = std::filesystem;

namespace {

Ref<GameObject> Box(const Vector3& center, const Vector3& size, const char* name = "Box") {
    auto go = GameObject::Create(name);
    go->transform().setPosition(center);
    go->AddComponent<BoxCollider>()->setSize(size);
    return go;
}

// A flat street of 60 x 60 with its surface at y = 0.
Ref<GameObject> Ground() {
    return Box({0, -0.5f, 0}, {60, 1, 60}, "Ground");
}

// A building of 10 x 6 x 10 in the middle.
void BuildingScene() {
    Ground();
    Box({0, 3, 0}, {10, 6, 10}, "Building");
}

// Whether any point of the path comes within `margin` of the inside of the box (centre c,
// half size h) in the ground plane.
bool PathEnters(const NavMeshPath& p, const Vector3& c, const Vector3& h, float margin = 0.2f) {
    for (size_t i = 1; i < p.corners.size(); ++i)
        for (int k = 0; k <= 50; ++k) {
            const Vector3 q = Vector3::Lerp(p.corners[i - 1], p.corners[i], float(k) / 50);
            if (std::fabs(q.x - c.x) < h.x - margin && std::fabs(q.z - c.z) < h.z - margin)
                return true;
        }
    return false;
}

class Navigation : public ::testing::Test {
  protected:
    Navigation() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("vyk_nav_") + info->test_suite_name() + "_" + info->name();
        for (char& ch : name)
            if (ch == '/') ch = '_';
        cache_ = fs::path(::testing::TempDir()) / name;
        fs::remove_all(cache_);
        NavMesh::SetCacheDirectory(cache_.string());
        Fresh();
    }
    ~Navigation() override {
        world_.reset();
        std::error_code ec;
        fs::remove_all(cache_, ec);
        // Later tests of this program write no cache unless they ask for one.
        NavMesh::SetCacheDirectory("");
    }
    // A new run whose scenes are built by `scene` (by name), booted on scene 0.
    void Fresh(std::function<void(const std::string&)> scene = {},
               std::vector<std::string> buildList = {}) {
        world_.reset();
        runtime::WorldOptions o;
        o.fps = 50;  // one fixed step a frame
        world_ = std::make_unique<runtime::World>(o);
        if (!buildList.empty()) world_->SetBuildList(buildList);
        world_->SetSceneSource([scene](int, const std::string& name) {
            if (scene) scene(name);
            return true;
        });
        world_->Boot();
    }
    fs::path cache_;
    std::unique_ptr<runtime::World> world_;
};

// ---- paths ----------------------------------------------------------------------------------

struct Obstacle {
    const char* name;
    std::function<void()> make;
};

class PathRound : public Navigation, public ::testing::WithParamInterface<Obstacle> {};

// Each kind of static shape blocks the straight way across the street; the path goes round.
TEST_P(PathRound, GoesRoundTheShapeNotThroughIt) {
    Ground();
    GetParam().make();
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-15, 0, 0}, {15, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 3u) << "a straight line would go through it";
    EXPECT_GT(path.length(), 30.5f);
    EXPECT_FALSE(PathEnters(path, {0, 0, 0}, {4, 0, 4}));
    EXPECT_NEAR(path.corners.front().x, -15, 0.3f);
    EXPECT_NEAR(path.corners.back().x, 15, 0.3f);
    EXPECT_NEAR(path.corners.back().y, 0, 0.3f);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PathRound,
    ::testing::Values(Obstacle{"box",
                               [] {
                                   Box({0, 3, 0}, {10, 6, 10});
                               }},
                      Obstacle{
                          "rotated_scaled_box",
                          [] {
                              auto b = Box({0, 3, 0}, {1, 1, 1});
                              b->transform().setRotation(Quaternion::Euler(0, 45, 0));
                              b->transform().setLocalScale({8, 6, 8});  // a diamond 11.3 across
                          }},
                      Obstacle{"sphere",
                               [] {
                                   auto s = GameObject::Create("Tank");
                                   s->transform().setPosition({0, 2, 0});
                                   s->AddComponent<SphereCollider>()->setRadius(5.5f);
                               }},
                      Obstacle{"capsule_standing",
                               [] {
                                   auto s = GameObject::Create("Silo");
                                   s->transform().setPosition({0, 4, 0});
                                   auto c = s->AddComponent<CapsuleCollider>();
                                   c->setRadius(5);
                                   c->setHeight(14);
                               }},
                      Obstacle{"kinematic_body",
                               [] {
                                   auto b = Box({0, 3, 0}, {10, 6, 10});
                                   b->AddComponent<Rigidbody>()->isKinematic = true;
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// What does not count as static geometry: the straight way stays open.
TEST_F(Navigation, TriggersMovingBodiesAndDisabledCollidersAreNotWalls) {
    Ground();
    Box({0, 3, -4}, {10, 6, 2})->GetComponent<BoxCollider>()->setTrigger(true);
    Box({0, 3, 0}, {10, 6, 2})->AddComponent<Rigidbody>();
    Box({0, 3, 4}, {10, 6, 2})->GetComponent<BoxCollider>()->setEnabled(false);
    Box({0, 3, 8}, {10, 6, 2})->SetActive(false);
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -12}, {0, 0, 12}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    EXPECT_EQ(path.corners.size(), 2u);
}

// A ground plate of no thickness, mirrored by a negative scale, is still walked on its top.
TEST_F(Navigation, AFlatMirroredPlateIsAFloor) {
    auto plate = Box({0, 0, 0}, {60, 0, 60}, "Plate");
    plate->transform().setLocalScale({-1, -1, 1});
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-15, 0, 0}, {15, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    EXPECT_NEAR(path.corners.back().y, 0, 0.3f);
}

TEST_F(Navigation, NoPathIntoAClosedBox) {
    Ground();
    // A room of 8 x 8 inside, walls 1 thick and 4 high, and a roof.
    Box({0, 2, 4.5f}, {10, 4, 1});
    Box({0, 2, -4.5f}, {10, 4, 1});
    Box({4.5f, 2, 0}, {1, 4, 8});
    Box({-4.5f, 2, 0}, {1, 4, 8});
    Box({0, 4.5f, 0}, {10, 1, 10});
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-15, 0, 0}, {0, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    EXPECT_FALSE(PathEnters(path, {0, 0, 0}, {5, 0, 5}, 0));
    // Inside, the room is its own island: no way out either.
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, 0}, {-15, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    EXPECT_LT(std::fabs(path.corners.back().x), 4.0f);
}

TEST_F(Navigation, PointsOffTheMeshHaveNoPath) {
    Ground();
    NavMeshPath path;
    path.corners.push_back({1, 2, 3});
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {500, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners.empty());
    EXPECT_FALSE(NavMesh::CalculatePath({0, 50, 0}, {5, 0, 0}, path));
}

TEST_F(Navigation, AnEmptySceneHasNoMeshAndNoPath) {
    NavMeshPath path;
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 0}, path));
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 5));
    EXPECT_EQ(NavMesh::Info().polygons, 0);
}

struct Gap {
    float agentRadius;
    bool throughGap;
};
class NarrowGap : public Navigation, public ::testing::WithParamInterface<Gap> {};

// A wall across the street with a gap of 0.8: a thin agent walks through, a wide one goes
// round the wall's end.
TEST_P(NarrowGap, TheAgentsRadiusDecides) {
    Ground();
    Box({-10.4f, 2, 0}, {20, 4, 1});
    Box({10.4f, 2, 0}, {20, 4, 1});
    auto s = GameObject::Create("Settings")->AddComponent<NavMeshSettings>();
    s->agentRadius = GetParam().agentRadius;
    s->cellSize = 0.1f;
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    EXPECT_EQ(path.length() < 12, GetParam().throughGap) << path.length();
}

INSTANTIATE_TEST_SUITE_P(Radii, NarrowGap, ::testing::Values(Gap{0.2f, true}, Gap{0.6f, false}));

TEST_F(Navigation, RaycastIsLineOfSightOnTheGround) {
    BuildingScene();
    NavMeshHit hit;
    // Across the building: stopped by its wall (agent radius 0.4 off the face at x = -5).
    EXPECT_TRUE(NavMesh::Raycast({-15, 0, 0}, {15, 0, 0}, hit));
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.position.x, -5.4f, 0.35f);
    EXPECT_NEAR(hit.normal.x, -1, 0.05f);
    EXPECT_NEAR(hit.distance, 9.6f, 0.4f);
    // Along the open street in front of it.
    EXPECT_FALSE(NavMesh::Raycast({-15, 0, -10}, {15, 0, -10}, hit));
    EXPECT_FALSE(hit.hit);
    EXPECT_NEAR(hit.position.x, 15, 0.01f);
    EXPECT_NEAR(hit.position.y, 0, 0.3f);
}

TEST_F(Navigation, SamplePositionFindsTheNearestPointOnTheMesh) {
    BuildingScene();
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({-12, 1.5f, 3}, hit, 2));
    EXPECT_NEAR(hit.position.x, -12, 0.01f);
    EXPECT_NEAR(hit.position.y, 0, 0.3f);
    EXPECT_NEAR(hit.position.z, 3, 0.01f);
    EXPECT_NEAR(hit.distance, 1.5f, 0.3f);
    EXPECT_FALSE(NavMesh::SamplePosition({-12, 5, 3}, hit, 2)) << "too far above";
    EXPECT_FALSE(hit.hit);
}

// ---- scenes ---------------------------------------------------------------------------------

// The mesh follows the scene: a new scene is seen at the first query after it loads.
TEST_F(Navigation, ALoadedSceneGetsItsOwnMesh) {
    Fresh(
        [](const std::string& name) {
            Ground();
            if (name == "Built") Box({0, 3, 0}, {10, 6, 10});
        },
        {"Open", "Built"});
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-15, 0, 0}, {15, 0, 0}, path));
    EXPECT_EQ(path.corners.size(), 2u);
    ASSERT_TRUE(world_->RequestLoad(1));
    world_->Frame();
    ASSERT_TRUE(NavMesh::CalculatePath({-15, 0, 0}, {15, 0, 0}, path));
    EXPECT_GE(path.corners.size(), 3u);
    // Back to the first scene: its mesh comes from the cache.
    ASSERT_TRUE(world_->RequestLoad(0));
    world_->Frame();
    ASSERT_TRUE(NavMesh::CalculatePath({-15, 0, 0}, {15, 0, 0}, path));
    EXPECT_EQ(path.corners.size(), 2u);
    EXPECT_TRUE(NavMesh::Info().fromCache);
}

TEST_F(Navigation, BuildOnDemandSeesNewGeometry) {
    Ground();
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-15, 0, 0}, {15, 0, 0}, path));
    EXPECT_EQ(path.corners.size(), 2u);
    Box({0, 3, 0}, {10, 6, 10});
    const NavMeshBuildInfo info = NavMesh::Build();
    EXPECT_FALSE(info.fromCache);
    EXPECT_EQ(info.colliders, 2);
    ASSERT_TRUE(NavMesh::CalculatePath({-15, 0, 0}, {15, 0, 0}, path));
    EXPECT_GE(path.corners.size(), 3u);
}

// The game destroying objects of its scene is no new scene: the mesh stays.
TEST_F(Navigation, DestroyingObjectsKeepsTheMesh) {
    auto first = GameObject::Create("Pickup");
    BuildingScene();
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-15, 0, 0}, {15, 0, 0}, path));
    const uint64_t generation = runtime::Navigation()->generation();
    GameObject::DestroyImmediate(first);
    ASSERT_TRUE(NavMesh::CalculatePath({-15, 0, 0}, {15, 0, 0}, path));
    EXPECT_EQ(runtime::Navigation()->generation(), generation);
}

// Settings out of their bounds are brought back into them; a scene too large for the
// resolution gets no mesh, and says so.
TEST_F(Navigation, BadSettingsStillBuildOrSayWhyNot) {
    Ground();
    auto s = GameObject::Create("Settings")->AddComponent<NavMeshSettings>();
    s->agentRadius = -1;
    s->cellSize = std::nanf("");
    s->agentSlope = 400;
    s->tileSize = 0;
    NavMeshPath path;
    EXPECT_TRUE(NavMesh::CalculatePath({-15, 0, 0}, {15, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);

    Box({0, -0.5f, 0}, {4000, 1, 4000});
    s->cellSize = 0.1f;
    s->tileSize = 16;
    const NavMeshBuildInfo info = NavMesh::Build();
    EXPECT_EQ(info.polygons, 0);
    EXPECT_FALSE(NavMesh::CalculatePath({-15, 0, 0}, {15, 0, 0}, path));
    bool logged = false;
    for (const auto& l : world_->LogLines()) logged |= l.find("too large") != std::string::npos;
    EXPECT_TRUE(logged);
}

// ---- the agent ------------------------------------------------------------------------------

struct Walk {
    const char* name;
    float stoppingDistance;
    int body;  // 0 none, 1 kinematic, 2 dynamic
};
class AgentWalk : public Navigation, public ::testing::WithParamInterface<Walk> {};

// The agent walks round the building to the far side and stops there, within its stopping
// distance, and stays.
TEST_P(AgentWalk, ReachesTheGoalAndStops) {
    BuildingScene();
    auto walker = GameObject::Create("Walker");
    walker->transform().setPosition({-15, 0, 0});
    auto agent = walker->AddComponent<NavMeshAgent>();
    agent->speed = 5;
    agent->stoppingDistance = GetParam().stoppingDistance;
    if (GetParam().body) {
        auto capsule = walker->AddComponent<CapsuleCollider>();
        capsule->setRadius(0.4f);
        capsule->setHeight(1.8f);
        capsule->setCenter({0, 0.9f, 0});
        auto rb = walker->AddComponent<Rigidbody>();
        rb->isKinematic = GetParam().body == 1;
        // A walker stays upright and slides on the ground: the agent sets its speed.
        rb->freezeRotation = true;
        capsule->setFriction(0);
    }
    const Vector3 goal(15, 0, 0);
    ASSERT_TRUE(agent->SetDestination(goal));
    EXPECT_TRUE(agent->hasPath());
    EXPECT_GT(agent->remainingDistance(), 30);
    bool entered = false;
    int frames = 0;
    for (; frames < 50 * 20 && !agent->arrived(); ++frames) {
        world_->Frame();
        const Vector3 p = walker->transform().position();
        if (std::fabs(p.x) < 4.8f && std::fabs(p.z) < 4.8f) entered = true;
    }
    ASSERT_TRUE(agent->arrived()) << "at " << walker->transform().position().x << ", "
                                  << walker->transform().position().z;
    EXPECT_FALSE(entered) << "walked through the building";
    // About 33 units at 5 per second, with speeding up and braking.
    EXPECT_GT(frames, 50 * 6);
    EXPECT_FALSE(agent->hasPath());
    const Vector3 stop = walker->transform().position();
    const float d = std::hypot(stop.x - goal.x, stop.z - goal.z);
    EXPECT_LE(d, GetParam().stoppingDistance + 0.15f);
    EXPECT_GE(d, GetParam().stoppingDistance - 0.15f);
    world_->RunFrames(50);
    const Vector3 later = walker->transform().position();
    EXPECT_LT(std::hypot(later.x - stop.x, later.z - stop.z), 0.05f) << "it went on moving";
    EXPECT_EQ(agent->velocity(), Vector3());
}

INSTANTIATE_TEST_SUITE_P(Agents, AgentWalk,
                         ::testing::Values(Walk{"transform", 0, 0}, Walk{"stopping_short", 2, 0},
                                           Walk{"kinematic_body", 0, 1},
                                           Walk{"dynamic_body", 0.5f, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Navigation, AgentWithoutAPathStaysAndAStoppedOneWaits) {
    BuildingScene();
    auto walker = GameObject::Create("Walker");
    walker->transform().setPosition({-15, 0, 0});
    auto agent = walker->AddComponent<NavMeshAgent>();
    EXPECT_FALSE(agent->SetDestination({500, 0, 0}));
    EXPECT_FALSE(agent->hasPath());
    world_->RunFrames(20);
    EXPECT_EQ(walker->transform().position(), Vector3(-15, 0, 0));

    ASSERT_TRUE(agent->SetDestination({-15, 0, 10}));
    agent->Stop();
    world_->RunFrames(20);
    EXPECT_EQ(walker->transform().position(), Vector3(-15, 0, 0));
    agent->Resume();
    world_->RunFrames(50 * 5);
    EXPECT_TRUE(agent->arrived());
    EXPECT_NEAR(walker->transform().position().z, 10, 0.1f);
    // Facing the way it walked.
    EXPECT_GT(walker->transform().forward().z, 0.9f);
}

// Pushed well off its path (a car, an explosion), the agent finds the way again from where it
// is, still round the building.
TEST_F(Navigation, APushedAgentFindsItsWayAgain) {
    BuildingScene();
    auto walker = GameObject::Create("Walker");
    walker->transform().setPosition({-15, 0, 0});
    auto agent = walker->AddComponent<NavMeshAgent>();
    agent->speed = 5;
    ASSERT_TRUE(agent->SetDestination({15, 0, 0}));
    world_->RunFrames(50);
    // To the far side of the building from the corner it was making for: walking straight on
    // to that corner would cross the building.
    const Vector3 before = walker->transform().position();
    ASSERT_GT(std::fabs(before.z), 0.5f);
    walker->transform().setPosition({0, 0, before.z > 0 ? -8.0f : 8.0f});
    bool entered = false;
    for (int i = 0; i < 50 * 20 && !agent->arrived(); ++i) {
        world_->Frame();
        const Vector3 p = walker->transform().position();
        entered |= std::fabs(p.x) < 4.8f && std::fabs(p.z) < 4.8f;
    }
    EXPECT_TRUE(agent->arrived());
    EXPECT_FALSE(entered);
    EXPECT_NEAR(walker->transform().position().x, 15, 0.15f);
}

// ---- the cache ------------------------------------------------------------------------------

std::vector<Vector3> Corners(const Vector3& a, const Vector3& b) {
    NavMeshPath p;
    NavMesh::CalculatePath(a, b, p);
    return p.corners;
}

TEST_F(Navigation, TheCacheIsReusedInALaterRun) {
    BuildingScene();
    const NavMeshBuildInfo first = NavMesh::Info();
    ASSERT_TRUE(first.built);
    EXPECT_FALSE(first.fromCache);
    EXPECT_GT(first.polygons, 0);
    ASSERT_TRUE(fs::exists(first.cacheFile)) << first.cacheFile;
    const auto path = Corners({-15, 0, 0}, {15, 0, 0});

    Fresh([](const std::string&) { BuildingScene(); });
    const NavMeshBuildInfo second = NavMesh::Info();
    EXPECT_TRUE(second.fromCache);
    EXPECT_EQ(second.key, first.key);
    EXPECT_EQ(second.polygons, first.polygons);
    EXPECT_EQ(Corners({-15, 0, 0}, {15, 0, 0}), path);

    // Other settings make another mesh, under another name.
    Fresh([](const std::string&) {
        BuildingScene();
        GameObject::Create("Settings")->AddComponent<NavMeshSettings>()->agentRadius = 1;
    });
    const NavMeshBuildInfo third = NavMesh::Info();
    EXPECT_FALSE(third.fromCache);
    EXPECT_NE(third.key, first.key);
}

struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
};
class CorruptCache : public Navigation, public ::testing::WithParamInterface<Damage> {};

// A damaged cache file is never trusted: the mesh is built again, the same as before, and the
// file replaced by a good one.
TEST_P(CorruptCache, IsRebuilt) {
    BuildingScene();
    const NavMeshBuildInfo first = NavMesh::Info();
    ASSERT_TRUE(fs::exists(first.cacheFile));
    const auto path = Corners({-15, 0, 0}, {15, 0, 0});
    world_.reset();
    GetParam().apply(first.cacheFile);

    Fresh([](const std::string&) { BuildingScene(); });
    const NavMeshBuildInfo rebuilt = NavMesh::Info();
    EXPECT_TRUE(rebuilt.built);
    EXPECT_FALSE(rebuilt.fromCache);
    EXPECT_EQ(rebuilt.polygons, first.polygons);
    EXPECT_EQ(Corners({-15, 0, 0}, {15, 0, 0}), path);

    Fresh([](const std::string&) { BuildingScene(); });
    EXPECT_TRUE(NavMesh::Info().fromCache) << "the rebuilt mesh was not saved";
}

std::vector<char> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void WriteAll(const fs::path& p, const std::vector<char>& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(b.data(), std::streamsize(b.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Damages, CorruptCache,
    ::testing::Values(
        Damage{"flipped_byte",
               [](const fs::path& p) {
                   auto b = ReadAll(p);
                   b[b.size() / 2] ^= 0x5a;
                   WriteAll(p, b);
               }},
        Damage{"truncated",
               [](const fs::path& p) {
                   auto b = ReadAll(p);
                   b.resize(b.size() / 3);
                   WriteAll(p, b);
               }},
        Damage{"empty", [](const fs::path& p) { WriteAll(p, {}); }},
        Damage{"garbage", [](const fs::path& p) { WriteAll(p, std::vector<char>(4096, '\x7f')); }},
        // A whole, well-formed file of another mesh under this one's name.
        Damage{"another_key",
               [](const fs::path& p) {
                   runtime::NavTiles t;
                   t.tileWidth = 1;
                   t.maxTiles = t.maxPolys = 1;
                   ASSERT_TRUE(runtime::SaveNavTiles(p.string(), 12345, {}, t));
               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Navigation, AnUnwritableCacheStillBuilds) {
    // The cache directory's place is taken by a file.
    fs::create_directories(cache_.parent_path());
    WriteAll(cache_, {'x'});
    BuildingScene();
    const NavMeshBuildInfo info = NavMesh::Info();
    EXPECT_TRUE(info.built);
    EXPECT_GE(Corners({-15, 0, 0}, {15, 0, 0}).size(), 3u);
    bool logged = false;
    for (const auto& l : world_->LogLines()) logged |= l.find("mesh cache") != std::string::npos;
    EXPECT_TRUE(logged);
    fs::remove(cache_);
}

// ---- determinism ----------------------------------------------------------------------------

// A few blocks of a town, with every kind of shape.
void Town() {
    Ground();
    for (int i = 0; i < 9; ++i) {
        const float x = float(i % 3 - 1) * 16, z = float(i / 3 - 1) * 16;
        Box({x, 3, z}, {9 + float(i % 2), 6, 8});
    }
    auto s = GameObject::Create("Fountain");
    s->transform().setPosition({8, 0, 8});
    s->AddComponent<SphereCollider>()->setRadius(1.5f);
    auto c = GameObject::Create("Pipe");
    c->transform().setPosition({-8, 0.5f, 8});
    auto cap = c->AddComponent<CapsuleCollider>();
    cap->setDirection(0);
    cap->setHeight(6);
}

// ---- crafted cache files --------------------------------------------------------------------
//
// Whole, well-formed files under the mesh's own name, with the right key and hash, that lie
// about the mesh in them: each one is refused and the mesh built again.

// The tiles of a scene built in a world of its own, with its key and geometry.
struct Made {
    runtime::NavGeometry geometry;
    uint64_t key = 0;
    runtime::NavTiles tiles;
};
Made Make(const std::function<void()>& scene) {
    runtime::World w;
    w.Boot();
    scene();
    Made m;
    const runtime::NavBuildParams params;
    m.geometry = runtime::CollectNavGeometry(params);
    m.key = runtime::NavKey(m.geometry, params);
    m.tiles = runtime::BuildNavTiles(m.geometry, params, 1);
    return m;
}

// Where the sections of a tile's data begin, as Detour lays them out.
struct Layout {
    size_t verts, polys, links, details, dverts, dtris, nodes;
    explicit Layout(const std::vector<unsigned char>& d) {
        dtMeshHeader h;
        std::memcpy(&h, d.data(), sizeof h);
        auto align = [](size_t v) { return (v + 3) & ~size_t(3); };
        verts = align(sizeof h);
        polys = verts + align(12 * size_t(h.vertCount));
        links = polys + align(sizeof(dtPoly) * size_t(h.polyCount));
        details = links + align(sizeof(dtLink) * size_t(h.maxLinkCount));
        dverts = details + align(sizeof(dtPolyDetail) * size_t(h.detailMeshCount));
        dtris = dverts + align(12 * size_t(h.detailVertCount));
        nodes = dtris + align(4 * size_t(h.detailTriCount));
    }
};

// Changes a T at an offset of the first tile's data.
template <class T>
void Edit(runtime::NavTiles& t, size_t offset, const std::function<void(T&)>& change) {
    auto& d = t.tiles.at(0).data;
    T v;
    std::memcpy(&v, d.data() + offset, sizeof v);
    change(v);
    std::memcpy(d.data() + offset, &v, sizeof v);
}

// The building scene's cache file, made from `from`'s tiles changed by `change`.
std::function<void(const fs::path&)> Crafted(std::function<void(runtime::NavTiles&)> change,
                                             std::function<void()> from = BuildingScene) {
    return [change, from](const fs::path& p) {
        const Made mine = Make(BuildingScene);
        Made other = Make(from);
        ASSERT_FALSE(other.tiles.tiles.empty());
        change(other.tiles);
        fs::remove(p);
        ASSERT_TRUE(runtime::SaveNavTiles(p.string(), mine.key, mine.geometry, other.tiles));
    };
}

INSTANTIATE_TEST_SUITE_P(
    Crafted, CorruptCache,
    ::testing::Values(
        Damage{"vertex_index_out_of_range", Crafted([](runtime::NavTiles& t) {
                   Edit<dtPoly>(t, Layout(t.tiles[0].data).polys,
                                [](dtPoly& p) { p.verts[1] = 60000; });
               })},
        Damage{"neighbour_out_of_range", Crafted([](runtime::NavTiles& t) {
                   Edit<dtPoly>(t, Layout(t.tiles[0].data).polys,
                                [](dtPoly& p) { p.neis[0] = 5000; });
               })},
        Damage{"side_out_of_range", Crafted([](runtime::NavTiles& t) {
                   Edit<dtPoly>(t, Layout(t.tiles[0].data).polys,
                                [](dtPoly& p) { p.neis[0] = DT_EXT_LINK | 0x40; });
               })},
        Damage{"polygon_of_too_many_corners", Crafted([](runtime::NavTiles& t) {
                   Edit<dtPoly>(t, Layout(t.tiles[0].data).polys,
                                [](dtPoly& p) { p.vertCount = 200; });
               })},
        Damage{"detail_mesh_out_of_range", Crafted([](runtime::NavTiles& t) {
                   Edit<dtPolyDetail>(t, Layout(t.tiles[0].data).details,
                                      [](dtPolyDetail& d) { d.vertBase = 1u << 30; });
               })},
        Damage{"detail_triangle_out_of_range", Crafted([](runtime::NavTiles& t) {
                   Edit<unsigned char>(t, Layout(t.tiles[0].data).dtris,
                                       [](unsigned char& c) { c = 250; });
               })},
        Damage{"tree_that_loops", Crafted([](runtime::NavTiles& t) {
                   Edit<dtBVNode>(t, Layout(t.tiles[0].data).nodes,
                                  [](dtBVNode& n) { n.i = INT32_MIN; });
               })},
        Damage{"tree_past_its_end", Crafted([](runtime::NavTiles& t) {
                   Edit<dtBVNode>(t, Layout(t.tiles[0].data).nodes,
                                  [](dtBVNode& n) { n.i = -100000; });
               })},
        Damage{"no_room_for_links", Crafted([](runtime::NavTiles& t) {
                   auto& d = t.tiles[0].data;
                   const Layout l(d);
                   d.erase(d.begin() + long(l.links), d.begin() + long(l.details));
                   Edit<dtMeshHeader>(t, 0, [](dtMeshHeader& h) { h.maxLinkCount = 0; });
               })},
        Damage{"vertex_not_a_number", Crafted([](runtime::NavTiles& t) {
                   Edit<float>(t, Layout(t.tiles[0].data).verts, [](float& x) { x = NAN; });
               })},
        Damage{"vertex_off_the_tile", Crafted([](runtime::NavTiles& t) {
                   Edit<float>(t, Layout(t.tiles[0].data).verts, [](float& x) { x += 1000; });
               })},
        Damage{"origin_not_a_number",
               Crafted([](runtime::NavTiles& t) { t.origin[1] = NAN; })},
        Damage{"tile_outside_the_grid", Crafted([](runtime::NavTiles& t) {
                   t.tiles[0].x = 1000;
                   Edit<dtMeshHeader>(t, 0, [](dtMeshHeader& h) { h.x = 1000; });
               })},
        Damage{"tile_twice",
               Crafted([](runtime::NavTiles& t) { t.tiles.push_back(t.tiles[0]); })},
        Damage{"another_scenes_mesh_with_this_key",
               Crafted([](runtime::NavTiles&) {}, [] { Town(); })},
        Damage{"another_scenes_mesh_in_this_grid",
               Crafted([](runtime::NavTiles&) {},
                       [] {
                           // The same bounds, with the building in a corner.
                           Ground();
                           Box({22, 3, 22}, {10, 6, 10}, "Building");
                       })},
        // Not a file to read.
        Damage{"fifo",
               [](const fs::path& p) {
                   fs::remove(p);
                   ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
               }},
        Damage{"link_to_a_device",
               [](const fs::path& p) {
                   fs::remove(p);
                   fs::create_symlink("/dev/zero", p);
               }},
        Damage{"two_gigabytes_of_nothing",
               [](const fs::path& p) {
                   auto b = ReadAll(p);
                   for (size_t i = 0; i < 64 && i < b.size(); ++i) b[i] ^= 0x33;
                   WriteAll(p, b);
                   fs::resize_file(p, (uintmax_t(1) << 31) - 1);
               }}),
    [](const auto& info) { return std::string(info.param.name); });

// A link at the name the cache is written under before it is renamed into place is never
// followed: the file it points to keeps what it holds.
TEST_F(Navigation, ALinkAtTheTemporaryNameIsNotFollowed) {
    BuildingScene();
    const NavMeshBuildInfo first = NavMesh::Info();
    ASSERT_TRUE(fs::exists(first.cacheFile));
    world_.reset();
    fs::remove(first.cacheFile);
    const fs::path victim = cache_ / "precious";
    WriteAll(victim, {'k', 'e', 'e', 'p'});
    for (int n = 0; n < 50; ++n)
        fs::create_symlink(victim, first.cacheFile + ".tmp" + std::to_string(::getpid()) + "." +
                                       std::to_string(n));
    Fresh([](const std::string&) { BuildingScene(); });
    EXPECT_TRUE(NavMesh::Info().built);
    EXPECT_EQ(ReadAll(victim), (std::vector<char>{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(fs::symlink_status(first.cacheFile).type(), fs::file_type::regular);
}

TEST_F(Navigation, TheSameSceneGivesTheSameMeshAndPaths) {
    NavMesh::SetCacheDirectory("");  // build both times
    Town();
    const NavMeshBuildInfo a = NavMesh::Info();
    EXPECT_TRUE(a.cacheFile.empty());
    const auto p1 = Corners({-25, 0, -25}, {25, 0, 25});
    const auto p2 = Corners({25, 0, -25}, {-25, 0, 24});
    ASSERT_GE(p1.size(), 3u);

    Fresh([](const std::string&) { Town(); });
    const NavMeshBuildInfo b = NavMesh::Info();
    EXPECT_FALSE(b.fromCache);
    EXPECT_EQ(a.key, b.key);
    EXPECT_EQ(a.polygons, b.polygons);
    EXPECT_EQ(Corners({-25, 0, -25}, {25, 0, 25}), p1);
    EXPECT_EQ(Corners({25, 0, -25}, {-25, 0, 24}), p2);
}

// The tiles built on several threads are byte for byte those built on one.
TEST_F(Navigation, ThreadsDoNotChangeTheTiles) {
    Town();
    runtime::NavBuildParams params;
    params.tileSize = 32;  // many tiles
    const runtime::NavGeometry g = runtime::CollectNavGeometry(params);
    const runtime::NavTiles one = runtime::BuildNavTiles(g, params, 1);
    const runtime::NavTiles many = runtime::BuildNavTiles(g, params, 4);
    ASSERT_GT(one.tiles.size(), 8u);
    ASSERT_EQ(one.tiles.size(), many.tiles.size());
    for (size_t i = 0; i < one.tiles.size(); ++i) {
        EXPECT_EQ(one.tiles[i].x, many.tiles[i].x);
        EXPECT_EQ(one.tiles[i].z, many.tiles[i].z);
        EXPECT_EQ(one.tiles[i].data, many.tiles[i].data) << "tile " << i;
    }
}

}  // namespace
