#pragma once
// A loading screen: loads a scene in the background with activation held back, filling a
// progress bar, and lets the scene activate once the bar is full.
#include <string>

#include "host/object.h"
#include "host/scene.h"
#include "host/ui.h"

namespace vyk {

class BackgroundLoad : public host::Component {
  public:
    std::string sceneToLoad;
    host::Ref<host::Image> fillImag;
    host::Ref<host::SceneLoad> async;

    void OnStart() override;
    // One step of the progress loop.
    void _Loading();

  protected:
    explicit BackgroundLoad(std::string defaultScene) : sceneToLoad(std::move(defaultScene)) {}
    // Runs just before the loaded scene may activate.
    virtual void BeforeActivation() {}
};

}  // namespace vyk
