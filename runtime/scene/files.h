#pragma once
// The game's scenes and object templates as data files.
//
// A folder holds one file per scene of the build list ("<dir>/<SceneName>.json") and the object
// templates under "<dir>/templates/<Name>.json". Loading goes through the type registry, so no
// component needs code of its own to be loaded. The format is described in docs/scene-files.md.
//
// Each file is read and checked once per library and kept in a checked form; every load of the
// scene or instantiation of the template builds a fresh copy from it.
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

    struct CheckReport {
        int scenes = 0;
        int templates = 0;
        // "FILE:LINE: message", in file order.
        std::vector<std::string> errors;
    };
    // Checks every scene ("<dir>/*.json") and template ("<dir>/templates/*.json"). Each is built
    // with lifecycle calls held back and destroyed again, so no created handler of the game runs.
    // Without a running World it builds them in a scratch one (which resets the game's statics
    // when it ends, as every World does); with one it builds them in that World and destroys
    // them before returning.
    CheckReport Check();

    // The compiled form of a scene ("MainMenu") or template ("templates/Padlock") as text, one
    // line per object, component and field, with the placed templates written out and the
    // references resolved; deterministic, for comparing what two versions of a file build.
    // Throws SceneError when the file has errors.
    std::string Describe(const std::string& name);

    // A file given as text, in place of (or in addition to) the folder's: "MainMenu.json",
    // "templates/Enemy.json". For tests and tools; call it before the file is first loaded.
    void SetText(const std::string& relativePath, std::string text);

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// The game's own scene folder.
std::string DefaultSceneDir();

}  // namespace runtime
