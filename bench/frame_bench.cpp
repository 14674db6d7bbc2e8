// The cost of a frame and of making and freeing objects.
//
// BM_Frame runs a scene of updating components and, side by side in the same iterations, a
// plain loop of virtual OnUpdate calls over the very same component objects; it reports the
// ratio of the two and the heap allocations per frame (a steady frame should make none).
// BM_CreateDestroy makes objects with one component each, destroys them all and runs the frame
// whose end frees them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "host/object.h"
#include "host/registry.h"
#include "host/sequence.h"
#include "runtime/counted.h"
#include "runtime/world.h"

namespace {

using host::Component;
using host::GameObject;
using host::Ref;
using Clock = std::chrono::steady_clock;

struct BenchTicker : Component {
    uint64_t ticks = 0;
    void OnUpdate() override { ++ticks; }
};

// Keeps a few sequences waiting in every way they can, and delayed calls pending and firing.
// The handler names are longer than the strings kept inline, so a copy of one allocates.
struct BenchSequencer : Component {
    uint64_t pulses = 0, frames = 0, realtime = 0, polls = 0, repeats = 0, slow = 0;

    void OnStart() override {
        StartSequence(Pulse());
        StartSequence(EveryFrame());
        StartSequence(Realtime());
        StartSequence(Until());
        InvokeRepeating("RepeatingEveryFrameHandler", 0.0f, 0.01f);
        InvokeRepeating("RepeatingSlowlyHandler", 0.25f, 0.25f);
        Invoke("DelayedFarInTheFutureHandler", 1.0e6f);
    }
    host::Sequence Pulse() {
        for (;;) {
            ++pulses;
            co_await host::Wait(0.05f);
        }
    }
    host::Sequence EveryFrame() {
        for (;;) {
            ++frames;
            co_await host::NextFrame();
        }
    }
    host::Sequence Realtime() {
        for (;;) {
            ++realtime;
            co_await host::WaitRealtime(0.1f);
        }
    }
    host::Sequence Until() {
        for (;;) co_await host::WaitUntil([this] { return ++polls % 7 == 0; });
    }
    void RepeatEveryFrame() { ++repeats; }
    void RepeatSlowly() { ++slow; }
    void FarInTheFuture() {}
};

}  // namespace

VYK_REGISTER(BenchTicker) {}
VYK_REGISTER(BenchSequencer) {
    type.handler("RepeatingEveryFrameHandler", &BenchSequencer::RepeatEveryFrame)
        .handler("RepeatingSlowlyHandler", &BenchSequencer::RepeatSlowly)
        .handler("DelayedFarInTheFutureHandler", &BenchSequencer::FarInTheFuture);
}

namespace {

constexpr int kSequencers = 4;

// A booted world whose scene holds `tickers` objects with one BenchTicker each, and optionally
// a few objects with a BenchSequencer, run until every component has started.
class Stage {
  public:
    Stage(int tickers, bool sequencers) {
        world_.SetSceneSource([this, tickers, sequencers](int, const std::string&) {
            components_.reserve(size_t(tickers));
            for (int i = 0; i < tickers; ++i) {
                auto go = GameObject::Create("Ticker");
                components_.push_back(go->AddComponent<BenchTicker>().get());
            }
            if (sequencers)
                for (int i = 0; i < kSequencers; ++i)
                    sequencers_.push_back(
                        GameObject::Create("Sequencer")->AddComponent<BenchSequencer>());
            return true;
        });
        world_.Boot();
        // Past the start phase, and long enough for every kind of wait and call to come round,
        // so the runtime's lists have reached their steady size.
        world_.RunFrames(120);
    }

    runtime::World& world() { return world_; }
    // The updating components, in the order the frame updates them.
    const std::vector<Component*>& components() const { return components_; }
    bool SequencersRan() const {
        for (const auto& s : sequencers_)
            if (!s->pulses || !s->frames || !s->realtime || !s->polls || !s->repeats || !s->slow)
                return false;
        return true;
    }

  private:
    runtime::World world_;
    std::vector<Component*> components_;
    std::vector<Ref<BenchSequencer>> sequencers_;
};

// The baseline: what a frame of updates costs at the very least.
[[gnu::noinline]] void CallUpdates(const std::vector<Component*>& components) {
    for (Component* c : components) c->OnUpdate();
    benchmark::ClobberMemory();
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// range(0): updating components; range(1): 1 with sequences and delayed calls running.
void BM_Frame(benchmark::State& state) {
    Stage stage(int(state.range(0)), state.range(1) != 0);
    double frameSeconds = 0, baselineSeconds = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        CallUpdates(stage.components());
        const auto t1 = Clock::now();
        vykbench::BeginCountingAllocations();
        stage.world().Frame();
        allocations += vykbench::EndCountingAllocations();
        const auto t2 = Clock::now();
        baselineSeconds += Seconds(t1 - t0);
        frameSeconds += Seconds(t2 - t1);
        state.SetIterationTime(Seconds(t2 - t1));
    }
    if (state.range(1) && !stage.SequencersRan()) state.SkipWithError("the sequences stalled");
    const double n = double(state.iterations());
    state.counters["frame_us"] = frameSeconds / n * 1e6;
    state.counters["baseline_us"] = baselineSeconds / n * 1e6;
    state.counters["ratio"] = baselineSeconds > 0 ? frameSeconds / baselineSeconds : 0;
    state.counters["allocs_per_frame"] = double(allocations) / n;
}
BENCHMARK(BM_Frame)
    ->ArgNames({"components", "sequences"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// range(0): objects made and destroyed per iteration.
void BM_CreateDestroy(benchmark::State& state) {
    const int n = int(state.range(0));
    runtime::World world;
    world.SetSceneSource([](int, const std::string&) { return true; });
    world.Boot();
    world.Frame();
    const size_t live = host::CountedList::LiveCount();
    std::vector<Ref<GameObject>> made;
    made.reserve(size_t(n));
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < n; ++i) {
            auto go = GameObject::Create("Spawned");
            go->AddComponent<BenchTicker>();
            made.push_back(std::move(go));
        }
        for (const auto& go : made) GameObject::Destroy(go);
        made.clear();
        // Starts them, updates them once, destroys them and frees them.
        world.Frame();
        seconds += Seconds(Clock::now() - t0);
    }
    if (host::CountedList::LiveCount() != live) state.SkipWithError("objects were not freed");
    state.counters["per_object_ns"] = seconds / (double(state.iterations()) * n) * 1e9;
}
BENCHMARK(BM_CreateDestroy)->ArgName("objects")->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
