// Scene files: first cut, loads nothing yet (the full loader follows).
#include "runtime/scene_files.h"

#include <cstdlib>

namespace runtime {

// Remembers the scene folder and answers each loading call with an empty result: the source
// returns false for whatever scene is asked, and no file is opened.
struct SceneLibrary::Impl {
    std::string dir;
};

SceneLibrary::SceneLibrary(std::string dir) : impl_(std::make_shared<Impl>()) {
    impl_->dir = std::move(dir);
}
SceneLibrary::~SceneLibrary() = default;

const std::string& SceneLibrary::dir() const { return impl_->dir; }

SceneSource SceneLibrary::Source() {
    return [](int, const std::string&) { return false; };
}

host::Template SceneLibrary::FindTemplate(std::string_view) { return {}; }

std::vector<std::string> SceneLibrary::CheckAll() { return {}; }

std::string DefaultSceneDir() {
    // An empty VYK_SCENES counts as unset, so the source tree's folder is used then too.
    if (const char* env = std::getenv("VYK_SCENES"); env && *env) return env;
    return std::string(VYK_SOURCE_DIR) + "/scenes";
}

}  // namespace runtime
