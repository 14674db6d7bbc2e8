#pragma once
// Scenes: the build list, loading by name or index, background loads.
#include <string>
#include <string_view>

#include "host/ref.h"

namespace host {

namespace detail {
struct Access;
}

// A background load. Its progress runs from 0 to 1; while activation is held back it stops at
// 0.9, and the scene switches at the end of the frame in which activation is allowed.
class SceneLoad final : public Counted {
  public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation() const { return allow_; }
    void setAllowSceneActivation(bool allow) { allow_ = allow; }
    const std::string& sceneName() const { return scene_; }

  private:
    friend struct detail::Access;
    std::string scene_;
    int index_ = -1;
    float progress_ = 0;
    bool allow_ = true;
    bool done_ = false;
};

namespace Scenes {
// The scene is loaded at the end of the frame: the previous scene goes then, survivors stay.
// An unknown name or index writes an error to the debug log and loads nothing.
void Load(std::string_view name);
void Load(int buildIndex);
// Loads in the background; the returned handle tells its progress.
Ref<SceneLoad> LoadAsync(std::string_view name);
Ref<SceneLoad> LoadAsync(int buildIndex);
// The active scene.
std::string ActiveName();
int ActiveIndex();
// The build list.
int Count();
std::string NameOf(int buildIndex);
int IndexOf(std::string_view name);
}  // namespace Scenes

}  // namespace host
