// Recording a session (vyk play --record): what the recorder costs the window each frame, and
// what replaying a recording costs against the same play written as a script.
//
// - BM_RecordFrame: the recorder's calls of one window frame (screen, pointer, steering, then
//   the frame), with no input (idle), a held pointer moving every frame (a camera drag: a line
//   written and handed to the system every frame), or a key going down or up every frame.
//   Reports the heap allocations a frame (none is the target) and the time a frame.
// - BM_ReplayHour: an hour at 60 fps of a small game, recorded with a drag every other second
//   and a key held every few seconds (the recorder writes it as the window would), replayed by
//   vyk run's player; against the same hour as a script of `hold` and `wait` (`/script`), and as
//   one `frames 216000` (`/frames`). The game is tiny on purpose: what differs is the player's
//   reading of the lines, which a real game's frames would hide.
// - BM_ReplayHunt: the recorded gangster hunt (tests/recordings/hunt-won.vyk) against the
//   hunt's scenario script (tests/scenarios/level/hunt-won.vyk), each a whole run with the
//   game's own scenes: the time a frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/scenario/language/scenario.h"
#include "app/scenario/recording/recorder.h"
#include "bench/alloc_counter.h"
#include "host/input.h"
#include "host/object.h"
#include "host/registry.h"
#include "host/time.h"
#include "runtime/input.h"
#include "runtime/scene/files.h"
#include "runtime/services/store.h"
#include "runtime/world.h"

namespace {

std::string TempPath(const char* name) {
    return "/tmp/vyk-bench-" + std::to_string(::getpid()) + "-" + name + ".vyk";
}

void BM_RecordFrame(benchmark::State& state) {
    const int kind = int(state.range(0));  // 0 idle, 1 a drag, 2 a key
    const std::string path = TempPath("frame");
    app::Recorder rec;
    std::string why;
    if (!rec.Open(path, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::unique_ptr<runtime::PrefStore> store(runtime::PrefStore::InMemory());
    rec.Begin(runtime::WorldOptions{}, *store, true);
    int frame = 0;
    const double allocations = vykbench::AllocationsPerRun(state, [&] {
        ++frame;
        rec.Screen({1280, 720});
        if (kind == 1)
            rec.Pointer(true, {400.0f + float(frame % 500), 300.5f});
        else
            rec.Pointer(false, {640, 360});
        if (kind == 2) rec.Hold("Forward", frame % 2 == 1);
        rec.Steering(0, 0);
        rec.Frame();
    });
    state.counters["allocs_per_frame"] = allocations;
    rec.Close();
    std::remove(path.c_str());
}
BENCHMARK(BM_RecordFrame)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"idle1_drag2_key"});

// ---- replaying an hour ---------------------------------------------------------------------

struct RbMover : host::Component {
    void OnUpdate() override {
        host::Vector3 p = transform().position();
        if (host::Input::ButtonHeld("Forward")) p.z += 3 * host::Time::deltaTime();
        if (host::Input::PointerHeld()) p.x = host::Input::PointerPosition().x * 0.01f;
        transform().setPosition(p);
    }
};

}  // namespace

VYK_REGISTER(RbMover) {}

namespace {

bool BuildMover(int index, const std::string&) {
    if (index != 0) return false;
    auto player = host::GameObject::Create("Player");
    player->setTag("Player");
    player->AddComponent<RbMover>();
    return true;
}

constexpr int kHour = 60 * 60 * 60;

// The hour as the window records it: each 10 s, Forward held for 4 s, and a one-second drag of
// the pointer every other second.
std::string RecordHour() {
    const std::string path = TempPath("hour");
    runtime::WorldOptions wo;
    std::shared_ptr<runtime::PrefStore> store(runtime::PrefStore::InMemory());
    app::Recorder rec;
    std::string why;
    if (!rec.Open(path, why)) return "";
    rec.Begin(wo, *store, false);
    runtime::World w(wo);
    w.SetStore(store);
    w.SetSceneSource(&BuildMover);
    w.Boot();
    runtime::InputState& in = runtime::InputState::Of(w);
    rec.Screen({1280, 720});
    for (int f = 0; f < kHour; ++f) {
        const int inTen = f % 600;
        if (inTen == 0 || inTen == 240) {
            rec.Hold("Forward", inTen == 0);
            in.SetHeld("Forward", inTen == 0);
        }
        const bool dragging = (f / 60) % 2 == 1;
        const host::Vector2 p{dragging ? 300.0f + float(f % 60) * 5 : 640.0f, 360};
        rec.Pointer(dragging, p);
        in.SetPointer(dragging, p);
        w.Frame();
        rec.Frame();
    }
    rec.Finish(w);
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    std::remove(path.c_str());
    return text.str();
}

// The same hour's keys as a script writes them, without the drags.
std::string ScriptHour() {
    std::string s = "boot\n";
    for (int ten = 0; ten < 360; ++ten) s += "hold Forward 4\nwait 10\n";
    return s;
}

// Reading the script and playing it, as vyk run does.
double RunScript(const std::string& text, const app::ScenarioWorldFn& prepare, int& code) {
    const auto start = std::chrono::steady_clock::now();
    app::scenario::Script script;
    if (app::scenario::ParseScript(text, "bench.vyk", script)) {
        code = 2;
        return 0;
    }
    std::ostringstream errors;
    app::ScenarioOptions options;
    options.errors = &errors;
    options.prepare = prepare;
    code = app::RunScenario(script, options).exitCode;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ReplayHour(benchmark::State& state) {
    const int kind = int(state.range(0));  // 0 the recording, 1 hold and wait, 2 one frames
    static const std::string recorded = RecordHour();
    const std::string text = kind == 0   ? recorded
                             : kind == 1 ? ScriptHour()
                                         : "boot\nframes " + std::to_string(kHour) + "\n";
    auto prepare = [](runtime::World& w) { w.SetSceneSource(&BuildMover); };
    double seconds = 0;
    int code = 0;
    for (auto _ : state) seconds = RunScript(text, prepare, code);
    if (code != 0) state.SkipWithError("the replay did not pass");
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    state.counters["s_per_hour"] = seconds;
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_ReplayHour)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgNames({"recorded0_script1_frames2"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_ReplayHunt(benchmark::State& state) {
    const bool recording = state.range(0) == 0;
    const std::string file =
        std::string(VYK_SOURCE_DIR) +
        (recording ? "/tests/recordings/hunt-won.vyk" : "/tests/scenarios/level/hunt-won.vyk");
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    static runtime::SceneLibrary lib(runtime::DefaultSceneDir());
    auto prepare = [](runtime::World& w) { w.SetSceneSource(lib.Source()); };
    app::scenario::Script script;
    if (app::scenario::ParseScript(text.str(), file, script)) {
        state.SkipWithError("cannot read the script");
        return;
    }
    double seconds = 0;
    int frames = 0, code = 0;
    for (auto _ : state) {
        std::ostringstream errors;
        app::ScenarioOptions options;
        options.errors = &errors;
        options.prepare = prepare;
        const auto start = std::chrono::steady_clock::now();
        const app::ScenarioResult r = app::RunScenario(script, options);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames = r.frames;
        code = r.exitCode;
    }
    if (code != 0) state.SkipWithError("the run did not pass");
    state.counters["frames"] = frames;
    state.counters["us_per_frame"] = frames ? seconds * 1e6 / frames : 0;
    state.counters["s_per_hour"] = frames ? seconds / frames * kHour : 0;
}
BENCHMARK(BM_ReplayHunt)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"recording0_script1"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
