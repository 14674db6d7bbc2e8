// The cost of a physics step and of queries.
//
// BM_PhysicsStep builds a field of static crates (some of them triggers) with rigid bodies
// resting on some of them, lets it settle, then times one fixed step of the physics at a time;
// it reports the broadphase pairs, the sleeping bodies and the heap allocations per step (a
// steady step should make none). These are the scenes the figures of the earlier hand-made
// physics were taken on, kept so that the two can be compared again.
// BM_Raycast times rays across the same field through host::Physics, BM_BulletRaycast the
// same rays straight into Bullet's own ray test on the same world.
// BM_CityStep times a fixed step of a city: 3,000 static boxes, 20 cars of which 2 are driven,
// a tank, a helicopter and 50 walking characters (their controllers' fixed steps included).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "host/object.h"
#include "host/physics.h"
#include "host/vehicles.h"
#include "runtime/input.h"
#include "runtime/physics/physics.h"
#include "runtime/world.h"

namespace {

using host::GameObject;
using host::Ref;
using host::Vector3;

runtime::WorldOptions Fifty() {
    runtime::WorldOptions o;
    o.fps = 50;  // one fixed step a frame
    return o;
}

class Field {
  public:
    // `colliders` in all, `bodyPercent` of them on rigid bodies resting on the others.
    Field(int colliders, int bodyPercent) {
        world_.SetSceneSource([](int, const std::string&) { return true; });
        world_.Boot();
        const int bodies = colliders * bodyPercent / 100;
        const int statics = colliders - bodies;
        side_ = int(std::ceil(std::sqrt(double(statics))));
        for (int i = 0; i < statics; ++i) {
            auto go = GameObject::Create("Crate");
            go->transform().setPosition(Spot(i, 0));
            auto box = go->AddComponent<host::BoxCollider>();
            box->isTrigger = i % 10 == 0;  // pickups and zones among the crates
            objects_.push_back(go);
        }
        for (int i = 0; i < bodies; ++i) {
            // On a solid crate: skip the triggers.
            const int under = (i * 10 / 9) + 1;
            auto go = GameObject::Create("Body");
            go->transform().setPosition(Spot(under, 1));
            if (i % 2)
                go->AddComponent<host::SphereCollider>();
            else
                go->AddComponent<host::BoxCollider>();
            go->AddComponent<host::Rigidbody>();
            objects_.push_back(go);
        }
        physics_ = world_.Get<runtime::PhysicsWorld>();
        // Settle: everything lands, stays in contact, and (after Bullet's two seconds) sleeps.
        for (int i = 0; i < 200; ++i) physics_->FixedStep(world_);
    }
    Vector3 Spot(int i, float y) const {
        return {float(i % side_) * 2.0f, y, float(i / side_) * 2.0f};
    }
    float extent() const { return float(side_) * 2.0f; }
    runtime::World& world() { return world_; }
    runtime::PhysicsWorld& physics() { return *physics_; }

  private:
    runtime::World world_{Fifty()};
    runtime::PhysicsWorld* physics_ = nullptr;
    std::vector<Ref<GameObject>> objects_;
    int side_ = 1;
};

void Report(benchmark::State& state, runtime::PhysicsWorld& physics, uint64_t allocations) {
    const auto stats = physics.stats();
    state.counters["colliders"] = stats.colliders;
    state.counters["bodies"] = stats.bodies;
    state.counters["sleeping"] = stats.sleeping;
    state.counters["pairs"] = stats.candidatePairs;
    state.counters["contacts"] = stats.contacts;
    state.counters["allocs_per_step"] = double(allocations) / double(state.iterations());
}

// range(0): colliders; range(1): percent of them on resting bodies.
void BM_PhysicsStep(benchmark::State& state) {
    Field field(int(state.range(0)), int(state.range(1)));
    uint64_t allocations = 0;
    for (auto _ : state) {
        vykbench::BeginCountingAllocations();
        field.physics().FixedStep(field.world());
        allocations += vykbench::EndCountingAllocations();
    }
    Report(state, field.physics(), allocations);
}
BENCHMARK(BM_PhysicsStep)
    ->ArgNames({"colliders", "bodies_pct"})
    ->Args({1000, 0})
    ->Args({1000, 10})
    ->Args({5000, 0})
    ->Args({5000, 10})
    ->Unit(benchmark::kMicrosecond);

// Rays across the field from above at a slant, each as long as the field.
std::vector<std::pair<Vector3, Vector3>> Rays(const Field& field) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> where(0.0f, field.extent());
    std::vector<std::pair<Vector3, Vector3>> rays;
    for (int i = 0; i < 1024; ++i)
        rays.push_back(
            {{where(rng), 3.0f, where(rng)}, Vector3(where(rng), -3.0f, where(rng)).normalized()});
    return rays;
}

void BM_Raycast(benchmark::State& state) {
    Field field(int(state.range(0)), 10);
    const auto rays = Rays(field);
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        host::RaycastHit hit;
        const auto& r = rays[i++ & 1023];
        hits += host::Physics::Raycast(r.first, r.second, hit, field.extent());
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_ratio"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_Raycast)->ArgName("colliders")->Arg(1000)->Arg(5000)->Unit(benchmark::kNanosecond);

// The same rays, straight into Bullet: its closest-hit ray test on the same world (triggers
// included: Bullet's own test cannot tell them apart, so it does slightly more work).
void BM_BulletRaycast(benchmark::State& state) {
    Field field(int(state.range(0)), 10);
    const auto rays = Rays(field);
    btDiscreteDynamicsWorld& bullet = field.physics().bullet();
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        const auto& r = rays[i++ & 1023];
        const btVector3 from(r.first.x, r.first.y, r.first.z);
        const Vector3 end = r.first + r.second * field.extent();
        const btVector3 to(end.x, end.y, end.z);
        btCollisionWorld::ClosestRayResultCallback hit(from, to);
        bullet.rayTest(from, to, hit);
        hits += hit.hasHit();
        benchmark::DoNotOptimize(hit.m_hitPointWorld);
    }
    state.counters["hit_ratio"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_BulletRaycast)
    ->ArgName("colliders")
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kNanosecond);

