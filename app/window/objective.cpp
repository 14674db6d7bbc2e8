/*
 * Picks the one place the map should point the player to by asking the scene's live components in
 * a fixed order. CurrentObjective takes the first active mission and lets InLevel search below
 * that mission's object; without a mission it looks for a stunt finish. ObjectiveIcon turns the
 * answer into an icon. Nothing is kept between calls, and the object pointer in an answer is
 * borrowed from the scene.
 */
#include "app/window/objective.h"

#include <limits>

#include "host/object.h"
#include "host/shooter.h"
#include "host/vehicles.h"
#include "play/Checkpoint.h"
#include "play/CheckpointComplete.h"
#include "play/CheckpointController.h"
#include "play/LevelComplete.h"
#include "play/StuntsFinishing.h"
#include "world/CarDelievry.h"
#include "world/Destination.h"
#include "world/MissionAI.h"

namespace app {

using host::GameObject;
using host::Vector3;

namespace {

constexpr host::Color kObjectiveColour{1, 0.84f, 0.2f, 1};  // ffd633

bool In(const host::Component& c, const GameObject& level) {
    return c.isActiveAndEnabled() && c.transform().IsChildOf(level.transform());
}

template <class T>
const T* FirstIn(runtime::SceneIndex& scene, const GameObject& level) {
    // destroyed() is asked first, so In does not reach for the transform of a destroyed component.
    for (const T* c : scene.Components<T>())
        if (!c->destroyed() && In(*c, level)) return c;
    return nullptr;
}

Objective At(const host::Component& c, host::MapIconKind kind = host::MapIconKind::Objective) {
    return {c.transform().position(), kind, &c.gameObject()};
}

std::optional<Objective> InLevel(runtime::SceneIndex& scene, const vyk::MissionAI& mission,
                                 const Vector3& from) {
    const GameObject& level = mission.gameObject();
    // A course: the arch to drive through next, then its finish.
    if (auto course = FirstIn<vyk::CheckpointController>(scene, level)) {
        // A next checkpoint that is gone or inactive gives way to the course's finish; with no
        // finish either, the search goes on below.
        const auto& next = course->CurrentCheckpoint;
        if (next.alive() && next->gameObject().activeInHierarchy())
            return At(*next, host::MapIconKind::Checkpoint);
        if (auto end = FirstIn<vyk::CheckpointComplete>(scene, level)) return At(*end);
    }
    // Kills to make: the nearest enemy of the level still standing.
    if (mission.counter > 0) {
        const host::HealthController* nearest = nullptr;
        float best = std::numeric_limits<float>::max();
        for (const host::HealthController* h : scene.Components<host::HealthController>()) {
            if (h->destroyed() || !In(*h, level) || !h->gameObject().CompareTag("Enemy")) continue;
            if (h->currentHealth() <= 0) continue;
            // Squared distances sort like real ones (9 before 16 for enemies 3 and 4 away) without
            // a square root. On a tie the enemy found first stays.
            const float d = (h->transform().position() - from).sqrMagnitude();
            if (d < best) {
                best = d;
                nearest = h;
            }
        }
        // With kills still to make but no living enemy in the level, the later kinds of target get
        // their turn.
        if (nearest) return At(*nearest);
    }
    // A drop-off while the mission's car is driven there.
    if (auto drop = FirstIn<vyk::Destination>(scene, level)) {
        // The car must exist and be active before its controller is looked up; an enabled
        // CarController is what counts as being driven.
        const bool driven = drop->car.alive() && drop->car->activeInHierarchy() && [&] {
            auto car = drop->car->GetComponent<host::CarController>();
            return car && car->enabled();
        }();
        if (driven) return At(*drop);
    }
    if (auto walkIn = FirstIn<vyk::CarDelievry>(scene, level)) return At(*walkIn);
    if (auto finish = FirstIn<vyk::LevelComplete>(scene, level)) return At(*finish);
    return std::nullopt;
}

}  // namespace

std::optional<Objective> CurrentObjective(runtime::SceneIndex& scene, const Vector3& from) {
    // The first active mission settles the matter: if InLevel finds nothing there, the answer is
    // empty and stunt finishes are not tried.
    for (const vyk::MissionAI* mission : scene.Components<vyk::MissionAI>())
        if (!mission->destroyed() && mission->isActiveAndEnabled())
            return InLevel(scene, *mission, from);
    // A stunt course: its finish line.
    for (const vyk::StuntsFinishing* finish : scene.Components<vyk::StuntsFinishing>())
        if (!finish->destroyed() && finish->isActiveAndEnabled()) return At(*finish);
    return std::nullopt;
}

std::optional<host::MapIcon> ObjectiveIcon(runtime::SceneIndex& scene, const Vector3& from) {
    const auto objective = CurrentObjective(scene, from);
    if (!objective) return std::nullopt;
    // Only a visible map item of the same kind replaces the icon; a hidden one, or one of another
    // kind, does not.
    if (auto own = objective->object->GetComponent<host::MapItem>();
        own && own->shown() && own->kind == objective->kind)
        return std::nullopt;
    host::MapIcon icon;
    icon.kind = objective->kind;
    icon.color = kObjectiveColour;
    icon.size = 1.3f;
    icon.position = objective->position;
    return icon;
}

}  // namespace app
