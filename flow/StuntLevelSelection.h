#pragma once
// The stunt level list.
#include "flow/LevelList.h"

namespace vyk {

class StuntLevelSelection : public LevelList {
  protected:
    void StoreLevel(int levelNo) override;
};

}  // namespace vyk
