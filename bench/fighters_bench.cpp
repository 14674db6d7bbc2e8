// The fight on foot: 30 AI shooters that hunt the player along the navigation mesh, see it and
// shoot, and the player walking on its capsule character controller under a third-person camera,
// in a street grid of 2,000 static buildings on a ground.
//
// BM_FightersFrame times whole frames (game logic and physics, one fixed step each) and reports
// the heap allocations per steady frame. BM_FightersKits times the kits' share of the same
// frame: the AI shooters' updates (paths, line-of-sight rays, shots), the controller and the
// camera.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "host/character.h"
#include "host/navigation.h"
#include "host/object.h"
#include "host/physics.h"
#include "host/shooter.h"
#include "host/weapons.h"
#include "runtime/input.h"
#include "runtime/world.h"

namespace {

using host::GameObject;
using host::Ref;
using host::Vector3;

constexpr int kBuildings = 2000;
constexpr int kEnemies = 30;
constexpr float kBlock = 12;  // a building of 8 and a street of 4

Ref<GameObject> Enemy(Vector3 at, int seed) {
    auto go = GameObject::Create("Enemy");
    go->SetActive(false);
    go->transform().setPosition(at);
    auto capsule = go->AddComponent<host::CapsuleCollider>();
    capsule->center = Vector3(0, 0.9f, 0);
    capsule->radius = 0.4f;
    capsule->height = 1.8f;
    go->AddComponent<host::HealthController>();
    auto gun = go->AddComponent<host::WeaponController>();
    host::WeaponData w;
    w.rateOfFire = 2;
    w.damage = 1;
    w.range = 60;
    w.spread = 2;
    w.ammo.infinite = true;
    gun->weapons = {w};
    gun->seed = seed;
    auto ai = go->AddComponent<host::AIShooterController>();
    ai->seed = seed;
    ai->fightDistance = 10;
    ai->sightRange = 40;
    go->SetActive(true);
    return go;
}

class Streets {
  public:
    Streets() {
        host::NavMesh::SetCacheDirectory("");
        runtime::WorldOptions o;
        o.fps = 50;
        world_ = std::make_unique<runtime::World>(o);
        world_->SetSceneSource([](int, const std::string&) { return true; });
        world_->Boot();
        const int side = 47;
        const Vector3 centre(23 * kBlock, 0, 23 * kBlock);
        auto ground = GameObject::Create("Ground");
        ground->transform().setPosition(centre + Vector3(0, -0.5f, 0));
        ground->AddComponent<host::BoxCollider>()->size =
            Vector3(side * kBlock + 20, 1, side * kBlock + 20);
        int made = 0;
        for (int i = 0; made < kBuildings; ++i) {
            const Vector3 at(float(i % side) * kBlock, 5, float(i / side) * kBlock);
            if (Vector3::Distance(Vector3(at.x, 0, at.z), centre) < 20) continue;
            auto b = GameObject::Create("Building");
            b->transform().setPosition(at);
            b->AddComponent<host::BoxCollider>()->size = Vector3(8, 10, 8);
            ++made;
        }
        host::NavMesh::Build();
        auto player = GameObject::Create("Player");
        player->setTag("Player");
        player->transform().setPosition(centre);
        controller_ = player->AddComponent<host::CharacterController>();
        auto h = player->AddComponent<host::HealthController>();
        h->maxHealth = h->_currentHealth = 1e9f;
        player->AddComponent<host::ShooterManager>()->alwaysAim = true;
        camera_ = GameObject::Create("Camera")->AddComponent<host::ThirdPersonCamera>();
        camera_->target = player;
        for (int i = 0; i < kEnemies; ++i) {
            // An inner ring in sight across the square, an outer one out of sight in the
            // streets, hunting the player along the mesh once they have seen it.
            const float radius = i % 2 ? 14.0f : 40.0f;
            const Vector3 at =
                centre + host::Quaternion::Euler(0, float(i) * 12.0f, 0) * Vector3(0, 0, radius);
            ais_.push_back(Enemy(at, i + 1)->GetComponent<host::AIShooterController>());
        }
        // The player walks round in a circle in the square.
        runtime::InputState::Of(*world_).SetHeld("Forward", true);
        for (int i = 0; i < 300; ++i) Frame();
    }
    void Frame() {
        camera_->yaw += 1;
        world_->Frame();
    }
    void UpdateKits() {
        for (auto& ai : ais_) ai->OnUpdate();
        controller_->OnUpdate();
        controller_->OnFixedStep();
        camera_->OnLateUpdate();
    }
    int seeing() const {
        int n = 0;
        for (const auto& ai : ais_) n += ai->seesTarget();
        return n;
    }
    int chasing() const {
        int n = 0;
        for (const auto& ai : ais_) n += ai->isChasing();
        return n;
    }

  private:
    std::unique_ptr<runtime::World> world_;
    Ref<host::CharacterController> controller_;
    Ref<host::ThirdPersonCamera> camera_;
    std::vector<Ref<host::AIShooterController>> ais_;
};

void BM_FightersFrame(benchmark::State& state) {
    Streets streets;
    const double allocationsPerRun = vykbench::AllocationsPerRun(state, [&] { streets.Frame(); });
    state.counters["allocs/frame"] = allocationsPerRun;
    state.counters["seeing"] = streets.seeing();
    state.counters["chasing"] = streets.chasing();
}
BENCHMARK(BM_FightersFrame)->Unit(benchmark::kMicrosecond);

void BM_FightersKits(benchmark::State& state) {
    Streets streets;
    const double allocationsPerRun =
        vykbench::AllocationsPerRun(state, [&] { streets.UpdateKits(); });
    state.counters["allocs/frame"] = allocationsPerRun;
}
BENCHMARK(BM_FightersKits)->Unit(benchmark::kMicrosecond);

}  // namespace
