// Loading scene files: a scene of N objects, each with three components, several fields and two
// references (one by path, one by id to a component).
//
//   SceneFirstLoad/N  reading the text, checking it and building the objects (a scene's first load)
//   SceneReload/N     building the objects again from the checked form (every later load)
//   PlacedTemplatesFirstLoad/N  a scene of N placed templates (5 objects each, every tenth with
//                     overrides), read, checked and built with its templates, in a fresh library
//   TemplateChainFirstLoad/N, TemplateChainWideFirstLoad/N  a chain of N templates placing each
//                     other, the second with ten objects added at every level
//   TemplateChainWideCheck/N  the wide chain's templates checked only (time and allocations)
//   CityFirstLoad     the game's city (scenes/GamePlayLowPolyNew.json and its templates) read,
//                     checked and built in a fresh library, as at the first start of the game
//   MenuFirstLoad     the game's main menu (scenes/MainMenu.json and its templates) likewise
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "alloc_counter.h"
#include "city_sizes.h"
#include "host/object.h"
#include "host/registry.h"
#include "runtime/scene/files.h"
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

// A house of 5 objects: a body with a collider-like link to its roof, and three parts.
const char* const kBenchHouse = R"({
  "name": "House",
  "components": [{"type": "BenchBody", "speed": 1, "tint": "#c0a080", "label": "house"},
                 {"type": "BenchLink", "anchor": {"ref": "./Roof"}, "buddy": {"ref": "."}}],
  "children": [
    {"name": "Roof", "transform": {"position": [0, 1, 0], "scale": [1.1, 0.1, 1.1]},
     "components": [{"type": "BenchBody", "tint": "#803020"}]},
    {"name": "Door", "transform": {"position": [0, 0.2, -0.5]},
     "components": [{"type": "BenchFlag", "on": true}]},
    {"name": "Window 1", "transform": {"position": [-0.3, 0.6, -0.5]},
     "components": [{"type": "BenchBody", "tint": "#203040"}]},
    {"name": "Window 2", "transform": {"position": [0.3, 0.6, -0.5]},
     "components": [{"type": "BenchBody", "tint": "#203040"}]}
  ]
})";

// N houses in streets of 20, every tenth with overrides of a field and a child.
std::string PlacedText(int houses) {
    std::string s = "{\"objects\": [\n";
    for (int street = 0; street * 20 < houses; ++street) {
        if (street) s += ",\n";
        s += "{\"name\": \"Street " + std::to_string(street) + "\", \"children\": [\n";
        for (int h = 0; h < 20 && street * 20 + h < houses; ++h) {
            const int n = street * 20 + h;
            if (h) s += ",\n";
            s += "{\"template\": \"House\", \"name\": \"House " + std::to_string(h) +
                 "\", \"transform\": {\"position\": [" + std::to_string(h * 12) + ", 0, " +
                 std::to_string(street * 30) + "], \"scale\": [8, " + std::to_string(6 + n % 7) +
                 ", 8]}";
            if (n % 10 == 0)
                s += ", \"overrides\": {\".\": {\"components\": [{\"type\": \"BenchBody\", "
                     "\"tint\": \"#4060a0\"}]}, \"Door\": {\"active\": false}}";
            s += "}";
        }
        s += "]}";
    }
    return s + "\n]}\n";
}

