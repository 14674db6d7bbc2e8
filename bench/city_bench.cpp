// Frames of the game's own city (scenes/GamePlayLowPolyNew.json), loaded as the menu loads it for
// a mode, at 50 frames a second so that every frame runs one fixed step of the physics. Each
// frame is timed on its own: the game logic, the kits and the physics, headless.
//
// BM_HuntFrame     the gangster hunt with 30 live enemies spawned by the hunt's own spawner at
//                  its spawn points round the city; the player cannot die. With alerted=1 every
//                  enemy hunts the player along the navigation mesh from the start, the worst
//                  case; with 0 they hunt once they have seen it, as in play.
// BM_CarBlock      free roam: the player walks up to the car parked by the start, gets in, drives
//                  along the street, turns into the avenue and drives the block, brakes, gets out
//                  and stands a while, from a second after the briefing closed. Reports the
//                  slowest frame of all runs (max_us) and of the middle run (run_max_us), and
//                  the heap allocations of the steady frames of driving.
//                  s_per_hour: an hour of such play (walking and driving) at that frame cost.
// BM_CityCars      free roam with 0 or 20 of the city's street cars (the others switched off), all
//                  parked or 2 of them driven. frame_us is the whole frame; BM_CityCarsPhysics
//                  times only the cars' fixed steps and the physics step.
// BM_CityStanding  free roam, the player standing by the start, in the city at 1, 2 and 4 times
//                  its area (scripts/citygen.py --size): the frame should cost the same.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "city_sizes.h"
#include "flow/GunSelection.h"
#include "host/object.h"
#include "host/physics.h"
#include "host/scene.h"
#include "host/shooter.h"
#include "host/vehicles.h"
#include "play/GameManager.h"
#include "runtime/input.h"
#include "runtime/physics/physics.h"
#include "runtime/scene/files.h"
#include "runtime/world.h"
#include "world/EnemiesSpawner.h"
#include "world/SiitingCar.h"

namespace {

using host::GameObject;
using host::Ref;
using host::Vector3;
using Clock = std::chrono::steady_clock;

constexpr int kFps = 50;

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// The city loaded for one mode, past the briefing, the player unable to die.
class CityRun {
  public:
    explicit CityRun(int mode, int size = 1) {
        static runtime::SceneLibrary one(runtime::DefaultSceneDir()), two(one.dir()),
            four(one.dir());
        static const bool sized = vykbench::UseCitySize(two, 2) && vykbench::UseCitySize(four, 4);
        if (size > 1 && !sized) throw std::runtime_error("the bigger cities are not built");
        runtime::SceneLibrary& lib = size >= 4 ? four : size >= 2 ? two : one;
        runtime::WorldOptions options;
        options.fps = kFps;
        world_ = std::make_unique<runtime::World>(options);
        world_->SetSceneSource([source = lib.Source()](int index, const std::string& name) {
            return source(index, index == 0 ? "GamePlayLowPolyNew" : name);
        });
        world_->Boot();
        {
            // The menu's choice of mode, kept across the load as the menu's own is.
            auto modes = GameObject::Create("Modes");
            modes->AddComponent<vyk::GunSelection>()->GunIndex = mode;
            GameObject::DontDestroyOnLoad(modes);
        }
        world_->store().SetInt("_Level", 1);
        host::Scenes::Load("GamePlayLowPolyNew");
        world_->RunFrames(2);
        if (auto& gm = vyk::GameManager::instance.get()) gm->HideMsnBriefingNow();
        // The hunt's clock would end the level after two minutes.
        if (auto& seats = vyk::SiitingCar::instance.get()) seats->m_leftTime = 1e6f;
        player_ = GameObject::FindWithTag("Player");
        if (player_)
            if (auto health = player_->GetComponent<host::HealthController>())
                health->maxHealth = health->_currentHealth = 1e9f;
        world_->RunFrames(2);
    }
    ~CityRun() {
        player_ = nullptr;
        world_.reset();
    }

    runtime::World& world() { return *world_; }
    const Ref<GameObject>& player() const { return player_; }

    // One frame, timed; `allocations` gets the heap allocations it made.
    double TimedFrame(uint64_t* allocations = nullptr) {
        const auto t0 = Clock::now();
        if (allocations) vykbench::BeginCountingAllocations();
        world_->Frame();
        if (allocations) *allocations += vykbench::EndCountingAllocations();
        return Micros(Clock::now() - t0);
    }

