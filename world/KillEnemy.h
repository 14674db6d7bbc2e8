#pragma once
// A volume that caps the health of an enemy (layer 9) touching it.
#include "host/object.h"

namespace vyk {

class KillEnemy : public host::Component {
  public:
    int enemyhealth = 0;  // no operation sets it: 0 unless the scene gives a value

    void OnCollisionEnter(const host::Collision& collision) override;
};

}  // namespace vyk
