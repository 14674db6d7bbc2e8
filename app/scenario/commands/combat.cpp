// Scenario commands of the shooter kit: damaging a character and checking its health.
//
//   damage T N            the health controller on T (or below it) takes N points of damage
//   expect health T N [~TOL]   its current health is N (within TOL)
#include <cmath>
#include <stdexcept>
#include <string>

#include "app/scenario/language/scenario.h"
#include "host/shooter.h"

namespace {

using host::HealthController;
using host::Ref;

Ref<HealthController> HealthOf(app::ScenarioContext& s, const app::ScenarioTarget& t) {
    Ref<HealthController> h = t.Get<HealthController>();
    if (!h && t.object) h = t.object->GetComponentInChildren<HealthController>(true);
    if (!h) s.Error(t.object->path() + " has no HealthController");
    return h;
}

app::ScenarioCommand damage("damage", [](app::ScenarioContext& s) {
    s.ArgCount(2);
    app::ScenarioTarget t = s.Target(0);
    const int32_t amount = s.Count(1);
    Ref<HealthController> h = HealthOf(s, t);
    host::DamageRecord d;
    d.damageValue = amount;
    d.hitPosition = h->transform().position();
    h->TakeDamage(d);
});

// An optional last `~TOL` argument: how far the health may be from the value.
double HealthTolerance(app::ScenarioContext& s) {
    if (s.count() < 3) return 0;
    const std::string& t = s.arg(2).text;
    try {
        if (s.arg(2).quoted || t.size() < 2 || t[0] != '~') throw std::invalid_argument(t);
        size_t used = 0;
        const double tol = std::stod(t.substr(1), &used);
        if (used + 1 != t.size() || !(tol >= 0) || !std::isfinite(tol))
            throw std::invalid_argument(t);
        return tol;
    } catch (const std::exception&) {
        s.Error("expected ~TOLERANCE, found " + t);
    }
}

app::ScenarioExpectation health("health", [](app::ScenarioContext& s) {
    s.ArgCount(2, 3);
    app::ScenarioTarget t = s.Target(0);
    const double want = s.Number(1);
    const double tol = HealthTolerance(s);
    Ref<HealthController> h = HealthOf(s, t);
    const double found = h->currentHealth();
    const bool held =
        tol > 0 ? std::fabs(found - want) <= tol : app::scenario::FloatsEqual(found, want);
    if (!held)
        s.Fail("health " + app::scenario::FormatFloat(want) +
                   (tol > 0 ? " (~" + app::scenario::FormatFloat(tol) + ")" : ""),
               "health " + app::scenario::FormatFloat(found));
});

}  // namespace
