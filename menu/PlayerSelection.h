#pragma once
// A two-panel switch: the player list gives way to the loading panel.
#include "host/object.h"

namespace vyk {

class PlayerSelection : public host::Component {
  public:
    host::Ref<host::GameObject> dailPlayerSelection;
    host::Ref<host::GameObject> loading;

    void PressPlayer(int levelNo);
};

}  // namespace vyk
