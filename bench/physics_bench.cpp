// The cost of a physics step and of queries.
//
// BM_PhysicsStep builds a field of static crates (some of them triggers) with rigid bodies
// resting on some of them, lets it settle, then times one fixed step of the physics at a time;
// it reports the broadphase pairs, the sleeping bodies and the heap allocations per step (a
// steady step should make none). With parents > 0 every crate hangs 1-3 levels under a block of
// its row, as the city's do. The field settles until every body sleeps: the scene at rest; with
// awake=1 one body in ten is kept awake, pushed a little every step. BM_BulletStep builds the
// same field straight in Bullet with the same settings and times Bullet's own step, side by
// side.
// BM_Raycast times rays across the same field through host::Physics, BM_BulletRaycast the
// same rays straight into Bullet's own ray test on the same world.
// BM_BulletCellsStep is BM_BulletStep with the solid static crates of every 4 x 4 or 16 x 16
// crates in one Bullet object of a compound shape (the triggers alone): what cells of still
// colliders would save Bullet's per-object loops. (Measured: nothing with bodies awake, 4 x 4 as
// dear as one object a crate and 16 x 16 dearer, as the bodies meet the cells' compounds every
// step; a quarter off at rest, where the physics skips Bullet's step anyway.)
// BM_CityStep times a fixed step of a city: 3,000 static boxes, 20 cars of which 2 are driven,
// a tank, a helicopter and 50 walking characters (their controllers' fixed steps included).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <map>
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
    // `colliders` in all, `bodyPercent` of them on rigid bodies resting on the others; each
    // static crate `parents` levels under a block of its row.
    Field(int colliders, int bodyPercent, int parents = 0, bool awake = false) {
        world_.SetSceneSource([](int, const std::string&) { return true; });
        world_.Boot();
        const int bodies = colliders * bodyPercent / 100;
        const int statics = colliders - bodies;
        side_ = int(std::ceil(std::sqrt(double(statics))));
        std::vector<Ref<GameObject>> blocks;
        for (int i = 0; i < statics; ++i) {
            auto go = GameObject::Create("Crate");
            if (parents > 0) {
                const int row = i / side_;
                if (row >= int(blocks.size())) {
                    auto block = GameObject::Create("Block");
                    block->transform().setPosition(Spot(row * side_, 0));
                    blocks.push_back(block);
                    objects_.push_back(block);
                }
                host::Transform* up = &blocks[size_t(row)]->transform();
                for (int level = 1; level < parents; ++level) {
                    auto mid = GameObject::Create("Part");
                    mid->transform().SetParent(up, false);
                    up = &mid->transform();
                }
                go->transform().SetParent(up, false);
            }
            go->transform().setPosition(Spot(i, 0));
            auto box = go->AddComponent<host::BoxCollider>();
            box->setTrigger(i % 10 == 0);  // pickups and zones among the crates
            if (parents == 0) objects_.push_back(go);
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
            auto rb = go->AddComponent<host::Rigidbody>();
            if (awake && i % 10 == 0) restless_.push_back(rb);
            objects_.push_back(go);
        }
        physics_ = world_.Get<runtime::PhysicsWorld>();
        // Settle: everything lands, stays in contact, and (after Bullet's two seconds) sleeps.
        for (int i = 0; i < 200; ++i) Step();
    }
    void Step() {
        for (auto& rb : restless_) rb->AddForce({0, 0.5f, 0}, host::ForceMode::Acceleration);
        physics_->FixedStep(world_);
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
    std::vector<Ref<host::Rigidbody>> restless_;
    int side_ = 1;
};

