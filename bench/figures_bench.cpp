// The game's figures in motion: 30 enemies of the game's own template (scenes/templates) that
// walk up to the player on their figures' legs, aim and shoot, and the player, a fighter of the
// template, walking round on its character controller under the third-person camera, all on a
// flat ground.
//
// BM_FiguresFrame times whole frames (game logic and physics, one fixed step each) and reports
// the heap allocations per steady frame. BM_FiguresAnimators times the animators' share: every
// figure's state machine and pose.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "host/animation.h"
#include "host/character.h"
#include "host/object.h"
#include "host/physics.h"
#include "host/shooter.h"
#include "runtime/input.h"
#include "runtime/scene/files.h"
#include "runtime/world.h"

namespace {

using host::GameObject;
using host::Ref;
using host::Vector3;

constexpr int kEnemies = 30;

class Square {
  public:
    Square() : lib_(std::string(VYK_SOURCE_DIR) + "/scenes") {
        runtime::WorldOptions o;
        o.fps = 50;
        world_ = std::make_unique<runtime::World>(o);
        world_->SetSceneSource([](int, const std::string&) { return true; });
        world_->Boot();
        auto ground = GameObject::Create("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->AddComponent<host::BoxCollider>()->setSize(Vector3(400, 1, 400));

        auto player = GameObject::Instantiate(lib_.FindTemplate("Fighter"));
        player->SetActive(false);
        auto capsule = player->AddComponent<host::CapsuleCollider>();
        capsule->setCenter(Vector3(0, 0.9f, 0));
        capsule->setRadius(0.4f);
        capsule->setHeight(1.8f);
        auto body = player->AddComponent<host::Rigidbody>();
        body->mass = 70;
        body->freezeRotation = true;
        player->AddComponent<host::CharacterController>();
        auto h = player->AddComponent<host::HealthController>();
        h->maxHealth = h->_currentHealth = 1e9f;
        player->SetActive(true);
        animators_.push_back(player->GetComponent<host::Animator>());
        GameObject::Create("Camera")->AddComponent<host::ThirdPersonCamera>()->target = player;

        const host::Template enemy = lib_.FindTemplate("Enemy");
        for (int i = 0; i < kEnemies; ++i) {
            // Half of them in sight and close, half far off walking in.
            const float radius = i % 2 ? 12.0f : 40.0f;
            auto go = GameObject::Instantiate(enemy);
            go->transform().setPosition(host::Quaternion::Euler(0, float(i) * 12.0f, 0) *
                                        Vector3(0, 0, radius));
            go->GetComponent<host::AIShooterController>()->seed = i + 1;
            animators_.push_back(go->GetComponentInChildren<host::Animator>());
        }
        // The player walks round in a circle; the far ones have walked in and shot before the
        // frames are timed (an animator's first shot and first blend make their room once).
        runtime::InputState::Of(*world_).SetHeld("Forward", true);
        runtime::InputState::Of(*world_).SetHeld("Right", true);
        for (int i = 0; i < 1000; ++i) world_->Frame();
    }
    void Frame() { world_->Frame(); }
    void Animate() {
        for (auto& a : animators_) a->OnUpdate();
    }

  private:
    runtime::SceneLibrary lib_;
    std::unique_ptr<runtime::World> world_;
    std::vector<Ref<host::Animator>> animators_;
};

void BM_FiguresFrame(benchmark::State& state) {
    Square square;
    state.counters["allocs/frame"] = vykbench::AllocationsPerRun(state, [&] { square.Frame(); });
}
BENCHMARK(BM_FiguresFrame)->Unit(benchmark::kMicrosecond);

void BM_FiguresAnimators(benchmark::State& state) {
    Square square;
    state.counters["allocs/frame"] = vykbench::AllocationsPerRun(state, [&] { square.Animate(); });
}
BENCHMARK(BM_FiguresAnimators)->Unit(benchmark::kMicrosecond);

}  // namespace
