// Play time headless: the city in each mode (1 story, 2 hunt, 3 free roam, 4 stunts) run for ten
// minutes of game time at 60 frames a second, with the level's own clocks, missions and AI
// running. Reports the wall seconds an hour of game time takes, from those ten minutes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "flow/GunSelection.h"
#include "host/object.h"
#include "host/scene.h"
#include "runtime/scene/files.h"
#include "runtime/world.h"

namespace {

void BM_TenMinutesOfPlay(benchmark::State& state) {
    const int mode = int(state.range(0));
    const std::string dir = runtime::DefaultSceneDir();
    runtime::SceneLibrary lib(dir);
    runtime::WorldOptions options;
    options.fps = 60;
    constexpr int kFrames = 10 * 60 * 60;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<runtime::World>(options);
        world->SetSceneSource([source = lib.Source()](int index, const std::string& name) {
            return source(index, index == 0 ? "GamePlayLowPolyNew" : name);
        });
        world->Boot();
        // The menu's choice of mode, kept across the load as the menu's own is.
        {
            auto modes = host::GameObject::Create("Modes");
            modes->AddComponent<vyk::GunSelection>()->GunIndex = mode;
            host::GameObject::DontDestroyOnLoad(modes);
        }  // no reference of the run outlives its World
        world->store().SetInt("_Level", 1);
        world->store().SetInt("_StuntLevel", 1);
        host::Scenes::Load("GamePlayLowPolyNew");
        world->RunFrames(2);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        world->RunFrames(kFrames);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["s_per_hour"] = seconds * 6;
    state.counters["us_per_frame"] = seconds * 1e6 / kFrames;
}
BENCHMARK(BM_TenMinutesOfPlay)->DenseRange(1, 4)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
