#pragma once
// Switches on the weapon set of the chosen mode: entry 0 for story missions (where the car
// camera rig goes off), entry 1 for the gangster hunt, entry 2 for free roam; stunts leave them.
#include <vector>

#include "host/object.h"

namespace vyk {

class ChooseGun : public host::Component {
  public:
    std::vector<host::Ref<host::GameObject>> Modes;

    void OnStart() override;
};

}  // namespace vyk
