/*
 * Publishes itself through the static _instance at start; each SpawnPolice call then copies one
 * random Police template to the position and rotation of one random spawn point.
 */
#include "world/PoliceSpawn.h"

#include "host/registry.h"
#include "host/services.h"

namespace vyk {

void PoliceSpawn::OnStart() {
    _instance = host::Ref<PoliceSpawn>(this);
}

void PoliceSpawn::SpawnPolice() {
    // The unit is drawn first, then the point.
    const int a = host::Random::Range(static_cast<int>(Police.size()));
    const int b = host::Random::Range(static_cast<int>(spawnpoints.size()));
    // The emptiness tests must stay left of the indexing: || stops at the first true one, so an
    // empty list is never indexed here.
    if (Police.empty() || spawnpoints.empty() || !Police[a] || !spawnpoints[b]) return;
    const auto& point = spawnpoints[b]->transform();
    host::GameObject::Instantiate(Police[a], point.position(), point.rotation());
}

}  // namespace vyk

VYK_REGISTER_AS(PoliceSpawn, vyk::PoliceSpawn, "PoliceSpawn") {
    VYK_FIELDS(type, Police, spawnpoints, spawnrate);
    VYK_HANDLERS(type, SpawnPolice);
    VYK_INSTANCE(type, _instance);
}
