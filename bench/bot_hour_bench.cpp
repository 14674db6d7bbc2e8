// An hour of free roam with the bot of the scenario scripts at the controls: it walks from the
// start to the car parked beside it, drives it round two blocks along the streets, gets out and
// walks to a crossroad (app/scenario/bot/), at 60 frames a second with the
// game's own menus before. s_per_hour is the wall time of the whole run over its game time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>

#include "app/scenario/language/parse.h"
#include "app/scenario/language/scenario.h"
#include "runtime/scene/files.h"

namespace {

constexpr const char* kBotRun = R"(set string FirstTime "False"
set string Consent "True"
set int Tutorial 1
set int Claimreward 1
wait 6.1
press CanvasMenu.BtnPlay
frames 1
press CharacterSelection.Next
press GunSelection.SelectMode 3
wait 4
expect scene GamePlayLowPolyNew
press GameManager.HideMsnBriefingNow
goto "/Spots/Cars/Car 17/Entry" within 1.5 timeout 20
frames 2
press SiitingCar.CarSitting
frames 1
goto "/Road/Crossroads/Crossroad 6-2" within 3 timeout 60
goto "/Road/Crossroads/Crossroad 6-6" within 3 timeout 60
goto "/Road/Crossroads/Crossroad 4-6" within 3 timeout 60
goto "/Road/Crossroads/Crossroad 4-2" within 3 timeout 60
goto "/Road/Crossroads/Crossroad 6-2" within 3 timeout 60
press SiitingCar.CarOut
frames 2
goto "/Road/Crossroads/Crossroad 6-3" within 2 timeout 60
)";

void BM_BotHour(benchmark::State& state) {
    app::scenario::Script script;
    if (auto error = app::scenario::ParseScript(kBotRun, "bot-hour.vyk", script)) {
        state.SkipWithError(error->message.c_str());
        return;
    }
    runtime::SceneLibrary library(runtime::DefaultSceneDir());
    app::ScenarioOptions options;
    options.world.fps = 60;
    options.prepare = [&library](runtime::World& w) { w.SetSceneSource(library.Source()); };
    std::ostringstream errors;
    options.errors = &errors;
    double seconds = 0;
    int frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const app::ScenarioResult r = app::RunScenario(script, options);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (r.exitCode != 0) {
            state.SkipWithError(("the bot's run failed: " + errors.str()).c_str());
            return;
        }
        frames = r.frames;
    }
    const double gameSeconds = frames / 60.0;
    state.counters["game_s"] = gameSeconds;
    state.counters["s_per_hour"] = seconds / gameSeconds * 3600;
}
BENCHMARK(BM_BotHour)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
