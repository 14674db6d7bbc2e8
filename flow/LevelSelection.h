#pragma once
// The story level list.
#include "flow/LevelList.h"

namespace vyk {

class LevelSelection : public LevelList {
  protected:
    void StoreLevel(int levelNo) override;
};

}  // namespace vyk
