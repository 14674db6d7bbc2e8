// The cost of a physics step and of queries in a large scene.
//
// BM_PhysicsStep builds a field of static crates (some of them triggers) with rigid bodies
// resting on some of them, lets it settle, then times one fixed step of the physics at a time;
// it reports the broadphase pairs and heap allocations per step (a steady step should make none).
// BM_Raycast times rays across the same field.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "host/object.h"
#include "host/physics.h"
#include "runtime/physics.h"
#include "runtime/world.h"

namespace {

using host::GameObject;
using host::Ref;
using host::Vector3;

class Field {
  public:
    // `colliders` in all, `bodyPercent` of them on rigid bodies resting on the others.
    Field(int colliders, int bodyPercent) {
        world_.SetSceneSource([](int, const std::string&) { return true; });
        world_.Boot();
        const int bodies = colliders * bodyPercent / 100;
        const int statics = colliders - bodies;
        side_ = int(std::ceil(std::sqrt(double(statics))));
        for (int i = 0; i < statics; ++i) {
            auto go = GameObject::Create("Crate");
            go->transform().setPosition(Spot(i, 0));
            auto box = go->AddComponent<host::BoxCollider>();
            box->isTrigger = i % 10 == 0;  // pickups and zones among the crates
            objects_.push_back(go);
        }
        for (int i = 0; i < bodies; ++i) {
            // On a solid crate: skip the triggers.
            const int under = (i * 10 / 9) + 1;
            auto go = GameObject::Create("Body");
            go->transform().setPosition(Spot(under, 1));
            if (i % 2)
                go->AddComponent<host::SphereCollider>();
            else
                go->AddComponent<host::BoxCollider>();
            go->AddComponent<host::Rigidbody>();
            objects_.push_back(go);
        }
        physics_ = world_.Get<runtime::PhysicsWorld>();
        // Settle: everything lands and stays in contact.
        for (int i = 0; i < 100; ++i) physics_->FixedStep(world_);
    }
    Vector3 Spot(int i, float y) const {
        return {float(i % side_) * 2.0f, y, float(i / side_) * 2.0f};
    }
    float extent() const { return float(side_) * 2.0f; }
    runtime::World& world() { return world_; }
    runtime::PhysicsWorld& physics() { return *physics_; }

  private:
    runtime::World world_;
    runtime::PhysicsWorld* physics_ = nullptr;
    std::vector<Ref<GameObject>> objects_;
    int side_ = 1;
};

// range(0): colliders; range(1): percent of them on resting bodies.
void BM_PhysicsStep(benchmark::State& state) {
    Field field(int(state.range(0)), int(state.range(1)));
    uint64_t allocations = 0;
    for (auto _ : state) {
        vykbench::BeginCountingAllocations();
        field.physics().FixedStep(field.world());
        allocations += vykbench::EndCountingAllocations();
    }
    const auto stats = field.physics().stats();
    state.counters["colliders"] = stats.colliders;
    state.counters["pairs"] = stats.candidatePairs;
    state.counters["contacts"] = stats.contacts;
    state.counters["tree_height"] = stats.treeHeight;
    state.counters["allocs_per_step"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_PhysicsStep)
    ->ArgNames({"colliders", "bodies_pct"})
    ->Args({1000, 0})
    ->Args({1000, 10})
    ->Args({5000, 0})
    ->Args({5000, 10})
    ->Unit(benchmark::kMicrosecond);

// Rays across the field from above at a slant, each as long as the field.
void BM_Raycast(benchmark::State& state) {
    Field field(int(state.range(0)), 10);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> where(0.0f, field.extent());
    std::vector<std::pair<Vector3, Vector3>> rays;
    for (int i = 0; i < 1024; ++i)
        rays.push_back(
            {{where(rng), 3.0f, where(rng)}, Vector3(where(rng), -3.0f, where(rng)).normalized()});
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        host::RaycastHit hit;
        const auto& r = rays[i++ & 1023];
        hits += host::Physics::Raycast(r.first, r.second, hit, field.extent());
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_ratio"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_Raycast)->ArgName("colliders")->Arg(1000)->Arg(5000)->Unit(benchmark::kNanosecond);

}  // namespace
