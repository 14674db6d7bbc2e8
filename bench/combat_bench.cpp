// The cost of a fight: 30 AI shooters that look for the player, close in and shoot, in a street
// grid of 2,000 static buildings (the arena of ai_arena.h), and taking copies from a warm object
// pool.
//
// BM_CombatFrame times whole frames (game logic and physics, one fixed step each) and reports
// the heap allocations per steady frame. BM_CombatKits times only the kits' share of the same
// frame: the AI shooters' updates with their line-of-sight rays and shots.
// BM_PoolTake takes a copy from a warm pool and hands it back.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "ai_arena.h"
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

using vykbench::AiArena;

Ref<GameObject> Character(const std::string& name, Vector3 at, float health) {
    auto go = GameObject::Create(name);
    go->SetActive(false);
    go->transform().setPosition(at);
    auto capsule = go->AddComponent<host::CapsuleCollider>();
    capsule->setCenter(Vector3(0, 1, 0));
    capsule->setRadius(0.4f);
    auto h = go->AddComponent<host::HealthController>();
    h->maxHealth = h->_currentHealth = health;
    return go;
}

class Fight {
  public:
    Fight() : arena_(false) {
        // The player stands in the square with no ground: the enemies come at it from all
        // round, out of the streets, and see it across the square.
        player_ = Character("Player", AiArena::Centre(), 1e9f);
        player_->setTag("Player");
        player_->SetActive(true);
        for (int i = 0; i < AiArena::kEnemies; ++i)
            ais_.push_back(
                AiArena::Arm(*Character("Enemy", AiArena::RingPlace(i, 14, 30), 100), i + 1));
        // They close in and settle at their fighting distance.
        for (int i = 0; i < 300; ++i) world().Frame();
    }
    runtime::World& world() { return arena_.world(); }
    void UpdateKits() {
        for (auto& ai : ais_) ai->OnUpdate();
    }
    int seeing() const {
        int n = 0;
        for (const auto& ai : ais_) n += ai->seesTarget();
        return n;
    }

  private:
    AiArena arena_;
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
