#pragma once
// The gun shop's volume in the city: walking in opens the shop with its camera; leaving the shop
// puts the player back on foot and re-arms the volume 15 s later.
#include "host/object.h"
#include "host/sequence.h"

namespace vyk {

class GunsTrigger : public host::Component {
  public:
    host::Ref<host::GameObject> Camera;
    host::Ref<host::GameObject> gunpanel;

    void OnTriggerEnter(host::Collider& other) override;
    void OnNext();

  private:
    host::Sequence On();
    void SetArmed(bool armed);
};

}  // namespace vyk