  private:
    std::unique_ptr<runtime::World> world_;
    Ref<GameObject> player_;
};

// The enemies that are alive.
std::vector<Ref<host::AIShooterController>> LiveEnemies() {
    std::vector<Ref<host::AIShooterController>> live;
    for (auto& ai : GameObject::FindObjectsOfType<host::AIShooterController>()) {
        auto h = ai->GetComponent<host::HealthController>();
        if (!h || !h->isDead()) live.push_back(ai);
    }
    return live;
}

struct FrameTimes {
    std::vector<double> us;
    void Report(benchmark::State& state) {
        if (us.empty()) return;
        std::sort(us.begin(), us.end());
        double sum = 0;
        for (double u : us) sum += u;
        state.counters["frame_us"] = sum / double(us.size());
        state.counters["p50_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
        state.counters["max_us"] = us.back();
    }
};

// ---- the hunt -------------------------------------------------------------------------------

void BM_HuntFrame(benchmark::State& state) {
    constexpr size_t kEnemies = 30;
    CityRun run(2);
    auto& spawner = vyk::EnemiesSpawner::instance.get();
    if (!spawner) {
        state.SkipWithError("the hunt has no enemy spawner");
        return;
    }
    for (int guard = 0; LiveEnemies().size() < kEnemies && guard < 200; ++guard) spawner->Spawn();
    run.world().RunFrames(1);
    if (state.range(0))
        for (auto& ai : LiveEnemies()) ai->alerted = true;
    // A second for the enemies to set off.
    run.world().RunFrames(kFps);
    FrameTimes times;
    uint64_t allocations = 0;
    size_t fewest = kEnemies;
    for (auto _ : state) {
        const double us = run.TimedFrame(&allocations);
        times.us.push_back(us);
        state.SetIterationTime(us * 1e-6);
        fewest = std::min(fewest, LiveEnemies().size());
    }
    times.Report(state);
    const auto live = LiveEnemies();
    int chasing = 0, seeing = 0;
    for (const auto& ai : live) {
        chasing += ai->isChasing();
        seeing += ai->seesTarget();
    }
    state.counters["allocs/frame"] = double(allocations) / double(state.iterations());
    state.counters["enemies_min"] = double(fewest);
    state.counters["chasing"] = chasing;
    state.counters["seeing"] = seeing;
}
// Two minutes of the hunt (its length), the same frames every run: the alerted enemies come
// from across the city and the nearest reach the player and fight.
BENCHMARK(BM_HuntFrame)
    ->ArgName("alerted")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(120 * kFps)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// ---- a car round a block --------------------------------------------------------------------

// The player turns towards the car's entry volume and walks into it, as a player does; false
// when it did not get there in 5 s.
bool WalkInto(CityRun& run, const Ref<GameObject>& entry, const std::function<void()>& frame) {
    const Ref<GameObject>& player = run.player();
    auto& seats = vyk::SiitingCar::instance.get();
    if (!entry || !player || !seats) return false;
    Vector3 to = entry->transform().position() - player->transform().position();
    to.y = 0;
    player->transform().setRotation(host::Quaternion::LookRotation(to));
    auto& input = runtime::InputState::Of(run.world());
    input.SetHeld("Forward", true);
    const Ref<GameObject> car(entry->parent());
    for (int i = 0; i < 5 * kFps && seats->currentCar.get() != car.get(); ++i) frame();
    input.SetHeld("Forward", false);
    return seats->currentCar.get() == car.get();
}

void BM_CarBlock(benchmark::State& state) {
    FrameTimes all;
    std::vector<double> worstOfRuns;
    double steadyAllocs = 0, steadyFrames = 0, driven = 0;
    uint64_t edgeAllocs = 0;
    for (auto _ : state) {
        CityRun run(3);
        // The level's first second, its briefing just closed, is not part of the drive.
        run.world().RunFrames(kFps);
        auto car = GameObject::Find("/Spots/Cars/Car 17");
        auto& seats = vyk::SiitingCar::instance.get();
        if (!car || !seats) {
            state.SkipWithError("no car by the free roam start");
            return;
        }
        auto& input = runtime::InputState::Of(run.world());
        double worst = 0, total = 0;
        auto frames = [&](int n, uint64_t* allocs) {
            for (int i = 0; i < n; ++i) {
                const double us = run.TimedFrame(allocs);
                all.us.push_back(us);
                worst = std::max(worst, us);
                total += us;
            }
        };
        // Up to the car and into its entry volume, where the get-in button shows; in.
        if (!WalkInto(run, GameObject::Find("/Spots/Cars/Car 17/Entry"),
                      [&] { frames(1, &edgeAllocs); })) {
            state.SkipWithError("the player did not reach the car");
            return;
        }
        frames(2, &edgeAllocs);
        const Vector3 start = car->transform().position();
        seats->CarSitting();
        input.SetHeld("Forward", true);
        frames(kFps / 2, &edgeAllocs);  // the first half second: the car wakes and speeds up
        uint64_t steady = 0;
        frames(kFps, &steady);  // along the street
        input.SetHeld("Right", true);
        frames(kFps * 3 / 2, &steady);  // into the avenue
        input.SetHeld("Right", false);
        frames(kFps * 3, &steady);  // the block
        steadyAllocs += double(steady);
        steadyFrames += kFps * 11 / 2;
        input.SetHeld("Forward", false);
        input.SetHeld("Backward", true);
        frames(kFps * 2, &edgeAllocs);  // brakes
        input.SetHeld("Backward", false);
        driven += Vector3::Distance(start, car->transform().position());
        seats->CarOut();
        frames(kFps * 2, &edgeAllocs);  // out, on foot by the parked car
        worstOfRuns.push_back(worst);
        state.SetIterationTime(total * 1e-6);
    }
    all.Report(state);
    const double runs = double(state.iterations());
    // The slowest frame of the middle run: a frame that the machine interrupted in one run only
    // does not count.
    std::sort(worstOfRuns.begin(), worstOfRuns.end());
    if (!worstOfRuns.empty()) state.counters["run_max_us"] = worstOfRuns[worstOfRuns.size() / 2];
    state.counters["steady_allocs/frame"] = steadyFrames > 0 ? steadyAllocs / steadyFrames : 0;
    state.counters["in_out_allocs/run"] = double(edgeAllocs) / runs;
    state.counters["driven_m"] = driven / runs;
    if (!all.us.empty()) {
        double sum = 0;
        for (double u : all.us) sum += u;
        state.counters["s_per_hour"] = sum / double(all.us.size()) * 1e-6 * kFps * 3600;
    }
}
BENCHMARK(BM_CarBlock)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- standing in cities of three sizes ------------------------------------------------------

void BM_CityStanding(benchmark::State& state) {
    CityRun run(3, int(state.range(0)));
    // Three seconds for what was placed to settle and fall asleep.
    run.world().RunFrames(3 * kFps);
    FrameTimes times;
    for (auto _ : state) {
        const double us = run.TimedFrame();
        times.us.push_back(us);
        state.SetIterationTime(us * 1e-6);
    }
    times.Report(state);
    const auto stats = run.world().Get<runtime::PhysicsWorld>()->stats();
    state.counters["colliders"] = stats.colliders;
    state.counters["awake"] = stats.bodies - stats.sleeping;
}
BENCHMARK(BM_CityStanding)
    ->ArgName("size")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(10 * kFps)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// ---- cars in the city -----------------------------------------------------------------------

// Free roam with `cars` of the street cars on (the rest off), `drive` of them driven round.
class CarsInCity {
  public:
    CarsInCity(int cars, int drive) : run_(3) {
        auto all = GameObject::FindObjectsOfType<host::CarController>(true);
        // The player stands still by the start: the cars' controls are the player's controls.
        int on = 0;
        for (auto& c : all) {
            GameObject& go = c->gameObject();
            if (on >= cars) {
                go.SetActive(false);
                continue;
            }
            ++on;
            if (on <= drive) {
                c->setEnabled(true);
                if (auto rb = go.GetComponent<host::Rigidbody>()) rb->isKinematic = false;
                driven_.push_back(c.get());
            }
        }
        cars_ = on;
        auto& input = runtime::InputState::Of(run_.world());
        input.SetHeld("Forward", drive > 0);
        input.SetHeld("Right", drive > 0);
        physics_ = run_.world().Get<runtime::PhysicsWorld>();
        run_.world().RunFrames(3 * kFps);
    }
    CityRun& run() { return run_; }
    int cars() const { return cars_; }
    // The cars' own fixed steps and the physics step.
    void Step() {
        for (host::Component* c : driven_) c->OnFixedStep();
        physics_->FixedStep(run_.world());
    }
    runtime::PhysicsWorld& physics() { return *physics_; }

