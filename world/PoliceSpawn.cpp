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
    if (Police.empty() || spawnpoints.empty() || !Police[a] || !spawnpoints[b]) return;
    const auto& point = spawnpoints[b]->transform();
    host::GameObject::Instantiate(Police[a], point.position(), point.rotation());
}

}  // namespace vyk

VYK_REGISTER_AS(PoliceSpawn, vyk::PoliceSpawn, "PoliceSpawn") {
    using T = vyk::PoliceSpawn;
    type.field("Police", &T::Police)
        .field("spawnpoints", &T::spawnpoints)
        .field("spawnrate", &T::spawnrate)
        .handler("SpawnPolice", &T::SpawnPolice)
        .instance("_instance", T::_instance);
}
