#pragma once
// The start scene's gate: the main menu for players who finished the tutorial, else the tutorial.
#include "host/object.h"

namespace vyk {

class LoadTutorial : public host::Component {
  public:
    void OnStart() override;
    void First();
};

}  // namespace vyk
