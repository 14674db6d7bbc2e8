// Scene switching and the build list, as game code asks for them: served by the running World.
#include "host/scene.h"

#include "runtime/world.h"

namespace host {

using runtime::World;

namespace Scenes {
// Named requests are turned into build-list indices by IndexOf and then take the same road into
// the World as the indexed ones. An unknown name is logged and requests nothing, and the async
// form then returns null, so callers have to test the result. Every function asks for
// World::Current() anew; nothing is kept here between calls.
void Load(std::string_view name) {
    World& w = World::Current();
    int i = IndexOf(name);
    if (i < 0) {
        w.WriteLog("error: no scene named '" + std::string(name) + "' in the build list");
        return;
    }
    w.RequestLoad(i);
}
void Load(int buildIndex) {
    World::Current().RequestLoad(buildIndex);
}
Ref<SceneLoad> LoadAsync(std::string_view name) {
    World& w = World::Current();
    int i = IndexOf(name);
    if (i < 0) {
        w.WriteLog("error: no scene named '" + std::string(name) + "' in the build list");
        return nullptr;
    }
    return w.RequestLoadAsync(i);
}
Ref<SceneLoad> LoadAsync(int buildIndex) {
    return World::Current().RequestLoadAsync(buildIndex);
}
std::string ActiveName() {
    return World::Current().activeSceneName();
}
int ActiveIndex() {
    return World::Current().activeSceneIndex();
}
int Count() {
    return int(World::Current().BuildList().size());
}
// With three scenes, 0 to 2 give names; -1 and 3 give an empty string.
std::string NameOf(int i) {
    const auto& list = World::Current().BuildList();
    return i >= 0 && i < int(list.size()) ? list[i] : std::string();
}
int IndexOf(std::string_view name) {
    const auto& list = World::Current().BuildList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) return int(i);
    return -1;
}
}  // namespace Scenes

}  // namespace host