// The same field straight in Bullet, with the settings the physics gives it: the same
// broadphase and solver passes, statics at rest, bodies with the same sweeps; gravity by
// Bullet itself.
class BareField {
  public:
    // With cell > 0 the solid static crates of every cell x cell crates make one object.
    BareField(int colliders, int bodyPercent, bool awake, int cell = 0) {
        dispatcher_ = std::make_unique<btCollisionDispatcher>(&config_);
        world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), &broadphase_,
                                                           &solver_, &config_);
        world_->setGravity(btVector3(0, -9.81f, 0));
        world_->setForceUpdateAllAabbs(false);
        world_->getSolverInfo().m_numIterations = 20;
        const int bodies = colliders * bodyPercent / 100;
        const int statics = colliders - bodies;
        side_ = int(std::ceil(std::sqrt(double(statics))));
        std::map<int, btCompoundShape*> cellOf;
        for (int i = 0; i < statics; ++i) {
            if (cell > 0 && i % 10 != 0) {
                btCompoundShape*& c = cellOf[(i % side_) / cell + 1000 * ((i / side_) / cell)];
                if (!c) {
                    compounds_.push_back(std::make_unique<btCompoundShape>());
                    c = compounds_.back().get();
                }
                c->addChildShape(btTransform(btQuaternion::getIdentity(), Spot(i, 0)), &box_);
                continue;
            }
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(&box_);
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), Spot(i, 0)));
            int flags = btCollisionObject::CF_STATIC_OBJECT;
            if (i % 10 == 0) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            o->setCollisionFlags(flags);
            world_->addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                       btBroadphaseProxy::AllFilter);
            o->setActivationState(ISLAND_SLEEPING);
            statics_.push_back(std::move(o));
        }
        for (auto& c : compounds_) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(c.get());
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            world_->addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                       btBroadphaseProxy::AllFilter);
            o->setActivationState(ISLAND_SLEEPING);
            statics_.push_back(std::move(o));
        }
        for (int i = 0; i < bodies; ++i) {
            const int under = (i * 10 / 9) + 1;
            btCollisionShape* shape = i % 2 ? static_cast<btCollisionShape*>(&ball_) : &box_;
            btVector3 inertia;
            shape->calculateLocalInertia(1, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape, inertia);
            info.m_friction = 0.5f;
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), Spot(under, 1));
            auto b = std::make_unique<btRigidBody>(info);
            b->setCcdMotionThreshold(0.25f);
            b->setCcdSweptSphereRadius(0.45f);
            world_->addRigidBody(b.get(), btBroadphaseProxy::DefaultFilter,
                                 btBroadphaseProxy::AllFilter);
            if (awake && i % 10 == 0) restless_.push_back(b.get());
            bodies_.push_back(std::move(b));
        }
        for (int i = 0; i < 200; ++i) Step();
    }
    ~BareField() {
        for (auto& b : bodies_) world_->removeRigidBody(b.get());
        for (auto& o : statics_) world_->removeCollisionObject(o.get());
    }
    void Step() {
        for (btRigidBody* b : restless_) {
            b->activate(true);
            b->applyCentralForce(btVector3(0, 0.5f, 0));
        }
        world_->stepSimulation(0.02f, 0, 0.02f);
    }
    btVector3 Spot(int i, float y) const {
        return {float(i % side_) * 2.0f, y, float(i / side_) * 2.0f};
    }
    int sleeping() const {
        int n = 0;
        for (auto& b : bodies_) n += b->getActivationState() == ISLAND_SLEEPING;
        return n;
    }
    int pairs() { return broadphase_.getOverlappingPairCache()->getNumOverlappingPairs(); }
    int objects() const { return world_->getNumCollisionObjects(); }

  private:
    btDefaultCollisionConfiguration config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    btBoxShape box_{btVector3(0.5f, 0.5f, 0.5f)};
    btSphereShape ball_{0.5f};
    std::vector<std::unique_ptr<btCompoundShape>> compounds_;
    std::vector<std::unique_ptr<btCollisionObject>> statics_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<btRigidBody*> restless_;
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

