#pragma once
// The game's scenes and object templates as data files.
//
// A folder holds one file per scene of the build list ("<dir>/<SceneName>.json") and the object
// templates under "<dir>/templates/<Name>.json". Loading goes through the type registry, so no
// component needs code of its own to be loaded.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/template.h"
#include "runtime/world.h"

namespace runtime {

// A scene file that cannot be loaded. The message names the file, the object path, the
// component and the field, and the line where it can.
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SceneLibrary {
public:
    explicit SceneLibrary(std::string dir);
    ~SceneLibrary();

    const std::string& dir() const;
    // For World::SetSceneSource: builds the scene's objects; throws SceneError for a bad file.
    SceneSource Source();
    // A template by name ("Enemy" for templates/Enemy.json); an empty Template when absent.
    host::Template FindTemplate(std::string_view name);
    // Loads every scene and template in a scratch World and returns every error found.
    std::vector<std::string> CheckAll();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// The game's own scene folder.
std::string DefaultSceneDir();

}  // namespace runtime
