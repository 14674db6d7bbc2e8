// The fight on foot: 30 AI shooters that hunt the player along the navigation mesh, see it and
// shoot, and the player walking on its capsule character controller under a third-person camera,
// in a street grid of 2,000 static buildings on a ground (the arena of ai_arena.h).
//
// BM_FightersFrame times whole frames (game logic and physics, one fixed step each) and reports
// the heap allocations per steady frame. BM_FightersKits times the kits' share of the same
// frame: the AI shooters' updates (paths, line-of-sight rays, shots), the controller and the
// camera.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "ai_arena.h"
#include "alloc_counter.h"
#include "host/character.h"
#include "host/controls.h"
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

using vykbench::AiArena;

// A walking enemy: a switched-off capsule character with health, armed by the arena.
Ref<host::AIShooterController> Enemy(Vector3 at, int seed) {
    auto go = GameObject::Create("Enemy");
    go->SetActive(false);
    go->transform().setPosition(at);
    auto capsule = go->AddComponent<host::CapsuleCollider>();
    capsule->setCenter(Vector3(0, 0.9f, 0));
    capsule->setRadius(0.4f);
    capsule->setHeight(1.8f);
    go->AddComponent<host::HealthController>();
    return AiArena::Arm(*go, seed);
}

class Streets {
  public:
    Streets() : arena_(true) {
        host::NavMesh::SetCacheDirectory("");
        host::NavMesh::Build();
        auto player = GameObject::Create("Player");
        player->setTag("Player");
        player->transform().setPosition(AiArena::Centre());
        controller_ = player->AddComponent<host::CharacterController>();
        auto h = player->AddComponent<host::HealthController>();
        h->maxHealth = h->_currentHealth = 1e9f;
        player->AddComponent<host::ShooterManager>()->alwaysAim = true;
        camera_ = GameObject::Create("Camera")->AddComponent<host::ThirdPersonCamera>();
        camera_->target = player;
        // The outer ring, out of sight in the streets, hunts the player along the mesh once it
        // has seen it.
        for (int i = 0; i < AiArena::kEnemies; ++i)
            ais_.push_back(Enemy(AiArena::RingPlace(i, 14, 40), i + 1));
        // The player walks round in a circle in the square.
        runtime::InputState::Of(arena_.world()).SetHeld(host::Controls::Forward, true);
        for (int i = 0; i < 300; ++i) Frame();
    }
    void Frame() {
        camera_->yaw += 1;
        arena_.world().Frame();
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
    AiArena arena_;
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
