// The navigation mesh of a city: a street grid of 2,000 static buildings on a ground slab.
//
// BM_NavMeshBuild times a whole build of the World's mesh (geometry, hash, Recast tiles on the
// default worker threads, Detour), BM_NavMeshBuildTiles the Recast part on a given number of
// threads and at a given resolution, BM_NavMeshLoadCache the same mesh read back from its cache
// file, BM_NavMeshPath a path query across the grid (corner to corner, and between random
// crossings), and BM_NavMeshAgents a fixed step of 30 agents walking the streets, with its heap
// allocations.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "host/navigation.h"
#include "host/object.h"
#include "host/physics.h"
#include "runtime/navigation/navigation.h"
#include "runtime/world.h"

namespace {

using host::GameObject;
using host::Ref;
using host::Vector3;

constexpr int kBlocksX = 40, kBlocksZ = 50;  // 2,000 buildings
constexpr float kPitch = 16;                 // a 10 m block and a 6 m street

class City {
  public:
    City() {
        world_.SetSceneSource([](int, const std::string&) { return true; });
        world_.Boot();
        const float w = kBlocksX * kPitch, d = kBlocksZ * kPitch;
        Add({w / 2, -0.5f, d / 2}, {w + 8, 1, d + 8});
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> height(6, 24), side(9, 11);
        for (int z = 0; z < kBlocksZ; ++z)
            for (int x = 0; x < kBlocksX; ++x) {
                const float h = height(rng);
                Add({(float(x) + 0.5f) * kPitch, h / 2, (float(z) + 0.5f) * kPitch},
                    {side(rng), h, side(rng)});
            }
        nav_ = world_.Get<runtime::NavigationWorld>();
        world_.Frame();  // a frame step for the agents
    }
    // The middle of the street crossing south-west of block (x, z).
    static Vector3 Crossing(int x, int z) { return {float(x) * kPitch, 0, float(z) * kPitch}; }
    runtime::World& world() { return world_; }
    runtime::NavigationWorld& nav() { return *nav_; }

  private:
    void Add(const Vector3& c, const Vector3& size) {
        auto go = GameObject::Create("Block");
        go->transform().setPosition(c);
        go->AddComponent<host::BoxCollider>()->setSize(size);
        objects_.push_back(go);
    }
    runtime::World world_;
    runtime::NavigationWorld* nav_ = nullptr;
    std::vector<Ref<GameObject>> objects_;
};

City& TheCity() {
    static City* city = new City();  // kept for the whole run: building it is not measured
    return *city;
}

void Report(benchmark::State& state, const host::NavMeshBuildInfo& info) {
    state.counters["tiles"] = info.tiles;
    state.counters["polygons"] = info.polygons;
    state.counters["colliders"] = info.colliders;
    state.counters["from_cache"] = info.fromCache;
}

void BM_NavMeshBuild(benchmark::State& state) {
    City& city = TheCity();
    host::NavMesh::SetCacheDirectory("");
    host::NavMeshBuildInfo info;
    for (auto _ : state) {
        city.nav().Forget();
        info = city.nav().Build(city.world());
    }
    Report(state, info);
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): worker threads; range(1): the cell size in centimetres.
void BM_NavMeshBuildTiles(benchmark::State& state) {
    TheCity();
    runtime::NavBuildParams params;
    params.cellSize = float(state.range(1)) / 100;
    const runtime::NavGeometry geometry = runtime::CollectNavGeometry(params);
    size_t tiles = 0;
    for (auto _ : state)
        tiles = runtime::BuildNavTiles(geometry, params, int(state.range(0))).tiles.size();
    state.counters["tiles"] = double(tiles);
}
BENCHMARK(BM_NavMeshBuildTiles)
    ->ArgNames({"threads", "cell_cm"})
    ->Args({1, 30})
    ->Args({8, 30})
    ->Args({8, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_NavMeshLoadCache(benchmark::State& state) {
    City& city = TheCity();
    const auto dir = std::filesystem::temp_directory_path() / "vyk_navigation_bench";
    std::filesystem::remove_all(dir);
    host::NavMesh::SetCacheDirectory(dir.string());
    city.nav().Forget();
    city.nav().Build(city.world());  // writes the cache
    host::NavMeshBuildInfo info;
    for (auto _ : state) {
        city.nav().Forget();
        info = city.nav().Build(city.world());
    }
    if (!info.fromCache) state.SkipWithError("the cache was not used");
    Report(state, info);
    std::error_code ec;
    state.counters["file_kib"] = double(std::filesystem::file_size(info.cacheFile, ec)) / 1024;
    host::NavMesh::SetCacheDirectory("");
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_NavMeshLoadCache)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): 0 corner to corner, 1 between random crossings.
void BM_NavMeshPath(benchmark::State& state) {
    City& city = TheCity();
    city.nav().Ensure(city.world());
    std::vector<std::pair<Vector3, Vector3>> trips;
    if (state.range(0) == 0) {
        trips.push_back({City::Crossing(0, 0), City::Crossing(kBlocksX, kBlocksZ)});
        trips.push_back({City::Crossing(kBlocksX, 0), City::Crossing(0, kBlocksZ)});
    } else {
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> x(0, kBlocksX), z(0, kBlocksZ);
        for (int i = 0; i < 256; ++i)
            trips.push_back({City::Crossing(x(rng), z(rng)), City::Crossing(x(rng), z(rng))});
    }
    host::NavMeshPath path;
    path.corners.reserve(512);
    size_t i = 0, complete = 0, corners = 0;
    double length = 0;
    for (auto _ : state) {
        const auto& t = trips[i++ % trips.size()];
        host::NavMesh::CalculatePath(t.first, t.second, path);
        complete += path.status == host::NavMeshPathStatus::PathComplete;
        corners += path.corners.size();
        length += path.length();
        benchmark::DoNotOptimize(path.corners.data());
    }
    state.counters["complete_ratio"] = double(complete) / double(state.iterations());
    state.counters["corners"] = double(corners) / double(state.iterations());
    state.counters["length"] = length / double(state.iterations());
}
BENCHMARK(BM_NavMeshPath)->ArgName("random")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 30 agents, each walking to random crossings one after another; one fixed step of their
// steering (paths found on arrival included).
void BM_NavMeshAgents(benchmark::State& state) {
    City& city = TheCity();
    city.nav().Ensure(city.world());
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> x(0, kBlocksX), z(0, kBlocksZ);
    std::vector<Ref<host::NavMeshAgent>> agents;
    std::vector<Ref<GameObject>> walkers;
    for (int i = 0; i < 30; ++i) {
        auto go = GameObject::Create("Walker");
        go->transform().setPosition(City::Crossing(x(rng), z(rng)));
        auto agent = go->AddComponent<host::NavMeshAgent>();
        agent->SetDestination(City::Crossing(x(rng), z(rng)));
        agents.push_back(agent);
        walkers.push_back(go);
    }
    uint64_t allocations = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        vykbench::BeginCountingAllocations();
        for (auto& a : agents) {
            a->OnFixedStep();
            if (!a->hasPath()) a->SetDestination(City::Crossing(x(rng), z(rng)));
        }
        allocations += vykbench::EndCountingAllocations();
        ++steps;
    }
    state.counters["allocs_per_step"] = double(allocations) / double(steps);
    for (auto& w : walkers) GameObject::DestroyImmediate(w);
}
BENCHMARK(BM_NavMeshAgents)->Unit(benchmark::kMicrosecond);

}  // namespace
