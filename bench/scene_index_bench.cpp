// What a window looks up in the game's own city every frame before it draws, headless: the
// shapes and particle systems, the shadow casters' kinds and the UI's subtrees, found by walks of
// the whole scene tree (GameObject::FindObjectsOfType) or from a runtime::SceneIndex.
//
// BM_CityFindByWalk     the eight kinds found by eight walks of the city
// BM_CityFindByIndex    the same lists from the index while the scenes' structure stands still
// BM_CityIndexWalk      the index's one walk after a change of structure (an object made), the
//                       price of the frames in which the game makes or destroys something
// BM_GroundRaycastAll   every caster's ray down, all the hits sorted (the first not its own)
// BM_GroundRaycast      the same with the nearest hit (all the hits only on hitting itself)
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "host/animation.h"
#include "host/effects.h"
#include "host/physics.h"
#include "host/render.h"
#include "host/ui.h"
#include "host/vehicles.h"
#include "runtime/scene/files.h"
#include "runtime/scene_index.h"
#include "runtime/world.h"

namespace {

using host::GameObject;

// The city, loaded and run for a second.
std::unique_ptr<runtime::World> City() {
    static runtime::SceneLibrary lib(runtime::DefaultSceneDir());
    auto world = std::make_unique<runtime::World>();
    world->SetSceneSource([source = lib.Source()](int index, const std::string& name) {
        return source(index, index == 0 ? "GamePlayLowPolyNew" : name);
    });
    world->Boot();
    world->RunFrames(60);
    return world;
}

template <class T>
size_t CountWalk() {
    return GameObject::FindObjectsOfType<T>().size();
}

void BM_CityFindByWalk(benchmark::State& state) {
    auto world = City();
    size_t n = 0;
    for (auto _ : state) {
        n = CountWalk<host::ShapeRenderer>() + CountWalk<host::ParticleSystem>() +
            CountWalk<host::Rigidbody>() + CountWalk<host::CapsuleCollider>() +
            CountWalk<host::CarController>() + CountWalk<host::TankController>() +
            CountWalk<host::HelicopterController>() + CountWalk<host::Animator>();
        benchmark::DoNotOptimize(n);
    }
    state.counters["components"] = double(n);
}
BENCHMARK(BM_CityFindByWalk)->Unit(benchmark::kMicrosecond);

template <class T>
size_t CountActive(runtime::SceneIndex& index) {
    size_t n = 0;
    for (const T* c : index.Components<T>()) n += c->gameObject().activeInHierarchy();
    return n;
}

size_t FindAll(runtime::SceneIndex& index) {
    return CountActive<host::ShapeRenderer>(index) + CountActive<host::ParticleSystem>(index) +
           CountActive<host::Rigidbody>(index) + CountActive<host::CapsuleCollider>(index) +
           CountActive<host::CarController>(index) + CountActive<host::TankController>(index) +
           CountActive<host::HelicopterController>(index) + CountActive<host::Animator>(index) +
           index
               .Outermost<host::Canvas, host::Image, host::Text, host::Button, host::Slider,
                          host::Scrollbar>()
               .size();
}

void BM_CityFindByIndex(benchmark::State& state) {
    auto world = City();
    runtime::SceneIndex index;
    size_t n = FindAll(index);
    for (auto _ : state) {
        n = FindAll(index);
        benchmark::DoNotOptimize(n);
    }
    state.counters["walks"] = double(index.walks());
}
BENCHMARK(BM_CityFindByIndex)->Unit(benchmark::kMicrosecond);

void BM_CityIndexWalk(benchmark::State& state) {
    auto world = City();
    runtime::SceneIndex index;
    FindAll(index);
    for (auto _ : state) {
        runtime::World::StructureChanged();
        benchmark::DoNotOptimize(FindAll(index));
    }
}
BENCHMARK(BM_CityIndexWalk)->Unit(benchmark::kMicrosecond);

// The rays of the shadows: from the middle of every active body's first solid collider, down.
struct Ray {
    host::Vector3 from;
    const GameObject* caster;
};
std::vector<Ray> CasterRays() {
    std::vector<Ray> rays;
    for (const auto& body : GameObject::FindObjectsOfType<host::Rigidbody>())
        for (const auto& c : body->gameObject().components())
            if (auto* col = dynamic_cast<const host::Collider*>(c.get());
                col && !col->isTrigger()) {
                rays.push_back({col->bounds().center, &body->gameObject()});
                break;
            }
    return rays;
}

bool Within(const GameObject* g, const GameObject* root) {
    for (; g; g = g->parent())
        if (g == root) return true;
    return false;
}

void BM_GroundRaycastAll(benchmark::State& state) {
    auto world = City();
    const auto rays = CasterRays();
    for (auto _ : state)
        for (const Ray& r : rays)
            for (const auto& hit : host::Physics::RaycastAll(r.from, {0, -1, 0}, 60)) {
                if (!hit.collider || Within(&hit.collider->gameObject(), r.caster)) continue;
                benchmark::DoNotOptimize(hit.point);
                break;
            }
    state.counters["rays"] = double(rays.size());
}
BENCHMARK(BM_GroundRaycastAll)->Unit(benchmark::kMicrosecond);

void BM_GroundRaycast(benchmark::State& state) {
    auto world = City();
    const auto rays = CasterRays();
    for (auto _ : state)
        for (const Ray& r : rays) {
            host::RaycastHit hit;
            if (host::Physics::Raycast(r.from, {0, -1, 0}, hit, 60) && hit.collider &&
                !Within(&hit.collider->gameObject(), r.caster)) {
                benchmark::DoNotOptimize(hit.point);
                continue;
            }
            if (!hit.collider) continue;
            for (const auto& all : host::Physics::RaycastAll(r.from, {0, -1, 0}, 60)) {
                if (!all.collider || Within(&all.collider->gameObject(), r.caster)) continue;
                benchmark::DoNotOptimize(all.point);
                break;
            }
        }
    state.counters["rays"] = double(rays.size());
}
BENCHMARK(BM_GroundRaycast)->Unit(benchmark::kMicrosecond);

}  // namespace
