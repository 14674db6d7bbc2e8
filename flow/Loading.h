#pragma once
// The loading screen of every way into a level, with the large banner shown while it fills.
#include "flow/BackgroundLoad.h"

namespace vyk {

class Loading : public BackgroundLoad {
  public:
    Loading() : BackgroundLoad("GamePlay") {}
    void OnEnabled() override;

  protected:
    void BeforeActivation() override;
};

}  // namespace vyk
