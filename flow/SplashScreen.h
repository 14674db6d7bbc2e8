#pragma once
// A splash that leads to the main menu after a second.
#include "host/object.h"
#include "host/sequence.h"

namespace vyk {

class SplashScreen : public host::Component {
  public:
    void OnStart() override;

  private:
    host::Sequence ToMenu();
};

}  // namespace vyk
