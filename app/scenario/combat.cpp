// Scenario commands of the shooter kit: damaging a character and checking its health.
//
//   damage T N            the health controller on T (or below it) takes N points of damage
//   expect health T N     its current health is N
#include <cmath>
#include <string>

#include "app/scenario/scenario.h"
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

app::ScenarioExpectation health("health", [](app::ScenarioContext& s) {
    s.ArgCount(2);
    app::ScenarioTarget t = s.Target(0);
    const double want = s.Number(1);
    Ref<HealthController> h = HealthOf(s, t);
    const double found = h->currentHealth();
    if (!app::scenario::FloatsEqual(found, want))
        s.Fail("health " + app::scenario::FormatFloat(want),
               "health " + app::scenario::FormatFloat(found));
});

}  // namespace
