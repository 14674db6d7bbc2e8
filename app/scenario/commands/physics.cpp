// Script commands of the physics and the vehicle kits.
//
//   expect speed T V [~TOL]   the rigid body of T moves at V m/s (within TOL; 0.5 unless told)
//   expect near T1 T2 D       the objects T1 and T2 are at most D apart
//   expect position T X Y Z [~TOL]   T is at (X, Y, Z) in the world (within TOL; 0.5 unless told)
//   expect forward T X Y Z [~TOL]    T's forward points along (X, Y, Z) (the two unit vectors
//                                    within TOL; 0.05 unless told)
//   steering MODE [V]         the cars' mobile-controller setting: arrows, tilt V or wheel V
//                             (V from -1 to 1: the device's tilt or the steering wheel's turn)
//   vehicle T on|off          switches the car, tank or helicopter controller on T
#include "host/physics.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/scenario/language/scenario.h"
#include "host/controls.h"
#include "host/vehicles.h"
#include "runtime/input.h"

namespace {

using host::Rigidbody;
using host::Vector3;

std::string Show(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

std::string Show(const Vector3& v) {
    return "(" + Show(v.x) + ", " + Show(v.y) + ", " + Show(v.z) + ")";
}

// An optional last `~TOL` argument at `index`.
double Tolerance(app::ScenarioContext& s, size_t index) {
    if (s.count() <= index) return 0.5;
    const std::string& t = s.arg(index).text;
    if (s.arg(index).quoted || t.size() < 2 || t[0] != '~')
        s.Error("expected ~TOLERANCE, found " + t);
    try {
        size_t used = 0;
        const double tol = std::stod(t.substr(1), &used);
        if (used + 1 != t.size() || !(tol >= 0)) throw std::invalid_argument(t);
        return tol;
    } catch (const std::exception&) {
        s.Error("expected ~TOLERANCE, found " + t);
    }
}

// The rigid body that moves T: on its object or the nearest parent.
Rigidbody& BodyOf(app::ScenarioContext& s, host::GameObject& g) {
    for (host::GameObject* at = &g; at; at = at->parent())
        if (auto rb = at->GetComponent<Rigidbody>()) return *rb;
    s.Error(g.path() + " has no rigid body");
}

app::ScenarioExpectation speed("speed", [](app::ScenarioContext& s) {
    s.ArgCount(2, 3);
    host::GameObject& g = s.Object(0);
    const double want = s.Number(1);
    const double tol = Tolerance(s, 2);
    const double found = BodyOf(s, g).velocity.magnitude();
    if (std::fabs(found - want) > tol)
        s.Fail(g.path() + " at " + Show(want) + " m/s (~" + Show(tol) + ")", Show(found) + " m/s");
});

app::ScenarioExpectation near("near", [](app::ScenarioContext& s) {
    s.ArgCount(3);
    host::GameObject& a = s.Object(0);
    host::GameObject& b = s.Object(1);
    const double most = s.Number(2);
    const double found = Vector3::Distance(a.transform().position(), b.transform().position());
    if (!(found <= most))
        s.Fail(a.path() + " within " + Show(most) + " of " + b.path(), Show(found) + " apart");
});

app::ScenarioExpectation position("position", [](app::ScenarioContext& s) {
    s.ArgCount(4, 5);
    host::GameObject& g = s.Object(0);
    const Vector3 want(float(s.Number(1)), float(s.Number(2)), float(s.Number(3)));
    const double tol = Tolerance(s, 4);
    const Vector3 found = g.transform().position();
    if (!(Vector3::Distance(found, want) <= tol))
        s.Fail(g.path() + " at " + Show(want) + " (~" + Show(tol) + ")", Show(found));
});

app::ScenarioExpectation forward("forward", [](app::ScenarioContext& s) {
    s.ArgCount(4, 5);
    host::GameObject& g = s.Object(0);
    const Vector3 along(float(s.Number(1)), float(s.Number(2)), float(s.Number(3)));
    if (along.sqrMagnitude() < 1e-12f) s.Error("a direction of length 0");
    const Vector3 want = along.normalized();
    const double tol = s.count() > 4 ? Tolerance(s, 4) : 0.05;
    const Vector3 found = g.transform().rotation() * Vector3::forward();
    if (!(Vector3::Distance(found, want) <= tol))
        s.Fail(g.path() + " facing " + Show(want) + " (~" + Show(tol) + ")", Show(found));
});

app::ScenarioCommand steering("steering", [](app::ScenarioContext& s) {
    s.ArgCount(1, 2);
    s.game();
    const size_t mode = s.Choice(0, {"arrows", "tilt", "wheel"});
    if ((mode == 0) != (s.count() == 1))
        s.Error(mode == 0 ? "arrows takes no value" : "expected a value from -1 to 1");
    host::CarController::mobileController = int(mode);
    if (mode == 0) return;
    const double v = s.Number(1);
    if (!(v >= -1 && v <= 1)) s.Error("expected a value from -1 to 1, found " + Show(v));
    runtime::InputState::Of(s.game()).SetAxis(
        mode == 1 ? host::Controls::Tilt : host::Controls::Wheel, float(v));
});

app::ScenarioCommand vehicle("vehicle", [](app::ScenarioContext& s) {
    s.ArgCount(2);
    host::GameObject& g = s.Object(0);
    const bool on = s.Choice(1, {"off", "on"}) == 1;
    host::Component* c = g.GetComponent<host::CarController>().get();
    if (!c) c = g.GetComponent<host::TankController>().get();
    if (!c) c = g.GetComponent<host::HelicopterController>().get();
    if (!c) s.Error(g.path() + " has no car, tank or helicopter controller");
    c->setEnabled(on);
});

}  // namespace