void PlacedTemplatesFirstLoad(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::string text = PlacedText(n);
    for (auto _ : state) {
        state.PauseTiming();
        auto lib = std::make_unique<runtime::SceneLibrary>("/nonexistent-bench-scenes");
        lib->SetText("Start.json", text);
        lib->SetText("templates/House.json", kBenchHouse);
        auto world = std::make_unique<runtime::World>();
        world->SetSceneSource(lib->Source());
        state.ResumeTiming();
        world->Boot();
        state.PauseTiming();
        if (world->Roots().empty()) state.SkipWithError("nothing loaded");
        world.reset();
        lib.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
    state.counters["instances"] = n;
    state.counters["objects"] = 5.0 * n + (n + 19) / 20;
}

// A scene placing T0, where T(i) places T(i + 1) as its child, `depth` templates in all (the
// limit is 100; a chain past it is refused: `depth` 1000 and 3000 measure how quickly).
void TemplateChainFirstLoad(benchmark::State& state) {
    const int depth = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto lib = std::make_unique<runtime::SceneLibrary>("/nonexistent-bench-scenes");
        for (int i = 0; i < depth; ++i) {
            const std::string name = "T" + std::to_string(i);
            lib->SetText("templates/" + name + ".json",
                         i + 1 == depth
                             ? "{\"name\": \"" + name + "\"}"
                             : "{\"name\": \"" + name + "\", \"children\": [{\"template\": \"T" +
                                   std::to_string(i + 1) + "\"}]}");
        }
        lib->SetText("Start.json", R"({"objects": [{"template": "T0"}]})");
        auto world = std::make_unique<runtime::World>();
        world->SetSceneSource(lib->Source());
        state.ResumeTiming();
        bool loaded = true;
        try {
            world->Boot();
        } catch (const runtime::SceneError&) {
            loaded = false;
        }
        state.PauseTiming();
        if (loaded != (depth <= 100)) state.SkipWithError("the limit is not 100");
        world.reset();
        lib.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(depth);
}

// T(i) places T(i + 1) as a child, beside ten objects of three components, and overrides a
// field of one of the level below (99 deep at most: the last level's objects are then 100 deep).
void WriteWideChain(runtime::SceneLibrary& lib, int depth) {
    for (int i = 0; i < depth; ++i) {
        const std::string name = "T" + std::to_string(i);
        std::string text = "{\"name\": \"" + name + "\", \"id\": \"g" + std::to_string(i) +
                           "\", \"components\": [{\"type\": \"BenchBody\"}], \"children\": [\n";
        for (int k = 0; k < 10; ++k)
            text += Object(i, "P" + std::to_string(k), "..", i * 10 + k) + "},\n";
        if (i + 1 == depth) {
            text.resize(text.size() - 2);
        } else {
            text += "{\"template\": \"T" + std::to_string(i + 1) +
                    "\", \"overrides\": {\"P3\": {\"components\": [{\"type\": "
                    "\"BenchFlag\", \"level\": " +
                    std::to_string(i) + "}]}}}";
        }
        lib.SetText("templates/" + name + ".json", text + "]}");
    }
}

// A scene placing the wide chain: the first load checks the `depth` templates and builds the
// 11 * `depth` objects.
void TemplateChainWideFirstLoad(benchmark::State& state) {
    const int depth = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto lib = std::make_unique<runtime::SceneLibrary>("/nonexistent-bench-scenes");
        WriteWideChain(*lib, depth);
        lib->SetText("Start.json", R"({"objects": [{"template": "T0"}]})");
        auto world = std::make_unique<runtime::World>();
        world->SetSceneSource(lib->Source());
        state.ResumeTiming();
        world->Boot();
        state.PauseTiming();
        if (world->Roots().empty()) state.SkipWithError("nothing loaded");
        world.reset();
        lib.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(depth);
    state.counters["objects"] = 11.0 * depth;
}

// The wide chain's templates checked, nothing built: what their checked forms cost, in time
// and in heap allocations.
void TemplateChainWideCheck(benchmark::State& state) {
    const int depth = int(state.range(0));
    uint64_t allocations = 0, runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto lib = std::make_unique<runtime::SceneLibrary>("/nonexistent-bench-scenes");
        WriteWideChain(*lib, depth);
        state.ResumeTiming();
        {
            vykbench::AllocationRegion region;
            if (!lib->FindTemplate("T0")) state.SkipWithError("no template");
            allocations += region.End();
            ++runs;
        }
        state.PauseTiming();
        lib.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(depth);
    state.counters["allocations"] = runs ? double(allocations) / double(runs) : 0;
}

size_t Count(const Transform& t) {
    size_t n = 1;
    for (int i = 0; i < t.childCount(); ++i) n += Count(t.GetChild(i));
    return n;
}

// A scene of the game as the game loads it the first time, in a fresh library, from the scene
// folder ($VYK_SCENES, else the game's): in place of the start scene.
void GameSceneFirstLoad(benchmark::State& state, const std::string& scene, int citySize) {
    const std::string dir = runtime::DefaultSceneDir();
    size_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto lib = std::make_unique<runtime::SceneLibrary>(dir);
        if (citySize && !vykbench::UseCitySize(*lib, citySize)) {
            state.SkipWithError("the bigger cities are not built");
            return;
        }
        auto world = std::make_unique<runtime::World>();
        world->SetSceneSource([source = lib->Source(), scene](int index, const std::string& name) {
            return source(index, index == 0 ? scene : name);
        });
        state.ResumeTiming();
        world->Boot();
        state.PauseTiming();
        objects = 0;
        for (GameObject* root : world->Roots()) objects += Count(root->transform());
        if (!objects) state.SkipWithError("nothing loaded");
        world.reset();
        lib.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = double(objects);
}

// The city at 1, 2 and 4 times its area (scripts/citygen.py --size).
void CityFirstLoad(benchmark::State& state) {
    GameSceneFirstLoad(state, "GamePlayLowPolyNew", int(state.range(0)));
}

// The main menu: its panels, level lists and shops, many of them placed templates.
void MenuFirstLoad(benchmark::State& state) {
    GameSceneFirstLoad(state, "MainMenu", 0);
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
BENCHMARK(PlacedTemplatesFirstLoad)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(CityFirstLoad)->ArgName("size")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(MenuFirstLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(TemplateChainFirstLoad)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TemplateChainWideFirstLoad)
    ->Arg(25)
    ->Arg(50)
    ->Arg(99)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(TemplateChainWideCheck)
    ->Arg(25)
    ->Arg(50)
    ->Arg(99)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
