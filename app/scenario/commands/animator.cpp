// Scenario expectations of the animation kit: the state an animator plays and its bools.
//
//   expect state T NAME          the animator on T is in state NAME
//   expect bool T NAME true|false  its bool parameter NAME has that value
#include <string>

#include "app/scenario/language/scenario.h"
#include "host/animation.h"

namespace {

using host::Animator;
using host::Ref;

Ref<Animator> AnimatorOf(app::ScenarioContext& s, const app::ScenarioTarget& t) {
    Ref<Animator> a = t.Get<Animator>();
    if (!a) s.Error(t.object->path() + " has no Animator");
    return a;
}

app::ScenarioExpectation state("state", [](app::ScenarioContext& s) {
    s.ArgCount(2);
    app::ScenarioTarget t = s.Target(0);
    const std::string& want = s.Name(1);
    Ref<Animator> a = AnimatorOf(s, t);
    const std::string& found = a->currentState();
    if (found != want) s.Fail("state \"" + want + "\"", "state \"" + found + "\"");
});

app::ScenarioExpectation boolParameter("bool", [](app::ScenarioContext& s) {
    s.ArgCount(3);
    app::ScenarioTarget t = s.Target(0);
    const std::string& name = s.Name(1);
    const bool want = s.Bool(2);
    Ref<Animator> a = AnimatorOf(s, t);
    const bool found = a->GetBool(name);
    if (found != want)
        s.Fail(name + " " + (want ? "true" : "false"), name + " " + (found ? "true" : "false"));
});

}  // namespace
