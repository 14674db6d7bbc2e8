// The cost of committing a frame's few changed preferences, and of opening the store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "runtime/services/store.h"

namespace {

namespace fs = std::filesystem;
using runtime::PrefStore;

class BenchDir {
  public:
    BenchDir()
        : path_(fs::temp_directory_path() / ("vyk-store-bench-" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
    }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
    std::string File() const { return (path_ / "prefs.db").string(); }

  private:
    fs::path path_;
};

// A store holding `keys` entries of the kinds a game keeps.
std::unique_ptr<PrefStore> Populated(const std::string& path, int keys) {
    auto s = PrefStore::Open(path);
    for (int i = 0; i < keys; ++i) {
        const std::string k = "pref." + std::to_string(i);
        if (i % 3 == 0) s->SetInt(k, i);
        if (i % 3 == 1) s->SetFloat(k, static_cast<float>(i) * 0.25f);
        if (i % 3 == 2) s->SetString(k, "value of " + k);
    }
    s->Commit();
    return s;
}

// One frame's changes: a score, a counter, a volume and a name, then the commit.
void ChangeAndCommit(PrefStore& s, int32_t frame) {
    s.SetInt("score", frame * 10);
    s.SetInt("frames", frame);
    s.SetFloat("volume", static_cast<float>(frame % 100) * 0.01f);
    s.SetString("player", "player " + std::to_string(frame % 7));
    s.Commit();
}

// Besides the mean, the 99th percentile and the slowest commit are reported: the log is folded
// back into the file every few hundred commits, which must not show up as a stall.
void ReportSpread(benchmark::State& state, std::vector<double> us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["p99_us"] = us[us.size() * 99 / 100];
    state.counters["slowest_us"] = us.back();
}

double MicrosSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

// Commits back to back, as when frames run faster than real time.
void BM_CommitFewKeys(benchmark::State& state) {
    BenchDir dir;
    auto s = Populated(dir.File(), static_cast<int>(state.range(0)));
    int32_t frame = 0;
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ChangeAndCommit(*s, ++frame);
        us.push_back(MicrosSince(start));
    }
    ReportSpread(state, std::move(us));
}
BENCHMARK(BM_CommitFewKeys)->Arg(100)->Arg(5000)->Unit(benchmark::kMicrosecond);

// One commit per 60 Hz frame, the game's own pace: caches are cold again at every commit.
void BM_CommitFewKeysPerFrame(benchmark::State& state) {
    BenchDir dir;
    auto s = Populated(dir.File(), 100);
    int32_t frame = 0;
    std::vector<double> us;
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        ChangeAndCommit(*s, ++frame);
        us.push_back(MicrosSince(start));
    }
    ReportSpread(state, std::move(us));
}
BENCHMARK(BM_CommitFewKeysPerFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

void BM_Open(benchmark::State& state) {
    BenchDir dir;
    Populated(dir.File(), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto s = PrefStore::Open(dir.File());
        benchmark::DoNotOptimize(s->Entries().size());
    }
}
BENCHMARK(BM_Open)->Arg(100)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
