#include "runtime/scene_index.h"

#include <stdexcept>

#include "runtime/world.h"

namespace runtime {

bool SceneIndex::Refresh() {
    const uint64_t now = World::structureVersion();
    if (version_ == now) return false;
    version_ = now;
    ++walks_;
    for (auto& [key, list] : lists_) list->Clear();
    // One bit per list says that an ancestor was taken by it.
    if (lists_.size() > 64) throw std::logic_error("SceneIndex: more than 64 lists");
    if (World* w = World::CurrentOrNull())
        for (host::GameObject* root : w->Roots()) Walk(*root, 0);
    return true;
}

void SceneIndex::Walk(host::GameObject& g, uint64_t outer) {
    for (size_t i = 0; i < lists_.size(); ++i)
        if (lists_[i].second->Visit(g, (outer >> i) & 1)) outer |= uint64_t(1) << i;
    for (const auto& child : g.children()) Walk(*child, outer);
}

}  // namespace runtime
