#pragma once
// The mode panel: holds the chosen mode, the mode index that every later scene reads through
// GunSelection::instance (1 story, 2 gangster hunt, 3 free roam, 4 stunts, 0 before a choice).
#include <vector>

#include "host/object.h"
#include "host/statics.h"
#include "host/ui.h"

namespace vyk {

class GunSelection : public host::Component {
  public:
    int GunIndex = 0;
    host::Ref<host::GameObject> StuntLevels;
    host::Ref<host::GameObject> carselection;
    host::Ref<host::GameObject> carcanvas;
    std::vector<host::Ref<host::Button>> ModesButtons;
    // Outlives the menu scene: the level scene reads the mode through it.
    static inline host::Static<host::Ref<GunSelection>> instance;
    // The mode index through the static instance; 0 before a menu chose one.
    static int Mode() { return instance.get() ? instance.get()->GunIndex : 0; }

    void OnCreated() override;
    void OnStart() override;
    void SelectMode(int gunIndex);
    int getGunIndex() const { return GunIndex; }
    void Back();
    void OnPlay();

  private:
    void FollowEnabledState(size_t button);
};

}  // namespace vyk
