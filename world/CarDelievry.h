#pragma once
// A car delivery mission: the level starts in the delivery car, and driving it into this volume
// wins the level.
#include "host/object.h"

namespace vyk {

class CarDelievry : public host::Component {
  public:
    host::Ref<host::GameObject> CharacterList;
    host::Ref<host::GameObject> tpscam;
    host::Ref<host::GameObject> carrig;

    void OnStart() override;
    void OnTriggerEnter(host::Collider& other) override;
};

}  // namespace vyk
