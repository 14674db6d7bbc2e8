#pragma once
// One level's intro camera: off 4 s after the level starts.
#include "host/object.h"
#include "host/sequence.h"

namespace vyk {

class Levefour : public host::Component {
  public:
    host::Ref<host::GameObject> Maincamera;

    void OnStart() override;

  private:
    host::Sequence CameraToggle();
};

}  // namespace vyk
