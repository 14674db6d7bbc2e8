#include "play/Volumes.h"

#include <algorithm>
#include <set>

#include "host/physics.h"
#include "host/vehicles.h"
#include "play/GameManager.h"

namespace vyk {

namespace {

// The tags that can enter a volume: those of the scene's colliders, and "Player" for a vehicle
// that a seat tags while it is driven.
std::set<std::string> EnteringTags() {
    std::set<std::string> tags;
    for (const auto& c : host::GameObject::FindObjectsOfType<host::Collider>(true)) {
        if (c->isTrigger()) continue;
        const auto& object = c->gameObject();
        tags.insert(object.tag());
        if (object.GetComponent<host::CarController>() ||
            object.GetComponent<host::TankController>())
            tags.insert("Player");
    }
    return tags;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> VolumeNeeds(const host::Component& volume,
                                                             const std::vector<std::string>& tags,
                                                             std::string field) {
    std::vector<std::pair<std::string, std::string>> out;
    const auto colliders = volume.gameObject().GetComponents<host::Collider>();
    if (std::none_of(colliders.begin(), colliders.end(),
                     [](const auto& c) { return c->isTrigger(); }))
        out.push_back({field, "no trigger collider on its object: nothing can enter the volume"});
    // Judged in a level scene only: a template's volume is entered by what its scene holds.
    if (tags.empty() || host::GameObject::FindObjectsOfType<GameManager>(true).empty()) return out;
    const auto entering = EnteringTags();
    if (std::none_of(tags.begin(), tags.end(),
                     [&](const std::string& t) { return entering.count(t) > 0; })) {
        std::string names;
        for (const auto& t : tags) names += (names.empty() ? "\"" : ", \"") + t + "\"";
        out.push_back({field, "no collider of the scene is tagged " + names +
                                  ": nothing that can enter the volume sets it off"});
    }
    return out;
}

}  // namespace vyk
