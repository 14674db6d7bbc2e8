// The bot at the wheel. A car or the tank follows a route along the streets (app/scenario/bot/
// streets.h) by pure pursuit: it steers for a point a little ahead on the route, slows before
// the corners and for the end, and backs off and tries again when something stops it. The
// helicopter climbs over everything on the straight line to the target, flies there nose first,
// holds itself over the target, comes down and lands.
#include "app/scenario/bot/driving.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/scenario/bot/streets.h"
#include "host/controls.h"
#include "host/physics.h"
#include "host/time.h"
#include "host/vehicles.h"
#include "runtime/input.h"

namespace app::bot {

using host::Quaternion;
using host::Vector3;
namespace Mathf = host::Mathf;
namespace Control = host::Controls;

std::string Place(const Vector3& p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", double(p.x), double(p.y), double(p.z));
    return buf;
}

float Flat(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

void NotThere(ScenarioContext& s, const Errand& errand, const std::string& found) {
    s.Fail("reach " + Place(errand.goal) + " within " + std::to_string(errand.within).substr(0, 4),
           found);
}

namespace {

// Seconds without getting nearer after which a vehicle gives up.
constexpr double kGiveUp = 8;

// The controls the bot holds; all let go when it is done, or fails.
class Keys {
  public:
    explicit Keys(runtime::InputState& input) : input_(input) {}
    ~Keys() { Release(); }
    Keys(const Keys&) = delete;
    Keys& operator=(const Keys&) = delete;

    void Set(std::string_view name, bool held) { input_.SetHeld(name, held); }
    // One of two opposite controls, or neither.
    void Either(std::string_view negative, std::string_view positive, int which) {
        Set(negative, which < 0);
        Set(positive, which > 0);
    }
    void Release() {
        namespace C = host::Controls;
        for (std::string_view name : {C::Forward, C::Backward, C::Left, C::Right, C::Brake, C::Up,
                                      C::Down, C::YawLeft, C::YawRight})
            input_.SetHeld(name, false);
    }

  private:
    runtime::InputState& input_;
};

Vector3 FlatOf(Vector3 v) {
    v.y = 0;
    return v;
}

// The route and how far along it the vehicle has come.
class Path {
  public:
    explicit Path(std::vector<Vector3> points) : p_(std::move(points)) {
        at_.push_back(0);
        for (size_t i = 1; i < p_.size(); ++i) at_.push_back(at_.back() + Flat(p_[i - 1], p_[i]));
    }

    // The progress moves on to the point of the route nearest `p`, within the next legs.
    void Track(const Vector3& p) {
        float best = std::numeric_limits<float>::infinity();
        size_t leg = leg_;
        float along = along_;
        for (size_t i = leg_; i + 1 < p_.size() && i <= leg_ + 2; ++i) {
            const float len = at_[i + 1] - at_[i];
            const Vector3 d = FlatOf(p_[i + 1] - p_[i]);
            float t = len > 1e-4f ? Vector3::Dot(FlatOf(p - p_[i]), d) / (len * len) : 1.0f;
            t = std::clamp(t, 0.0f, 1.0f);
            const float dist = Flat(p_[i] + d * t, p);
            if (dist < best - 1e-3f) {
                best = dist;
                leg = i;
                along = at_[i] + t * len;
            }
        }
        if (along >= along_) {
            leg_ = leg;
            along_ = along;
        }
        off_ = best;
    }
    // The point `distance` further along the route; its end beyond it.
    Vector3 Ahead(float distance) const {
        const float want = along_ + distance;
        for (size_t i = leg_; i + 1 < p_.size(); ++i)
            if (at_[i + 1] >= want) {
                const float len = at_[i + 1] - at_[i];
                return p_[i] + (p_[i + 1] - p_[i]) * (len > 1e-4f ? (want - at_[i]) / len : 1.0f);
            }
        return p_.back();
    }
    // What is left to drive: along the route from the progress, and back onto it.
    float Left() const { return at_.back() - along_ + off_; }
    // The speed that still lets it slow to `corner` for every sharp turn ahead and stop at the
    // end, braking at `brake`.
    float SafeSpeed(float cruise, float corner, float brake, float within) const {
        float v = cruise;
        for (size_t i = leg_ + 1; i + 1 < p_.size(); ++i) {
            const float d = at_[i] - along_;
            if (d > 120) break;
            const float turn = Vector3::Angle(FlatOf(p_[i] - p_[i - 1]), FlatOf(p_[i + 1] - p_[i]));
            const float slow = turn < 20 ? cruise
                                         : Mathf::Lerp(cruise, corner, (turn - 20) / 70) *
                                               (turn > 120 ? 0.6f : 1.0f);
            v = std::min(v, std::sqrt(slow * slow + 2 * brake * std::max(0.0f, d - 2)));
        }
        const float stop = std::max(0.0f, Left() - float(within) * 0.5f);
        return std::min(v, std::max(1.5f, std::sqrt(2 * brake * stop)));
    }

  private:
    std::vector<Vector3> p_;
    std::vector<float> at_;  // how far along the route each point is
    size_t leg_ = 0;
    float along_ = 0, off_ = 0;
};

// Which side of the vehicle a point is, in degrees: 0 dead ahead, positive to the right.
float Bearing(const host::Transform& t, const Vector3& point) {
    const Vector3 local = Quaternion::Inverse(t.rotation()) * (point - t.position());
    return std::atan2(local.x, local.z) * Mathf::Rad2Deg;
}

// "stuck at (x, y, z) in the car /Cars/Red, 12.40 from it, after 20.0 s"
std::string Found(const char* how, const Vector3& at, const std::string& what, float left,
                  double elapsed) {
    char buf[96];
    std::snprintf(buf, sizeof buf, ", %.2f from it, after %.1f s", double(left), elapsed);
    return std::string(how) + " at " + Place(at) + " in " + what + buf;
}

// ---- a car or the tank along the streets ----------------------------------------------------

template <class Controller>
void OnStreets(ScenarioContext& s, const Errand& errand, host::Ref<Controller> vehicle) {
    constexpr bool kCar = std::is_same_v<Controller, host::CarController>;
    const std::string what =
        std::string(kCar ? "the car " : "the tank ") + vehicle->gameObject().path();
    Keys keys(runtime::InputState::Of(s.game()));
    const Vector3 goal = errand.goal;
    Path path(streets::Grid::FromScene().Route(vehicle->transform().position(), goal,
                                               vehicle->transform().forward()));
    // How it takes the streets: cruising, round a right-angled corner, braking.
    const float cruise =
        kCar ? std::min(16.0f, vehicle->topSpeed * 0.6f) : std::min(9.0f, vehicle->topSpeed * 0.8f);
    const float corner = kCar ? 5.0f : 3.5f;
    const float brake = kCar ? 4.0f : 3.0f;

    double elapsed = 0, sinceBest = 0, stalled = 0, reversing = 0;
    float best = std::numeric_limits<float>::infinity();
    while (true) {
        if (!vehicle || vehicle->destroyed()) s.Fail("reach the target by " + what, "it is gone");
        host::Transform& t = vehicle->transform();
        const Vector3 at = t.position();
        const float left = Flat(at, goal);
        if (left <= errand.within) break;
        if (elapsed >= errand.timeout || sinceBest >= kGiveUp) {
            keys.Release();
            NotThere(s, errand, Found("stuck", at, what, left, elapsed));
        }
        path.Track(at);
        const float speed = vehicle->speed;
        const float look = std::clamp(std::fabs(speed) * 0.6f + 2.5f, 4.0f, kCar ? 16.0f : 12.0f);
        const float bearing = Bearing(t, path.Ahead(look));
        float want = path.SafeSpeed(cruise, corner, brake, float(errand.within));
        // Still turning: no faster than round a corner until it points the way on.
        want = std::min(want, std::fabs(bearing) > 45
                                  ? corner * 0.6f
                                  : Mathf::Lerp(cruise, corner, std::fabs(bearing) / 30));
        const int side = bearing > 0 ? 1 : -1;
        bool pushing = false;
        if (reversing > 0) {
            // Backing away from what stopped it, the nose swinging towards the way on.
            keys.Set(Control::Forward, false);
            keys.Set(Control::Backward, true);
            keys.Either(Control::Left, Control::Right, kCar ? -side : side);
        } else if constexpr (kCar) {
            // Pure pursuit: the wheel angle that curves the car through the point ahead, as a
            // share of the lock at this speed; Left and Right move the wheel towards it.
            const float lock =
                Mathf::Lerp(vehicle->maxSteerAngle, vehicle->highSpeedSteerAngle,
                            Mathf::Clamp01(std::fabs(speed) / std::max(vehicle->topSpeed, 0.1f)));
            const float angle =
                std::atan2(2 * vehicle->wheelBase * std::sin(bearing * Mathf::Deg2Rad), look) *
                Mathf::Rad2Deg;
            const float wheel = std::fabs(bearing) > 90
                                    ? float(side)
                                    : Mathf::Clamp(angle / std::max(lock, 1.0f), -1.0f, 1.0f);
            const float step = vehicle->steerSpeed * 0.02f / 2;
            const float now = vehicle->steer;
            keys.Either(Control::Left, Control::Right,
                        now < wheel - step ? 1
                        : now > wheel + step
                            ? -1
                            : (std::fabs(now) < std::fabs(wheel) ? (wheel > 0 ? 1 : -1) : 0));
            pushing = speed < want - 0.3f;
            keys.Set(Control::Forward, pushing);
            keys.Set(Control::Backward, !pushing && speed > want + 1.5f && speed > 1);
        } else {
            // Tracks: turn for the point ahead, on the spot when it is well off to a side.
            keys.Either(Control::Left, Control::Right, std::fabs(bearing) > 3 ? side : 0);
            pushing = std::fabs(bearing) < 35 && speed < want;
            keys.Set(Control::Forward, pushing);
            keys.Set(Control::Backward, false);
        }
        s.RunFrames(1);
        const double dt = host::Time::unscaledDeltaTime();
        elapsed += dt;
        reversing = std::max(0.0, reversing - dt);
        // Pushing and not moving: something is in the way.
        stalled = pushing && std::fabs(vehicle ? vehicle->speed : 0) < 0.5f ? stalled + dt : 0;
        if (stalled > 1.5) {
            stalled = 0;
            reversing = 1.5;
        }
        if (path.Left() < best - 0.5f) {
            best = path.Left();
            sinceBest = 0;
        } else {
            sinceBest += dt;
        }
    }
    // There: brakes on until it stands.
    keys.Release();
    for (double waited = 0; waited < 5 && vehicle && std::fabs(vehicle->speed) > 0.3f;) {
        if constexpr (kCar) {
            keys.Set(Control::Backward, vehicle->speed > 0.5f);
            keys.Set(Control::Forward, vehicle->speed < -0.5f);
            keys.Set(Control::Brake, true);
        }
        s.RunFrames(1);
        waited += host::Time::unscaledDeltaTime();
    }
    keys.Release();
    // One frame for the controller to see the controls let go.
    s.RunFrames(1);
}

// ---- the helicopter -------------------------------------------------------------------------

void Fly(ScenarioContext& s, const Errand& errand, host::Ref<host::HelicopterController> heli) {
    const std::string what = "the helicopter " + heli->gameObject().path();
    Keys keys(runtime::InputState::Of(s.game()));
    const Vector3 goal = errand.goal;
    host::Ref<host::Rigidbody> body = heli->GetComponent<host::Rigidbody>();
    if (!body) s.Error(what + " has no Rigidbody");

    // The height to cross at: well over everything along the straight line and beside it.
    const Vector3 from = heli->transform().position();
    float top = std::max(from.y, goal.y);
    const int samples = std::max(2, int(Flat(from, goal) / 4));
    Vector3 across = Vector3::Cross(Vector3::up(), FlatOf(goal - from));
    across = across.sqrMagnitude() > 1e-6f ? across.normalized() * 8.0f : Vector3::zero();
    for (int i = 0; i <= samples; ++i) {
        const Vector3 p = Vector3::Lerp(from, goal, float(i) / float(samples));
        for (const Vector3& side : {Vector3::zero(), across, -across}) {
            host::RaycastHit hit;
            if (host::Physics::Raycast({p.x + side.x, 2000, p.z + side.z}, Vector3::down(), hit,
                                       4000))
                top = std::max(top, hit.point.y);
        }
    }
    const float cruise = top + 15;
    const float near = std::max(float(errand.within), 1.0f);

    enum class Phase { Climb, Cross, Descend } phase = Phase::Climb;
    double elapsed = 0, sinceBest = 0, still = 0;
    float best = std::numeric_limits<float>::infinity();
    while (true) {
        if (!heli || heli->destroyed()) s.Fail("reach the target by " + what, "it is gone");
        host::Transform& t = heli->transform();
        const Vector3 at = t.position();
        const float left = Flat(at, goal);
        const Vector3 v = body->velocity;
        // Down and still for half a second: landed.
        if (still > 0.5) break;
        if (elapsed >= errand.timeout || sinceBest >= 2 * kGiveUp) {
            keys.Release();
            NotThere(s, errand, Found("stuck", at, what, left, elapsed));
        }
        const Phase was = phase;
        if (phase == Phase::Climb && at.y >= cruise - 1) phase = Phase::Cross;
        if (phase == Phase::Cross && left <= near * 0.7f && FlatOf(v).magnitude() < 1)
            phase = Phase::Descend;
        if (phase != was) best = std::numeric_limits<float>::infinity();

        const Vector3 local = Quaternion::Inverse(t.rotation()) * FlatOf(goal - at);
        const Vector3 localV = Quaternion::Inverse(t.rotation()) * FlatOf(v);
        const float bearing = std::atan2(local.x, local.z) * Mathf::Rad2Deg;
        const int side = bearing > 0 ? 1 : -1;
        keys.Set(Control::Up,
                 phase == Phase::Climb || (phase == Phase::Cross && at.y < cruise - 1));
        keys.Set(Control::Down,
                 phase == Phase::Descend && left <= near && FlatOf(v).magnitude() < 1.5f);
        if (phase == Phase::Climb) {
            keys.Either(Control::YawLeft, Control::YawRight, std::fabs(bearing) > 4 ? side : 0);
            keys.Either(Control::Backward, Control::Forward, 0);
            keys.Either(Control::Left, Control::Right, 0);
        } else if (left > 8) {
            // Nose first towards it, as fast as it can still stop over it.
            keys.Either(Control::YawLeft, Control::YawRight, std::fabs(bearing) > 4 ? side : 0);
            const float along = Vector3::Dot(FlatOf(v), FlatOf(goal - at).normalized());
            float want = std::min(25.0f, std::sqrt(2 * 2.0f * std::max(0.0f, left - 4)));
            if (std::fabs(bearing) > 25) want = std::min(want, 2.0f);
            keys.Either(Control::Backward, Control::Forward,
                        along < want - 0.5f ? 1
                        : along > want + 1  ? -1
                                            : 0);
            keys.Either(Control::Left, Control::Right, 0);
        } else {
            // Close: held over the target, both ways, against its own drift.
            keys.Either(Control::YawLeft, Control::YawRight, 0);
            const float ahead = local.z - 1.5f * localV.z, aside = local.x - 1.5f * localV.x;
            keys.Either(Control::Backward, Control::Forward,
                        ahead > 0.3f    ? 1
                        : ahead < -0.3f ? -1
                                        : 0);
            keys.Either(Control::Left, Control::Right, aside > 0.3f ? 1 : aside < -0.3f ? -1 : 0);
        }
        s.RunFrames(1);
        const double dt = host::Time::unscaledDeltaTime();
        elapsed += dt;
        still =
            phase == Phase::Descend && heli && heli->grounded && body->velocity.magnitude() < 0.2f
                ? still + dt
                : 0;
        const float progress = left + std::fabs(at.y - (phase == Phase::Descend ? goal.y : cruise));
        if (progress < best - 0.5f) {
            best = progress;
            sinceBest = 0;
        } else {
            sinceBest += dt;
        }
    }
    keys.Release();
    s.RunFrames(1);
    const Vector3 at = heli->transform().position();
    if (Flat(at, goal) > errand.within)
        NotThere(s, errand, Found("landed", at, what, Flat(at, goal), elapsed));
}

// The controller of type T that is switched on, on an active object: the seat the player has.
template <class T>
host::Ref<T> Driven() {
    for (const auto& c : host::GameObject::FindObjectsOfType<T>())
        if (c->enabled() && c->gameObject().activeInHierarchy()) return c;
    return {};
}

}  // namespace

bool Drive(ScenarioContext& s, const Errand& errand) {
    s.game();
    if (auto car = Driven<host::CarController>()) {
        if (host::CarController::mobileController.get() != 0)
            s.Error("the bot steers a car with Left and Right: it needs `steering arrows`");
        OnStreets(s, errand, car);
        return true;
    }
    if (auto tank = Driven<host::TankController>()) {
        OnStreets(s, errand, tank);
        return true;
    }
    if (auto heli = Driven<host::HelicopterController>()) {
        Fly(s, errand, heli);
        return true;
    }
    return false;
}

}  // namespace app::bot
