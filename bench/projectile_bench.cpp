// Effect projectiles in flight: 200 of them fly across a street of 400 walls that they never
// reach, each ray-tested ten units ahead every frame. Reports the heap allocations per frame of
// the whole frame (the projectiles allocate only when they hit something): it should be none.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "combat/EffectProjectile.h"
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
        wall->AddComponent<host::BoxCollider>()->size = {1, 3, 1};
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
    uint64_t allocations = 0, frames = 0;
    for (auto _ : state) {
        vykbench::AllocationRegion region;
        world.Frame();
        allocations += region.End();
        ++frames;
    }
    int hit = 0;
    for (const auto& p : flying) hit += p->collided() || p->outOfDistance();
    state.counters["stopped"] = hit;
    state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0;
}
BENCHMARK(BM_ProjectilesInFlight)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
