// Counting objects: how many answer to a path, where spawners make copies of one template that
// all bear its name.
//
//   expect count PATH N   exactly N objects (active or not) are at that path of names
#include <string>
#include <vector>

#include "app/scenario/language/scenario.h"

namespace {

using host::GameObject;

app::ScenarioExpectation count("count", [](app::ScenarioContext& s) {
    s.ArgCount(2);
    const std::string& text = s.Name(0);
    app::scenario::TargetSyntax path;
    if (auto error = app::scenario::ParseTarget(text, path)) s.Error(*error);
    if (!path.type.empty() || path.steps.empty())
        s.Error("expect count takes a path of names from a root object: /Root/Child");
    for (const auto& step : path.steps)
        if (step.kind != app::scenario::Step::Kind::Child)
            s.Error("expect count takes a path of names from a root object: /Root/Child");
    const int32_t want = s.Count(1);
    std::vector<GameObject*> at;
    for (GameObject* r : s.game().Roots())
        if (r->name() == path.steps[0].name && !r->destroyed()) at.push_back(r);
    for (size_t i = 1; i < path.steps.size(); ++i) {
        std::vector<GameObject*> next;
        for (GameObject* o : at)
            for (const auto& ch : o->children())
                if (ch->name() == path.steps[i].name && !ch->destroyed()) next.push_back(ch.get());
        at = std::move(next);
    }
    const size_t found = at.size();
    if (found != size_t(want))
        s.Fail(std::to_string(want) + " objects at " + text,
               std::to_string(found) + (found == 1 ? " object" : " objects"));
});

}  // namespace
