// Loading scene files: a scene of N objects, each with three components, several fields and two
// references (one by path, one by id to a component).
//
//   SceneFirstLoad/N  reading the text, checking it and building the objects (a scene's first load)
//   SceneReload/N     building the objects again from the checked form (every later load)
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "host/object.h"
#include "host/registry.h"
#include "runtime/scene_files.h"
#include "runtime/world.h"

using namespace host;

namespace {

struct BenchBody : Component {
    float speed = 0;
    Vector3 heading;
    Color tint;
    std::string label;
};
struct BenchLink : Component {
    Ref<GameObject> anchor;
    Ref<BenchBody> buddy;
    std::vector<int32_t> steps;
};
struct BenchFlag : Component {
    bool on = false;
    int32_t level = 0;
};

}  // namespace

VYK_REGISTER(BenchBody) {
    type.field("speed", &BenchBody::speed)
        .field("heading", &BenchBody::heading)
        .field("tint", &BenchBody::tint)
        .field("label", &BenchBody::label);
}
VYK_REGISTER(BenchLink) {
    type.field("anchor", &BenchLink::anchor)
        .field("buddy", &BenchLink::buddy)
        .field("steps", &BenchLink::steps);
}
VYK_REGISTER(BenchFlag) {
    type.field("on", &BenchFlag::on).field("level", &BenchFlag::level);
}

namespace {

// Groups of 50 objects: a root with 7 children of 6 children each.
std::string Object(int group, const std::string& name, const std::string& parentPath, int serial) {
    std::string s = "{\"name\": \"" + name + "\"";
    if (parentPath.empty()) s += ", \"id\": \"g" + std::to_string(group) + "\"";
    s += ", \"transform\": {\"position\": [" + std::to_string(serial % 17) + ", 1.5, -2], " +
         "\"rotation\": [0, " + std::to_string(serial % 360) + ", 0]},\n";
    s += " \"components\": [\n";
    s += "  {\"type\": \"BenchBody\", \"speed\": " + std::to_string(serial % 9) +
         ".25, \"heading\": [0, 0, 1], \"tint\": \"#ff8000\", \"label\": \"body " +
         std::to_string(serial) + "\"},\n";
    s += "  {\"type\": \"BenchLink\", \"anchor\": {\"ref\": \"" +
         (parentPath.empty() ? std::string(".") : parentPath) + "\"}, \"buddy\": {\"ref\": \"#g" +
         std::to_string(group) + "\", \"component\": \"BenchBody\"}, \"steps\": [1, 2, 3]},\n";
    s +=
        "  {\"type\": \"BenchFlag\", \"on\": true, \"level\": " + std::to_string(serial % 5) + "}]";
    return s;
}

std::string SceneText(int objects) {
    std::string s = "{\"objects\": [\n";
    int serial = 0;
    for (int g = 0; serial < objects; ++g) {
        if (g) s += ",\n";
        const std::string root = "Group" + std::to_string(g);
        s += Object(g, root, "", serial++);
        s += ", \"children\": [\n";
        for (int c = 0; c < 7 && serial < objects; ++c) {
            if (c) s += ",\n";
            const std::string child = "Child" + std::to_string(c);
            s += Object(g, child, "/" + root, serial++);
            s += ", \"children\": [\n";
            for (int l = 0; l < 6 && serial < objects; ++l) {
                if (l) s += ",\n";
                s += Object(g, "Leaf" + std::to_string(l), "/" + root + "/" + child, serial++);
                s += "}";
            }
            s += "]}";
        }
        s += "]}";
    }
    return s + "\n]}\n";
}

void Load(benchmark::State& state, bool cached) {
    const int n = int(state.range(0));
    const std::string text = SceneText(n);
    std::unique_ptr<runtime::SceneLibrary> lib;
    auto fresh = [&] {
        lib = std::make_unique<runtime::SceneLibrary>("/nonexistent-bench-scenes");
        lib->SetText("Start.json", text);
    };
    fresh();
    if (cached) {
        runtime::World w;
        w.SetSceneSource(lib->Source());
        w.Boot();  // checks the file once
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!cached) fresh();
        auto world = std::make_unique<runtime::World>();
        world->SetSceneSource(lib->Source());
        state.ResumeTiming();
        world->Boot();
        state.PauseTiming();
        if (world->Roots().empty()) state.SkipWithError("nothing loaded");
        world.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
    state.counters["objects"] = n;
    state.counters["bytes"] = double(text.size());
}

void SceneFirstLoad(benchmark::State& state) {
    Load(state, false);
}
void SceneReload(benchmark::State& state) {
    Load(state, true);
}

}  // namespace

BENCHMARK(SceneFirstLoad)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(SceneReload)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
