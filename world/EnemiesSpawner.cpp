/*
 * Places one random enemy at a random point on start, and another whenever Spawn is called, as
 * KillRules does for each ragdoll activation in mode 2.
 */
#include "world/EnemiesSpawner.h"

#include "host/registry.h"
#include "host/services.h"

namespace vyk {

void EnemiesSpawner::OnStart() {
    instance = host::Ref<EnemiesSpawner>(this);
    Spawn();
}

void EnemiesSpawner::Spawn() {
    // The point is drawn first, then the enemy.
    const int a = host::Random::Range(static_cast<int>(Spawnpoints.size()));
    const int b = host::Random::Range(static_cast<int>(Enemies.size()));
    // The empty tests come first, so the drawn indexes are not used on an empty list.
    if (Spawnpoints.empty() || Enemies.empty() || !Spawnpoints[a] || !Enemies[b]) return;
    const auto& point = Spawnpoints[a]->transform();
    host::GameObject::Instantiate(Enemies[b], point.position(), point.rotation());
}

}  // namespace vyk

VYK_REGISTER_AS(EnemiesSpawner, vyk::EnemiesSpawner, "EnemiesSpawner") {
    VYK_FIELDS(type, Enemies, Spawnpoints);
    VYK_HANDLERS(type, Spawn);
    VYK_INSTANCE(type, instance);
}
