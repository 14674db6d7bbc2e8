#pragma once
// The loading screen of the way to the main menu.
#include "flow/BackgroundLoad.h"

namespace vyk {

class SplashLoading : public BackgroundLoad {
  public:
    SplashLoading() : BackgroundLoad("MainMenu") {}
    void LoadTutorial();
};

}  // namespace vyk
