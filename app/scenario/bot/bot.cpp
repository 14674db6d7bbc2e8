// The bot of scripts: it plays the player with the player's own controls.
//
//   goto T [within D] [timeout S]   aim T
#include <cmath>
#include <cstdio>
#include <string>

#include "app/scenario/bot/driving.h"
#include "app/scenario/language/scenario.h"
#include "host/character.h"
#include "host/controls.h"
#include "host/navigation.h"
#include "host/physics.h"
#include "host/shooter.h"
#include "host/time.h"
#include "host/vehicles.h"
#include "runtime/input.h"

namespace app {
namespace {

using bot::Flat;
using bot::Place;

host::GameObject& Player(ScenarioContext& s) {
    auto player = host::GameObject::FindWithTag("Player");
    if (!player) s.Error("no object is tagged Player");
    return *player;
}

// Where to aim at an object: the middle of its colliders, else its position.
host::Vector3 AimPoint(host::GameObject& g) {
    if (auto c = g.GetComponentInChildren<host::Collider>()) return c->bounds().center;
    return g.transform().position();
}

// Turns the player's heading: the camera's when there is one, else the player's own.
void Face(host::GameObject& player, host::ThirdPersonCamera* camera, const host::Vector3& towards) {
    host::Vector3 d = towards - player.transform().position();
    d.y = 0;
    if (d.sqrMagnitude() < 1e-6f) return;
    if (camera)
        camera->yaw = std::atan2(d.x, d.z) * host::Mathf::Rad2Deg;
    else
        player.transform().setRotation(host::Quaternion::LookRotation(d));
}

// `goto T [within D] [timeout S]`: the player walks to T along the navigation mesh, holding
// Forward with the heading turned to the next corner of its path (D 1, S 30 by default). It
// fails, saying where it stands, when the time is up or it makes no headway for 3 seconds.
// A player at the wheel of a car, the tank or the helicopter drives there (driving.h).
ScenarioCommand gotoCommand("goto", [](ScenarioContext& s) {
    s.ArgCount(1, 5);
    if (s.count() % 2 == 0) s.Error("within and timeout each take a number");
    host::GameObject& target = s.Object(0);
    double within = 1, timeout = 30;
    for (size_t i = 1; i + 1 < s.count(); i += 2) {
        const size_t key = s.Choice(i, {"within", "timeout"});
        const double v = s.Number(i + 1);
        if (v <= 0) s.Error("a number above 0 after " + std::string(key ? "timeout" : "within"));
        (key ? timeout : within) = v;
    }
    if (bot::Drive(s, {target.transform().position(), within, timeout})) return;
    host::GameObject& player = Player(s);
    runtime::InputState& input = runtime::InputState::Of(s.game());
    // The camera is looked for once a walk, again only when it is gone: a search of the whole
    // scene every frame cost more than the game's own frame in the city.
    host::Ref<host::ThirdPersonCamera> camera =
        host::GameObject::FindObjectOfType<host::ThirdPersonCamera>();
    host::NavMeshPath path;
    size_t corner = 1;
    double elapsed = 0, repath = 0, sinceBest = 0;
    float best = host::Mathf::Infinity;
    auto release = [&] { input.SetHeld(host::Controls::Forward, false); };
    while (true) {
        const host::Vector3 me = player.transform().position();
        const host::Vector3 goal = target.transform().position();
        const float left = Flat(me, goal);
        if (left <= within) break;
        if (elapsed >= timeout || sinceBest >= 3) {
            release();
            char buf[160];
            std::snprintf(buf, sizeof buf, "stuck at %s, %.2f from it, after %.1f s",
                          Place(me).c_str(), double(left), elapsed);
            bot::NotThere(s, {goal, within, timeout}, buf);
        }
        if (repath <= 0) {
            if (!host::NavMesh::CalculatePath(me, goal, path)) path.corners.clear();
            corner = 1;
            repath = 0.5;
        }
        while (corner < path.corners.size() && Flat(me, path.corners[corner]) < 0.3f) ++corner;
        if (camera && (camera->destroyed() || !camera->gameObject().activeInHierarchy()))
            camera = host::GameObject::FindObjectOfType<host::ThirdPersonCamera>();
        Face(player, camera.get(), corner < path.corners.size() ? path.corners[corner] : goal);
        input.SetHeld(host::Controls::Forward, true);
        s.RunFrames(1);
        const double dt = host::Time::unscaledDeltaTime();
        elapsed += dt;
        repath -= dt;
        if (left < best - 0.1f) {
            best = left;
            sinceBest = 0;
        } else {
            sinceBest += dt;
        }
    }
    release();
    // One frame for the controller to see the control let go.
    s.RunFrames(1);
});

// `aim T`: the camera turns so that the player aims at the middle of T; a tank's turret turns
// to it.
ScenarioCommand aimCommand("aim", [](ScenarioContext& s) {
    s.ArgCount(1);
    host::GameObject& target = s.Object(0);
    host::GameObject& player = Player(s);
    const host::Vector3 at = AimPoint(target);
    // A tank turns its turret and lifts its barrel to the point, at their own pace.
    if (auto tank = player.GetComponent<host::TankController>()) {
        tank->AimAt(at);
        return;
    }
    if (auto camera = host::GameObject::FindObjectOfType<host::ThirdPersonCamera>()) {
        camera->LookAt(at);
        // Without a controller to turn it to the camera's way, the player is turned by hand.
        host::Vector3 d = at - player.transform().position();
        d.y = 0;
        if (!player.GetComponent<host::CharacterController>() && d.sqrMagnitude() > 1e-6f)
            player.transform().setRotation(host::Quaternion::LookRotation(d));
        return;
    }
    auto shooter = player.GetComponent<host::ShooterManager>();
    if (!shooter) s.Error("the player has neither a ThirdPersonCamera nor a ShooterManager");
    const host::Vector3 eye = player.transform().position() + host::Vector3::up() * 1.6f;
    shooter->SetAimRay(eye, (at - eye).normalized());
    Face(player, host::GameObject::FindObjectOfType<host::ThirdPersonCamera>().get(), at);
});

}  // namespace
}  // namespace app
