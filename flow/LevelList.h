#pragma once
// A level list: level buttons locked beyond the unlock level, the chosen level's objective, and
// the way to the loading screen. The story list and the stunt list differ only in where they
// store the choice.
#include <string>
#include <vector>

#include "host/object.h"
#include "host/registry.h"
#include "host/sequence.h"
#include "host/ui.h"

namespace vyk {

class LevelList : public host::Component {
  public:
    host::Ref<host::GameObject> objectivepanel;
    std::vector<host::Ref<host::Button>> Levels;
    std::vector<std::string> LevelsObjective;
    host::Ref<host::Text> Missions;

    void OnStart() override;
    void PressLevel(int levelNo);
    void Level();

  protected:
    virtual void StoreLevel(int levelNo) = 0;

  private:
    host::Sequence ToLoading();
};

// The fields and handlers that both lists give the scenes.
template <class T>
void DescribeLevelList(host::TypeBuilder<T>& type) {
    VYK_FIELDS(type, objectivepanel, Levels, LevelsObjective, Missions);
    VYK_HANDLERS(type, PressLevel, Level);
}

}  // namespace vyk
