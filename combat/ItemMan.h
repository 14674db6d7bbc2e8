#pragma once
// Finds the shooter kit's item manager shortly after it is enabled: the player's, then the one
// the equipped-item checker watches.
#include "host/object.h"
#include "host/shooter.h"

namespace vyk {

class ItemMan : public host::Component {
  public:
    host::Ref<host::ItemManager> itemManager;
    host::Ref<host::GameObject> player;

    void OnEnabled() override;
    void Check();
};

}  // namespace vyk
