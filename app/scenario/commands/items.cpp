// Scenario expectation of the shooter kit's inventory: what a character's item manager carries.
//
//   expect item T ID N    the item manager on T (or below it) carries N of item ID (0: none)
#include <algorithm>
#include <string>

#include "app/scenario/language/scenario.h"
#include "host/shooter.h"

namespace {

using host::ItemManager;
using host::Ref;

// What the manager carries and where its equipment area holds each item, for a failure.
std::string Inventory(const ItemManager& m) {
    std::string out;
    for (const auto& item : m.items()) {
        out += out.empty() ? "" : ", ";
        out += std::to_string(item.id) + " x" + std::to_string(item.amount);
        const auto& area = m.equipArea();
        if (std::find(area.begin(), area.end(), item.id) != area.end()) out += " (equipment area)";
        if (item.equipped) out += " (equipped)";
    }
    return out.empty() ? "nothing" : out;
}

app::ScenarioExpectation item("item", [](app::ScenarioContext& s) {
    s.ArgCount(3);
    app::ScenarioTarget t = s.Target(0);
    const int32_t id = s.Int(1);
    const int32_t want = s.Count(2);
    Ref<ItemManager> m = t.Get<ItemManager>();
    if (!m && t.object) m = t.object->GetComponentInChildren<ItemManager>(true);
    if (!m) s.Error(t.object->path() + " has no ItemManager");
    const int found = m->ItemAmount(id);
    if (found != want)
        s.Fail("item " + std::to_string(id) + " x" + std::to_string(want),
               "x" + std::to_string(found) + "; it carries " + Inventory(*m));
});

}  // namespace
