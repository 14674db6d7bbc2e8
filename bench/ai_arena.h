#pragma once
// The arena of the fight benchmarks: a run at 50 frames a second, a grid of 2,000 static
// buildings (8 m blocks, 4 m streets) round a square in the middle where the player stands, and
// armed AI shooters in two rings round it, coming at the player out of the streets.
#include <memory>
#include <string>

#include "host/object.h"
#include "host/physics.h"
#include "host/shooter.h"
#include "host/weapons.h"
#include "runtime/world.h"

namespace vykbench {

class AiArena {
  public:
    static constexpr int kBuildings = 2000;
    static constexpr int kEnemies = 30;
    static constexpr float kBlock = 12;  // a building of 8 and a street of 4
    static constexpr int kSide = 47;     // blocks along a side of the grid

    // The middle of the square.
    static host::Vector3 Centre() { return {23 * kBlock, 0, 23 * kBlock}; }

    // Boots the run and builds the grid, on a ground that covers it when asked.
    explicit AiArena(bool ground) {
        runtime::WorldOptions o;
        o.fps = 50;
        world_ = std::make_unique<runtime::World>(o);
        world_->SetSceneSource([](int, const std::string&) { return true; });
        world_->Boot();
        if (ground) {
            auto g = host::GameObject::Create("Ground");
            g->transform().setPosition(Centre() + host::Vector3(0, -0.5f, 0));
            g->AddComponent<host::BoxCollider>()->setSize(
                host::Vector3(kSide * kBlock + 20, 1, kSide * kBlock + 20));
        }
        int made = 0;
        for (int i = 0; made < kBuildings; ++i) {
            const host::Vector3 at(float(i % kSide) * kBlock, 5, float(i / kSide) * kBlock);
            if (host::Vector3::Distance(host::Vector3(at.x, 0, at.z), Centre()) < 20) continue;
            auto b = host::GameObject::Create("Building");
            b->transform().setPosition(at);
            b->AddComponent<host::BoxCollider>()->setSize(host::Vector3(8, 10, 8));
            ++made;
        }
    }

    runtime::World& world() { return *world_; }

    // Where enemy i stands: every 12 degrees round the centre, the odd ones on the inner ring
    // (in sight across the square), the even ones on the outer (in the streets).
    static host::Vector3 RingPlace(int i, float inner, float outer) {
        const float radius = i % 2 ? inner : outer;
        return Centre() +
               host::Quaternion::Euler(0, float(i) * 12.0f, 0) * host::Vector3(0, 0, radius);
    }

    // Arms a character that is switched off: a gun of two rounds a second that never runs dry,
    // and the AI shooter, both seeded; then switches it on.
    static host::Ref<host::AIShooterController> Arm(host::GameObject& go, int seed) {
        auto gun = go.AddComponent<host::WeaponController>();
        host::WeaponData w;
        w.rateOfFire = 2;
        w.damage = 1;
        w.range = 60;
        w.spread = 2;
        w.ammo.infinite = true;
        gun->weapons = {w};
        gun->seed = seed;
        auto ai = go.AddComponent<host::AIShooterController>();
        ai->seed = seed;
        ai->fightDistance = 10;
        ai->sightRange = 40;
        go.SetActive(true);
        return ai;
    }

  private:
    std::unique_ptr<runtime::World> world_;
};

}  // namespace vykbench
