#pragma once
// Calls the police in free roam: one unit at a random spawn point per call.
#include <vector>

#include "host/object.h"
#include "host/statics.h"
#include "host/template.h"

namespace vyk {

class PoliceSpawn : public host::Component {
  public:
    std::vector<host::Template> Police;
    std::vector<host::Ref<host::GameObject>> spawnpoints;
    int spawnrate = 0;
    static inline host::Static<host::Ref<PoliceSpawn>> _instance;

    void OnStart() override;
    void SpawnPolice();
};

}  // namespace vyk