// The scenes both step benchmarks run: colliders, percent of them on bodies, levels of parents
// (vyk only: Bullet has none), one body in ten kept awake.
void Scenes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"colliders", "bodies_pct", "parents", "awake"});
    for (int colliders : {1000, 5000})
        for (int pct : {0, 10})
            for (int awake : {0, 1}) {
                if (awake && !pct) continue;
                b->Args({colliders, pct, 0, awake});
            }
    for (int parents : {1, 2, 3}) {
        b->Args({1000, 0, parents, 0});
        b->Args({1000, 10, parents, 1});
    }
    b->Args({5000, 10, 3, 0});
    b->Args({5000, 10, 3, 1});
    b->Unit(benchmark::kMicrosecond);
}

void BM_PhysicsStep(benchmark::State& state) {
    Field field(int(state.range(0)), int(state.range(1)), int(state.range(2)), state.range(3) != 0);
    uint64_t allocations = 0;
    for (auto _ : state) {
        vykbench::BeginCountingAllocations();
        field.Step();
        allocations += vykbench::EndCountingAllocations();
    }
    Report(state, field.physics(), allocations);
}
BENCHMARK(BM_PhysicsStep)->Apply(Scenes);

void BM_BulletStep(benchmark::State& state) {
    BareField field(int(state.range(0)), int(state.range(1)), state.range(3) != 0);
    for (auto _ : state) field.Step();
    state.counters["sleeping"] = field.sleeping();
    state.counters["pairs"] = field.pairs();
}
BENCHMARK(BM_BulletStep)->Apply(Scenes);

void BM_BulletCellsStep(benchmark::State& state) {
    BareField field(int(state.range(0)), int(state.range(1)), state.range(3) != 0,
                    int(state.range(4)));
    for (auto _ : state) field.Step();
    state.counters["objects"] = field.objects();
    state.counters["sleeping"] = field.sleeping();
    state.counters["pairs"] = field.pairs();
}
BENCHMARK(BM_BulletCellsStep)->Apply([](benchmark::internal::Benchmark* b) {
    b->ArgNames({"colliders", "bodies_pct", "parents", "awake", "cell"});
    for (int cell : {4, 16})
        for (int awake : {0, 1}) b->Args({5000, 10, 0, awake, cell});
    b->Unit(benchmark::kMicrosecond);
});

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
        ground->AddComponent<host::BoxCollider>()->setSize({2000, 1, 2000});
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
                b->AddComponent<host::BoxCollider>()->setSize({w, h, d});
                keep_.push_back(b);
                ++placed;
            }
        }
        buildings_ = placed;

        for (int i = 0; i < 20; ++i) {
            auto car = GameObject::Create("Car");
            car->transform().setPosition({-80.0f + 8.0f * i, 1, i < 2 ? -40.0f : 60.0f});
            car->AddComponent<host::BoxCollider>()->setSize({1.8f, 0.6f, 4.2f});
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
        tank->AddComponent<host::BoxCollider>()->setSize({3.2f, 1.4f, 6.4f});
        auto trb = tank->AddComponent<host::Rigidbody>();
        trb->mass = 30000;
        driven_.push_back(tank->AddComponent<host::TankController>().get());
        keep_.push_back(tank);

        auto heli = GameObject::Create("Helicopter");
        heli->transform().setPosition({-40, 10, 0});
        heli->AddComponent<host::BoxCollider>()->setSize({2, 2, 6});
        heli->AddComponent<host::Rigidbody>()->mass = 2500;
        auto h = heli->AddComponent<host::HelicopterController>();
        h->engine = 1;
        driven_.push_back(h.get());
        keep_.push_back(heli);

        for (int i = 0; i < 50; ++i) {
            auto person = GameObject::Create("Character");
            person->transform().setPosition({-50.0f + 2.0f * i, 1, 20.0f + (i % 5) * 3.0f});
            auto cap = person->AddComponent<host::CapsuleCollider>();
            cap->setRadius(0.4f);
            cap->setHeight(1.8f);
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
