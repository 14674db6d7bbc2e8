#pragma once
// A car mission's drop-off: driving the mission car in parks it and puts the player on foot.
#include "host/object.h"
#include "host/sequence.h"

namespace vyk {

class Destination : public host::Component {
  public:
    host::Ref<host::GameObject> drivecam;
    host::Ref<host::GameObject> carrig;
    host::Ref<host::GameObject> car;
    host::Ref<host::GameObject> pnWait;

    void OnTriggerEnter(host::Collider& other) override;

  private:
    host::Sequence PlayerActive();
    void SetCarKinematic(bool kinematic);
};

}  // namespace vyk
