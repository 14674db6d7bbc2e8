#pragma once
// The passenger job's carrier: driving it into the pick-up point boards the passenger, into the
// drop-off point delivers them. Each stop holds the carrier under a fade.
#include "host/object.h"
#include "host/sequence.h"

namespace vyk {

class UberPickDrop : public host::Component {
  public:
    host::Ref<host::GameObject> UberCustomer;  // the waiting passenger, gone once boarded

    void OnTriggerEnter(host::Collider& other) override;

  private:
    host::Sequence UberFade();
    void Hold(bool held);
};

}  // namespace vyk
