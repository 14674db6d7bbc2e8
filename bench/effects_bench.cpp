// The effects kit's particle update: 10,000 live particles in one system, advanced by one
// frame (ageing, motion under gravity, size and colour over life, emission that keeps the count
// steady). Reports the heap allocations per update: a steady update should make none.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "host/animation.h"
#include "host/effects.h"
#include "host/object.h"
#include "host/registry.h"
#include "runtime/world.h"

namespace {

void BM_ParticleUpdate(benchmark::State& state) {
    const int live = int(state.range(0));
    runtime::World world;
    world.Boot();
    auto ps = host::GameObject::Create("Sparks")->AddComponent<host::ParticleSystem>();
    ps->maxParticles = live;
    ps->lifetime = {2, 2};
    // One lifetime of emission fills the store; from then on births match deaths.
    ps->rateOverTime = float(live) / 2;
    ps->startSpeed = {1, 4};
    ps->coneAngle = 30;
    ps->gravityModifier = 0.5f;
    ps->sizeOverLifetime = host::AnimationCurve::EaseInOut(0, 1, 1, 0);
    ps->colorOverLifetime = {
        {0, host::Color::white()}, {0.5f, host::Color::yellow()}, {1, host::Color(1, 0, 0, 0)}};
    ps->seed = 42;
    ps->Play();
    const float dt = 1.0f / 60;
    for (int i = 0; i < 150; ++i) ps->Simulate(dt);
    const double allocationsPerRun = vykbench::AllocationsPerRun(state, [&] {
        ps->Simulate(dt);
        benchmark::DoNotOptimize(ps->particles());
    });
    state.counters["live"] = double(ps->particleCount());
    state.counters["allocs_per_update"] = allocationsPerRun;
}
BENCHMARK(BM_ParticleUpdate)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Counts the steps of the walk cycles, as a character's footstep sound would.
struct BenchFeet : host::Component {
    uint64_t steps = 0;
    void Step() { ++steps; }
};

}  // namespace

VYK_REGISTER(BenchFeet) {
    type.handler("Step", &BenchFeet::Step);
}

namespace {

// 30 characters walking: each animator plays a looping clip that poses two legs and calls a
// footstep handler twice a cycle, with a transition tested every frame. Reports the heap
// allocations per frame: a steady frame should make none.
void BM_AnimatorWalkFrame(benchmark::State& state) {
    runtime::World world;
    world.Boot();
    std::vector<host::Ref<BenchFeet>> feet;
    for (int i = 0; i < 30; ++i) {
        auto hero = host::GameObject::Create("Hero" + std::to_string(i));
        for (const char* leg : {"LeftLeg", "RightLeg"}) {
            auto g = host::GameObject::Create(leg);
            g->transform().SetParent(&hero->transform());
        }
        feet.push_back(hero->AddComponent<BenchFeet>());
        auto a = hero->AddComponent<host::Animator>();
        a->parameters = {{"Walk", host::AnimatorParameterType::Bool, 1}};
        host::AnimatorState walk;
        walk.name = "Walk";
        walk.clip.length = 0.8f;
        walk.clip.loop = true;
        walk.clip.events = {{0.2f, "Step"}, {0.6f, "Step"}};
        for (const char* leg : {"LeftLeg", "RightLeg"})
            walk.clip.tracks.push_back(
                {leg,
                 {{0, {0, 0, 0}}, {0.4f, {0, 0.1f, 0}}, {0.8f, {0, 0, 0}}},
                 {{0, {-30, 0, 0}}, {0.4f, {30, 0, 0}}, {0.8f, {-30, 0, 0}}}});
        walk.transitions.push_back({"Idle", {{"Walk", host::AnimatorConditionMode::IfNot}}});
        host::AnimatorState idle;
        idle.name = "Idle";
        a->states = {walk, idle};
        a->defaultState = "Walk";
        a->SetBool("Walk", true);  // added to an active object: it was created before its fields
    }
    for (int i = 0; i < 120; ++i) world.Frame();
    const double allocationsPerRun = vykbench::AllocationsPerRun(state, [&] { world.Frame(); });
    uint64_t steps = 0;
    for (const auto& f : feet) steps += f->steps;
    benchmark::DoNotOptimize(steps);
    state.counters["steps_per_frame"] = double(steps) / double(state.iterations() + 120);
    state.counters["allocs_per_frame"] = allocationsPerRun;
}
BENCHMARK(BM_AnimatorWalkFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
