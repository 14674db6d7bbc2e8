// The cost of a fight: 30 AI shooters that look for the player, close in and shoot, in a street
// grid of 2,000 static buildings, and taking copies from a warm object pool.
//
// BM_CombatFrame times whole frames (game logic and physics, one fixed step each) and reports
// the heap allocations per steady frame. BM_CombatKits times only the kits' share of the same
// frame: the AI shooters' updates with their line-of-sight rays and shots.
// BM_PoolTake takes a copy from a warm pool and hands it back.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "host/object.h"
#include "host/physics.h"
#include "host/pools.h"
#include "host/shooter.h"
#include "host/template.h"
#include "host/weapons.h"
#include "runtime/world.h"

namespace {

using host::GameObject;
using host::Ref;
using host::Vector3;

constexpr int kBuildings = 2000;
constexpr int kEnemies = 30;
constexpr float kBlock = 12;  // a building of 8 and a street of 4

Ref<GameObject> Character(const std::string& name, Vector3 at, float health) {
    auto go = GameObject::Create(name);
    go->SetActive(false);
    go->transform().setPosition(at);
    auto capsule = go->AddComponent<host::CapsuleCollider>();
    capsule->center = Vector3(0, 1, 0);
    capsule->radius = 0.4f;
    auto h = go->AddComponent<host::HealthController>();
    h->maxHealth = h->_currentHealth = health;
    return go;
}

class Fight {
  public:
    Fight() {
        runtime::WorldOptions o;
        o.fps = 50;
        world_ = std::make_unique<runtime::World>(o);
        world_->SetSceneSource([](int, const std::string&) { return true; });
        world_->Boot();
        // A grid of blocks with a square in the middle, where the player stands: the enemies
        // come at it from all round, out of the streets, and see it across the square.
        const int side = 47;
        const Vector3 centre(23 * kBlock, 0, 23 * kBlock);
        int made = 0;
        for (int i = 0; made < kBuildings; ++i) {
            const Vector3 at(float(i % side) * kBlock, 5, float(i / side) * kBlock);
            if (Vector3::Distance(Vector3(at.x, 0, at.z), centre) < 20) continue;
            auto b = GameObject::Create("Building");
            b->transform().setPosition(at);
            b->AddComponent<host::BoxCollider>()->size = Vector3(8, 10, 8);
            ++made;
        }
        player_ = Character("Player", centre, 1e9f);
        player_->setTag("Player");
        player_->SetActive(true);
        for (int i = 0; i < kEnemies; ++i) {
            // Two rings: the inner one in sight across the square, the outer one in the streets.
            const float angle = float(i) * 12.0f;
            const float radius = i % 2 ? 14.0f : 30.0f;
            const Vector3 at =
                centre + host::Quaternion::Euler(0, angle, 0) * Vector3(0, 0, radius);
            auto e = Character("Enemy", at, 100);
            auto gun = e->AddComponent<host::WeaponController>();
            host::WeaponData w;
            w.rateOfFire = 2;
            w.damage = 1;
            w.range = 60;
            w.spread = 2;
            w.ammo.infinite = true;
            gun->weapons = {w};
            gun->seed = i + 1;
            auto ai = e->AddComponent<host::AIShooterController>();
            ai->seed = i + 1;
            ai->fightDistance = 10;
            ai->sightRange = 40;
            e->SetActive(true);
            ais_.push_back(ai);
        }
        // They close in and settle at their fighting distance.
        for (int i = 0; i < 300; ++i) world_->Frame();
    }
    runtime::World& world() { return *world_; }
    void UpdateKits() {
        for (auto& ai : ais_) ai->OnUpdate();
    }
    int seeing() const {
        int n = 0;
        for (const auto& ai : ais_) n += ai->seesTarget();
        return n;
    }

  private:
    std::unique_ptr<runtime::World> world_;
    Ref<GameObject> player_;
    std::vector<Ref<host::AIShooterController>> ais_;
};

void BM_CombatFrame(benchmark::State& state) {
    Fight fight;
    const double allocationsPerRun =
        vykbench::AllocationsPerRun(state, [&] { fight.world().Frame(); });
    state.counters["allocs/frame"] = allocationsPerRun;
    state.counters["seeing"] = fight.seeing();
}
BENCHMARK(BM_CombatFrame)->Unit(benchmark::kMicrosecond);

void BM_CombatKits(benchmark::State& state) {
    Fight fight;
    const double allocationsPerRun =
        vykbench::AllocationsPerRun(state, [&] { fight.UpdateKits(); });
    state.counters["allocs/frame"] = allocationsPerRun;
}
BENCHMARK(BM_CombatKits)->Unit(benchmark::kMicrosecond);

class Spark : public host::TemplateSource {
  public:
    Ref<GameObject> Build() const override {
        auto go = GameObject::Create("Spark");
        go->AddComponent<host::PoolObject>();
        return go;
    }
    std::string Name() const override { return "Spark"; }
};

void BM_PoolTake(benchmark::State& state) {
    runtime::World world;
    world.SetSceneSource([](int, const std::string&) { return true; });
    world.Boot();
    auto pools = GameObject::Create("Pools")->AddComponent<host::ObjectPoolManager>();
    host::Template spark(std::make_shared<Spark>());
    pools->Warm(spark, 16);
    // One round first: every list inside the runtime has its room.
    pools->Spawn(spark, Vector3(), host::Quaternion())
        ->GetComponent<host::PoolObject>()
        ->ReturnToPool();
    world.Frame();
    const double allocationsPerRun = vykbench::AllocationsPerRun(state, [&] {
        auto copy = pools->Spawn(spark, Vector3(1, 2, 3), host::Quaternion());
        pools->Return(*copy);
    });
    state.counters["allocs/take"] = allocationsPerRun;
}
BENCHMARK(BM_PoolTake);

// The same object switched on and off with no pool: what the runtime itself allocates for it.
void BM_SetActiveToggle(benchmark::State& state) {
    runtime::World world;
    world.SetSceneSource([](int, const std::string&) { return true; });
    world.Boot();
    auto go = GameObject::Create("Spark");
    go->AddComponent<host::PoolObject>();
    go->SetActive(false);
    const double allocationsPerRun = vykbench::AllocationsPerRun(state, [&] {
        go->SetActive(true);
        go->SetActive(false);
    });
    state.counters["allocs/toggle"] = allocationsPerRun;
}
BENCHMARK(BM_SetActiveToggle);

}  // namespace
