// A power attack in the city: Vega in free roam plays one of her five attacks (its animation,
// its particles, its projectile, wave, pull or beam). Each run times the two seconds after a
// tap and then two seconds without one in the same city, frame by frame, and reports what the
// attack adds to a frame on average and in its busiest frame. Target: at most 0.2 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <numeric>
#include <string>

#include "flow/GunSelection.h"
#include "host/animation.h"
#include "host/object.h"
#include "host/scene.h"
#include "runtime/input.h"
#include "runtime/scene/files.h"
#include "runtime/world.h"

namespace {

constexpr const char* kButtons[] = {"H", "U", "L", "K", "O"};
constexpr int kFrames = 120;  // two seconds at 60 frames a second: an attack and its effects

// Adds each frame's time to its place in the cycle.
void RunFrames(runtime::World& world, std::array<double, kFrames>& seconds) {
    for (int i = 0; i < kFrames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        world.Frame();
        seconds[size_t(i)] +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
}

void BM_PowerAttackInTheCity(benchmark::State& state) {
    const char* button = kButtons[state.range(0)];
    runtime::SceneLibrary lib(runtime::DefaultSceneDir());
    runtime::WorldOptions options;
    options.fps = 60;
    runtime::World world(options);
    world.SetSceneSource([source = lib.Source()](int index, const std::string& name) {
        return source(index, index == 0 ? "GamePlayLowPolyNew" : name);
    });
    world.Boot();
    {
        auto modes = host::GameObject::Create("Modes");
        modes->AddComponent<vyk::GunSelection>()->GunIndex = 3;
        host::GameObject::DontDestroyOnLoad(modes);
    }
    world.store().SetInt("vyk_charSelected", 1);
    host::Scenes::Load("GamePlayLowPolyNew");
    world.RunFrames(120);
    runtime::InputState& input = runtime::InputState::Of(world);
    auto vega = host::GameObject::Find("/Characters/Vega");
    auto anim = vega ? vega->GetComponent<host::Animator>() : host::Ref<host::Animator>();
    if (!anim) {
        state.SkipWithError("no Vega with an animator in the city");
        return;
    }
    std::array<double, kFrames> attack{}, idle{};
    int runs = 0, attacks = 0;
    for (auto _ : state) {
        input.Tap(button);
        world.Frame();  // the press: the attack's state is entered at the end of this frame
        attacks += anim->currentState() != "Idle";
        RunFrames(world, attack);
        RunFrames(world, idle);
        ++runs;
    }
    double total = 0, worst = 0;
    for (size_t i = 0; i < kFrames; ++i) {
        total += attack[i] - idle[i];
        worst = std::max(worst, (attack[i] - idle[i]) / runs);
    }
    state.counters["attacks"] = attacks;
    state.counters["idle_us_per_frame"] =
        std::accumulate(idle.begin(), idle.end(), 0.0) * 1e6 / (double(runs) * kFrames);
    // On average over the attack's two seconds, and in its busiest frame (averaged over the
    // runs, frame by frame of the cycle).
    state.counters["added_us_per_frame"] = total * 1e6 / (double(runs) * kFrames);
    state.counters["added_us_busiest_frame"] = worst * 1e6;
}
BENCHMARK(BM_PowerAttackInTheCity)->DenseRange(0, 4)->Iterations(25)->Unit(benchmark::kMillisecond);

}  // namespace
