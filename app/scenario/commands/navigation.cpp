// The scenario commands of the navigation mesh.
//
//   expect path FROM TO [complete|partial|none]   walk T TO   expect arrived T
#include "host/navigation.h"

#include <cstdio>
#include <string>

#include "app/scenario/language/scenario.h"

namespace app {

namespace {

using host::NavMeshPathStatus;

std::string Place(const host::Vector3& p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", double(p.x), double(p.y), double(p.z));
    return buf;
}

std::string Describe(const host::NavMeshPath& path) {
    switch (path.status) {
        case NavMeshPathStatus::PathComplete:
            return "a complete path";
        case NavMeshPathStatus::PathPartial:
            return "a partial path ending at " + Place(path.corners.back());
        case NavMeshPathStatus::PathInvalid:
            break;
    }
    return "no path";
}

host::Vector3 PositionOf(ScenarioContext& s, size_t i) {
    return s.Object(i).transform().position();
}

// `expect path FROM TO [complete|partial|none]`: what the navigation mesh finds from one
// object's position to another's (a complete path unless told otherwise).
ScenarioExpectation pathExpectation("path", [](ScenarioContext& s) {
    s.ArgCount(2, 3);
    const host::Vector3 from = PositionOf(s, 0), to = PositionOf(s, 1);
    const size_t want = s.count() == 3 ? s.Choice(2, {"complete", "partial", "none"}) : 0;
    host::NavMeshPath path;
    host::NavMesh::CalculatePath(from, to, path);
    const NavMeshPathStatus wanted[] = {NavMeshPathStatus::PathComplete,
                                        NavMeshPathStatus::PathPartial,
                                        NavMeshPathStatus::PathInvalid};
    const char* names[] = {"a complete path", "a partial path", "no path"};
    if (path.status != wanted[want])
        s.Fail(std::string(names[want]) + " from " + Place(from) + " to " + Place(to),
               Describe(path));
});

host::NavMeshAgent& AgentOf(ScenarioContext& s, size_t i) {
    auto agent = s.Target(i).Get<host::NavMeshAgent>();
    if (!agent) s.Error("the target has no NavMeshAgent");
    return *agent;
}

// `walk T TO`: T's agent sets off towards TO's position; `wait` lets it walk.
ScenarioCommand walkCommand("walk", [](ScenarioContext& s) {
    s.ArgCount(2);
    host::NavMeshAgent& agent = AgentOf(s, 0);
    const host::Vector3 to = PositionOf(s, 1);
    if (!agent.SetDestination(to))
        s.Fail("a path from " + Place(agent.feet()) + " to " + Place(to), "none");
});

// `expect arrived T`: T's agent reached its destination (or the end of its partial path) and
// stopped.
ScenarioExpectation arrivedExpectation("arrived", [](ScenarioContext& s) {
    s.ArgCount(1);
    const host::NavMeshAgent& agent = AgentOf(s, 0);
    if (!agent.arrived())
        s.Fail("arrived at " + Place(agent.destination()),
               (agent.hasPath() ? "still walking at " : "stopped at ") + Place(agent.feet()));
});

}  // namespace

}  // namespace app
