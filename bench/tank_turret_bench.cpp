// The cost of the tank's turret following the camera the player turns.
//
// BM_TankFollowsCamera: a tank in a street of 3,000 static boxes, its camera turned a little
// before every update (the player dragging all the time); one TankController update, which
// casts the camera's centre ray and turns the turret and barrel. range(0): 1 when the camera
// looks down the street at the boxes (the ray hits one), 0 when it looks up at the sky (the ray
// runs its whole reach). It reports the heap allocations per update (none is the target).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "alloc_counter.h"
#include "host/character.h"
#include "host/object.h"
#include "host/physics.h"
#include "host/vehicles.h"
#include "runtime/world.h"

namespace {

using host::GameObject;
using host::Ref;
using host::Vector3;

runtime::WorldOptions Fifty() {
    runtime::WorldOptions o;
    o.fps = 50;
    return o;
}

class Street {
  public:
    explicit Street(bool boxesInView) {
        world_.SetSceneSource([](int, const std::string&) { return true; });
        world_.Boot();
        auto ground = GameObject::Create("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->AddComponent<host::BoxCollider>()->setSize({3000, 1, 3000});
        objects_.push_back(ground);
        for (int i = 0; i < 3000; ++i) {
            auto box = GameObject::Create("Box");
            box->transform().setPosition({float(i % 60) * 8 - 240, 4, 40 + float(i / 60) * 8});
            box->AddComponent<host::BoxCollider>()->setSize({4, 8, 4});
            objects_.push_back(box);
        }
        auto body = GameObject::Create("Tank");
        body->transform().setPosition({0, 1.5f, 0});
        body->AddComponent<host::BoxCollider>()->setSize({3.2f, 1.4f, 6.4f});
        body->AddComponent<host::Rigidbody>()->mass = 30000;
        tank_ = body->AddComponent<host::TankController>();
        auto turret = GameObject::Create("Turret");
        turret->transform().SetParent(&body->transform());
        turret->transform().setLocalPosition({0, 1, 0});
        auto barrel = GameObject::Create("Barrel");
        barrel->transform().SetParent(&turret->transform());
        barrel->transform().setLocalPosition({0, 0.3f, 1});
        tank_->turret = turret;
        tank_->barrel = barrel;
        camera_ = GameObject::Create("Camera")->AddComponent<host::ThirdPersonCamera>();
        camera_->target = body;
        camera_->distance = 14;
        camera_->pivotHeight = 3.5f;
        camera_->pitch = boxesInView ? 2 : -20;
        tank_->camera = camera_;
        world_.RunFrames(50);
        camera_->yaw = 1;
        world_.RunFrames(1);
    }
    // The player turns the camera by a small step; the tank's update.
    void Update() {
        step_ = -step_;
        camera_->yaw += step_;
        tank_->OnUpdate();
    }
    const host::TankController& tank() const { return *tank_; }
    const host::ThirdPersonCamera& camera() const { return *camera_; }

  private:
    runtime::World world_{Fifty()};
    std::vector<Ref<GameObject>> objects_;
    Ref<host::TankController> tank_;
    Ref<host::ThirdPersonCamera> camera_;
    float step_ = 0.5f;
};

void BM_TankFollowsCamera(benchmark::State& state) {
    Street street(state.range(0) != 0);
    const double allocations = vykbench::AllocationsPerRun(state, [&] { street.Update(); });
    state.counters["allocs_per_update"] = allocations;
    state.counters["follows"] = street.tank().followsCamera ? 1 : 0;
    state.counters["aim_distance"] =
        Vector3::Distance(street.tank().aimPoint, street.camera().pivot());
}
BENCHMARK(BM_TankFollowsCamera)
    ->ArgName("boxes_in_view")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kNanosecond);

}  // namespace
