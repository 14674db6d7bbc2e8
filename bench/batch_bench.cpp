// The window's baked still world, headless: the city's shapes as the view hands them to the
// batch every frame, once everything has settled into its cells.
//
// BM_BatchStill      a frame of the whole city with nothing moving: every shape checked against
//                    its record, none rebuilt (the frame's usual price)
// BM_BatchOneMoves   the same with another shape moved every frame, for good: the cell it
//                    leaves is rebuilt without it, and once it has been still long enough the
//                    cell it stands in now is rebuilt with it (about two rebuilds a frame)
// BM_BatchFirstBake  a scene's first bake, from no records to every cell built
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/window/batch.h"
#include "bench/alloc_counter.h"
#include "host/render.h"
#include "runtime/scene/files.h"
#include "runtime/world.h"

namespace {

using app::StaticBatch;

struct City {
    std::unique_ptr<runtime::World> world;
    std::vector<StaticBatch::Shape> shapes;
};

// The city, loaded and run for a second, and the shapes the view would draw.
City Load() {
    static runtime::SceneLibrary lib(runtime::DefaultSceneDir());
    City city;
    city.world = std::make_unique<runtime::World>();
    city.world->SetSceneSource([source = lib.Source()](int index, const std::string& name) {
        return source(index, index == 0 ? "GamePlayLowPolyNew" : name);
    });
    city.world->Boot();
    city.world->RunFrames(60);
    for (const auto& s : host::GameObject::FindObjectsOfType<host::ShapeRenderer>())
        if (s->isActiveAndEnabled() && s->color.a > 0)
            city.shapes.push_back(
                {s.get(), int(s->shape), s->transform().localToWorldMatrix(), s->color});
    return city;
}

// Frames until every cell is baked.
void Settle(StaticBatch& batch, const std::vector<StaticBatch::Shape>& shapes,
            std::vector<size_t>& loose) {
    for (int i = 0; i < StaticBatch::kSettleFrames + 64; ++i) batch.Update(shapes, loose);
}

void BM_BatchStill(benchmark::State& state) {
    City city = Load();
    StaticBatch batch;
    std::vector<size_t> loose;
    Settle(batch, city.shapes, loose);
    const double allocations = vykbench::AllocationsPerRun(state, [&] {
        batch.Update(city.shapes, loose);
        benchmark::DoNotOptimize(loose.data());
    });
    state.counters["shapes"] = double(city.shapes.size());
    state.counters["baked"] = double(batch.baked());
    state.counters["allocs"] = allocations;
}
BENCHMARK(BM_BatchStill)->Unit(benchmark::kMicrosecond);

void BM_BatchOneMoves(benchmark::State& state) {
    City city = Load();
    StaticBatch batch;
    std::vector<size_t> loose;
    Settle(batch, city.shapes, loose);
    size_t frame = 0;
    for (auto _ : state) {
        // A different shape each frame, lifted a centimetre and left there.
        city.shapes[(++frame * 7919) % city.shapes.size()].world(1, 3) += 0.01f;
        batch.Update(city.shapes, loose);
        benchmark::DoNotOptimize(loose.data());
    }
    state.counters["loose"] = double(loose.size());
}
BENCHMARK(BM_BatchOneMoves)->Unit(benchmark::kMicrosecond);

void BM_BatchFirstBake(benchmark::State& state) {
    City city = Load();
    std::vector<size_t> loose;
    for (auto _ : state) {
        StaticBatch batch;
        Settle(batch, city.shapes, loose);
        benchmark::DoNotOptimize(loose.data());
    }
}
BENCHMARK(BM_BatchFirstBake)->Unit(benchmark::kMillisecond);

}  // namespace