// ---- the city -------------------------------------------------------------------------------

// A character walking a line back and forth.
struct Walker final : host::Component {
    Ref<host::Rigidbody> body;
    float speed = 1.5f;
    int steps = 0;
    void OnFixedStep() override {
        if (!body) return;
        const float dir = (steps++ / 200) % 2 ? -1.0f : 1.0f;
        body->velocity = {speed * dir, body->velocity.y, 0};
    }
};

class City {
  public:
    City() {
        world_.SetSceneSource([](int, const std::string&) { return true; });
        world_.Boot();
        auto ground = GameObject::Create("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->AddComponent<host::BoxCollider>()->size = {2000, 1, 2000};
        keep_.push_back(ground);

        // 3,000 buildings and props on a grid around a plaza of 200 m.
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> size(2.0f, 14.0f);
        int placed = 0;
        for (int gx = -40; gx < 40 && placed < 3000; ++gx) {
            for (int gz = -40; gz < 40 && placed < 3000; ++gz) {
                if (std::abs(gx) < 7 && std::abs(gz) < 7) continue;
                auto b = GameObject::Create("Building");
                const float w = size(rng), h = size(rng) * 2, d = size(rng);
                b->transform().setPosition({gx * 16.0f, h / 2, gz * 16.0f});
                b->AddComponent<host::BoxCollider>()->size = {w, h, d};
                keep_.push_back(b);
                ++placed;
            }
        }
        buildings_ = placed;

        for (int i = 0; i < 20; ++i) {
            auto car = GameObject::Create("Car");
            car->transform().setPosition({-80.0f + 8.0f * i, 1, i < 2 ? -40.0f : 60.0f});
            car->AddComponent<host::BoxCollider>()->size = {1.8f, 0.6f, 4.2f};
            auto rb = car->AddComponent<host::Rigidbody>();
            rb->mass = 1200;
            rb->automaticCenterOfMass = false;
            rb->centerOfMass = {0, -0.3f, 0};
            // Parked cars are kinematic and switched off, as the game parks them.
            rb->isKinematic = i >= 2;
            auto c = car->AddComponent<host::CarController>();
            c->setEnabled(i < 2);
            if (i < 2) driven_.push_back(c.get());
            keep_.push_back(car);
        }
        auto tank = GameObject::Create("Tank");
        tank->transform().setPosition({40, 1.5f, 0});
        tank->AddComponent<host::BoxCollider>()->size = {3.2f, 1.4f, 6.4f};
        auto trb = tank->AddComponent<host::Rigidbody>();
        trb->mass = 30000;
        driven_.push_back(tank->AddComponent<host::TankController>().get());
        keep_.push_back(tank);

        auto heli = GameObject::Create("Helicopter");
        heli->transform().setPosition({-40, 10, 0});
        heli->AddComponent<host::BoxCollider>()->size = {2, 2, 6};
        heli->AddComponent<host::Rigidbody>()->mass = 2500;
        auto h = heli->AddComponent<host::HelicopterController>();
        h->engine = 1;
        driven_.push_back(h.get());
        keep_.push_back(heli);

        for (int i = 0; i < 50; ++i) {
            auto person = GameObject::Create("Character");
            person->transform().setPosition({-50.0f + 2.0f * i, 1, 20.0f + (i % 5) * 3.0f});
            auto cap = person->AddComponent<host::CapsuleCollider>();
            cap->radius = 0.4f;
            cap->height = 1.8f;
            auto rb = person->AddComponent<host::Rigidbody>();
            rb->mass = 70;
            rb->inertiaTensor = {1e6f, 1e6f, 1e6f};
            auto w = person->AddComponent<Walker>();
            w->body = rb;
            driven_.push_back(w.get());
            keep_.push_back(person);
        }
        // The driven ones go round: throttle and a turn held.
        auto& input = runtime::InputState::Of(world_);
        input.SetHeld("Forward", true);
        input.SetHeld("Right", true);
        physics_ = world_.Get<runtime::PhysicsWorld>();
        for (int i = 0; i < 300; ++i) Step();
    }
    // One fixed step: the controllers' handlers, then the physics.
    void Step() {
        for (host::Component* c : driven_) c->OnFixedStep();
        physics_->FixedStep(world_);
    }
    runtime::World& world() { return world_; }
    runtime::PhysicsWorld& physics() { return *physics_; }
    int buildings() const { return buildings_; }

  private:
    runtime::World world_{Fifty()};
    runtime::PhysicsWorld* physics_ = nullptr;
    std::vector<Ref<GameObject>> keep_;
    std::vector<host::Component*> driven_;
    int buildings_ = 0;
};

void BM_CityStep(benchmark::State& state) {
    City city;
    uint64_t allocations = 0;
    for (auto _ : state) {
        vykbench::BeginCountingAllocations();
        city.Step();
        allocations += vykbench::EndCountingAllocations();
    }
    Report(state, city.physics(), allocations);
    state.counters["buildings"] = city.buildings();
}
BENCHMARK(BM_CityStep)->Unit(benchmark::kMicrosecond);

// The same city through whole frames of the World (one fixed step each at 50 frames a second).
void BM_CityFrame(benchmark::State& state) {
    City city;
    for (auto _ : state) city.world().RunFrames(1);
    Report(state, city.physics(), 0);
}
BENCHMARK(BM_CityFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