  private:
    CityRun run_;
    runtime::PhysicsWorld* physics_ = nullptr;
    std::vector<host::Component*> driven_;
    int cars_ = 0;
};

void BM_CityCars(benchmark::State& state) {
    CarsInCity city(int(state.range(0)), int(state.range(1)));
    FrameTimes times;
    uint64_t allocations = 0;
    for (auto _ : state) {
        const double us = city.run().TimedFrame(&allocations);
        times.us.push_back(us);
        state.SetIterationTime(us * 1e-6);
    }
    times.Report(state);
    state.counters["cars"] = city.cars();
    state.counters["allocs/frame"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_CityCars)
    ->ArgNames({"cars", "driven"})
    ->Args({0, 0})
    ->Args({20, 0})
    ->Args({20, 2})
    ->Iterations(20 * kFps)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_CityCarsPhysics(benchmark::State& state) {
    CarsInCity city(int(state.range(0)), int(state.range(1)));
    uint64_t allocations = 0;
    for (auto _ : state) {
        vykbench::BeginCountingAllocations();
        city.Step();
        allocations += vykbench::EndCountingAllocations();
    }
    const auto stats = city.physics().stats();
    state.counters["cars"] = city.cars();
    state.counters["bodies"] = stats.bodies;
    state.counters["sleeping"] = stats.sleeping;
    state.counters["allocs/step"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_CityCarsPhysics)
    ->ArgNames({"cars", "driven"})
    ->Args({0, 0})
    ->Args({20, 0})
    ->Args({20, 2})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
