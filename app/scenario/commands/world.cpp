// Script commands of the world: trigger volumes and the touch-input kits.
//
//   enter T / leave T   the active collider tagged "Player" moves into, or out of, the trigger
//                       volume of T; the trigger reports at the next fixed step
//   hold NAME S         the touch-input button NAME is held for S seconds
//   tap NAME            the virtual button NAME goes down for one frame
// NAME is a control of host/controls.h of that kind; any other is a script error.
#include <string>

#include "app/scenario/language/scenario.h"
#include "host/controls.h"
#include "host/physics.h"
#include "runtime/input.h"

namespace {

using host::Collider;
using host::Ref;

// The trigger collider of T: the first enabled one on its object, else the first switched off
// (a shut door can still be walked into and out of; it reports nothing).
Ref<Collider> TriggerOf(app::ScenarioContext& s, host::GameObject& target) {
    for (auto& c : target.GetComponents<Collider>())
        if (c->isTrigger() && c->enabled()) return c;
    for (auto& c : target.GetComponents<Collider>())
        if (c->isTrigger()) return c;
    s.Error(target.path() + " has no trigger collider, enabled or not");
    return nullptr;
}

// The player's collider: the first enabled collider on an active object tagged "Player".
Ref<Collider> PlayerCollider(app::ScenarioContext& s) {
    for (auto& player : host::GameObject::FindGameObjectsWithTag("Player"))
        for (auto& c : player->GetComponents<Collider>())
            if (c->enabled() && !c->isTrigger()) return c;
    for (auto& player : host::GameObject::FindGameObjectsWithTag("Player"))
        for (auto& c : player->GetComponents<Collider>())
            if (c->enabled()) return c;
    s.Error("no active collider tagged \"Player\"");
    return nullptr;
}

// Moves the player's object so that its collider's centre lands on `point`.
void MovePlayer(const Ref<Collider>& player, const host::Vector3& point) {
    host::Transform& t = player->gameObject().transform();
    t.setPosition(t.position() + (point - player->bounds().center));
}

app::ScenarioCommand enter("enter", [](app::ScenarioContext& s) {
    s.ArgCount(1);
    s.game();
    auto trigger = TriggerOf(s, s.Object(0));
    auto player = PlayerCollider(s);
    MovePlayer(player, trigger->bounds().center);
});

app::ScenarioCommand leave("leave", [](app::ScenarioContext& s) {
    s.ArgCount(1);
    s.game();
    auto trigger = TriggerOf(s, s.Object(0));
    auto player = PlayerCollider(s);
    // Just beside the volume, clear of it by the player's own size and a margin.
    host::Bounds volume = trigger->bounds();
    host::Bounds body = player->bounds();
    host::Vector3 point = volume.center;
    point.x = volume.max().x + body.extents.x + 1.0f;
    MovePlayer(player, point);
});

// The control named by argument i, which must be one of that kind (host/controls.h).
std::string ControlArg(app::ScenarioContext& s, size_t i, host::ControlKind kind) {
    std::string name = s.Name(i);
    if (std::string why = host::Controls::Refusal(name, kind); !why.empty()) s.Error(why);
    return name;
}

app::ScenarioCommand hold("hold", [](app::ScenarioContext& s) {
    s.ArgCount(2);
    const std::string name = ControlArg(s, 0, host::ControlKind::Hold);
    double seconds = s.Number(1);
    if (seconds < 0) s.Error("a hold lasts 0 seconds or more");
    runtime::InputState::Of(s.game()).Hold(name, seconds);
});

app::ScenarioCommand tap("tap", [](app::ScenarioContext& s) {
    s.ArgCount(1);
    const std::string name = ControlArg(s, 0, host::ControlKind::Tap);
    runtime::InputState::Of(s.game()).Tap(name);
});

}  // namespace
