// Effect projectiles in flight: 200 of them fly across a street of 400 walls that they never
// reach, each ray-tested ten units ahead every frame. Reports the heap allocations per frame of
// the whole frame (the projectiles allocate only when they hit something): it should be none.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "combat/AttackEffectForce.h"
#include "combat/AttackEffectMotion.h"
#include "combat/AttackEffectRay.h"
#include "combat/Characters.h"
#include "combat/EffectProjectile.h"
#include "combat/ParticleEffect.h"
#include "host/animation.h"
#include "host/object.h"
#include "host/physics.h"
#include "runtime/world.h"

namespace {

void BM_ProjectilesInFlight(benchmark::State& state) {
    const int count = int(state.range(0));
    runtime::World world;
    world.Boot();
    // Walls beside the lanes, so the ray tests walk a populated scene.
    for (int i = 0; i < 400; ++i) {
        auto wall = host::GameObject::Create("Wall" + std::to_string(i));
        wall->transform().setPosition({float(i % 20) * 6 - 60, 0, float(i / 20) * 8 + 4});
        wall->AddComponent<host::BoxCollider>()->setSize({1, 3, 1});
    }
    std::vector<host::Ref<vyk::EffectProjectile>> flying;
    for (int i = 0; i < count; ++i) {
        auto go = host::GameObject::Create("Bolt" + std::to_string(i));
        // Lanes between the walls, up above them: nothing is ever in the way.
        go->transform().setPosition({float(i % 20) * 6 - 57, 5 + float(i / 20), 0});
        auto p = go->AddComponent<vyk::EffectProjectile>();
        p->Speed = 2;
        p->MinSpeed = 0.5f;
        p->Dampeen = 0.01f;
        p->Distance = 1e6f;
        flying.push_back(p);
    }
    for (int i = 0; i < 10; ++i) world.Frame();
    const double allocationsPerRun = vykbench::AllocationsPerRun(state, [&] { world.Frame(); });
    int hit = 0;
    for (const auto& p : flying) hit += p->collided() || p->outOfDistance();
    state.counters["stopped"] = hit;
    state.counters["allocs_per_frame"] = allocationsPerRun;
}
BENCHMARK(BM_ProjectilesInFlight)->Arg(200)->Unit(benchmark::kMicrosecond);

// The scripts of one power attack's effects ending the attack: a flying wave, a push with a
// body inside it and a beam, each clearing bools on the selected character's animator every
// frame. Reports the time and the heap allocations of a whole frame with them.
void BM_AttackEffectScripts(benchmark::State& state) {
    runtime::World world;
    world.Boot();
    auto characters = host::GameObject::Create("Characters");
    auto hero = host::GameObject::Create("Hero");
    hero->transform().SetParent(&characters->transform());
    auto anim = hero->AddComponent<host::Animator>();
    hero->AddComponent<vyk::ParticleEffect>();
    characters->AddComponent<vyk::Characters>();
    auto wave = host::GameObject::Create("Wave")->AddComponent<vyk::AttackEffectMotion>();
    wave->speed = 1;
    wave->maxDistance = 1e6f;
    auto push = host::GameObject::Create("Push");
    push->transform().setPosition({0, 0, -50});
    push->AddComponent<vyk::AttackEffectForce>()->radius = 3;
    auto crate = host::GameObject::Create("Crate");
    crate->transform().setPosition({0, 0, -49});
    crate->AddComponent<host::BoxCollider>();
    auto body = crate->AddComponent<host::Rigidbody>();
    body->useGravity = false;
    body->isKinematic = true;  // stays inside the push
    auto beam = host::GameObject::Create("Beam");
    beam->transform().setPosition({0, 0, 50});
    beam->AddComponent<vyk::AttackEffectRay>();
    for (int i = 0; i < 10; ++i) world.Frame();
    uint64_t allocations = 0, frames = 0;
    for (auto _ : state) {
        for (const char* b : {"Attack", "PunchAttack", "IceAttack", "PinkAttack", "RedParticles"})
            anim->SetBool(b, true);
        vykbench::AllocationRegion region;
        world.Frame();
        allocations += region.End();
        ++frames;
    }
    state.counters["cleared"] = anim->GetBool("Attack") ? 0 : 1;
    state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0;
}
BENCHMARK(BM_AttackEffectScripts)->Unit(benchmark::kMicrosecond);

}  // namespace
