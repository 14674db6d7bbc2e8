#pragma once
// Spawns the hunt's enemies at random spawn points: one at the start, one more per ragdoll.
#include <vector>

#include "host/object.h"
#include "host/statics.h"
#include "host/template.h"

namespace vyk {

class EnemiesSpawner : public host::Component {
  public:
    std::vector<host::Template> Enemies;
    std::vector<host::Ref<host::GameObject>> Spawnpoints;
    static inline host::Static<host::Ref<EnemiesSpawner>> instance;

    void OnStart() override;
    void Spawn();
};

}  // namespace vyk
