/*
 * Fills the component lists by walking the scene tree, and skips the walk while the structure
 * version is unchanged. Each list owns one bit. A component's type is tested against the lists
 * once, and the resulting mask then tells the walk which lists take it. Adding a list resets those
 * masks.
 */
#include "runtime/scene_index.h"

#include <bit>
#include <stdexcept>

#include "runtime/world.h"

namespace runtime {

namespace {
// One bit per list.
constexpr size_t kMaxLists = 64;
}  // namespace

bool SceneIndex::Refresh() {
    const uint64_t now = World::structureVersion();
    if (version_ == now) return false;
    version_ = now;
    ++walks_;
    for (auto& [key, list] : lists_) list->Clear();
    if (World* w = World::CurrentOrNull())
        for (host::GameObject* root : w->Roots()) Walk(*root, 0, 0);
    return true;
}

void SceneIndex::Added() {
    if (lists_.size() > kMaxLists) throw std::logic_error("SceneIndex: more than 64 lists");
    // The types met so far do not know the new list's bit.
    masks_.clear();
    if (version_ != World::structureVersion()) return;  // the next walk fills every list
    ++walks_;
    if (World* w = World::CurrentOrNull())
        for (host::GameObject* root : w->Roots()) Walk(*root, 0, lists_.size() - 1);
}

uint64_t SceneIndex::MaskOf(const host::Component& c) {
    const std::type_info* type = &typeid(c);
    if (auto it = masks_.find(type); it != masks_.end()) return it->second;
    uint64_t mask = 0;
    for (size_t i = 0; i < lists_.size(); ++i)
        if (lists_[i].second->Matches(&c)) mask |= uint64_t(1) << i;
    masks_.emplace(type, mask);
    return mask;
}

void SceneIndex::Walk(host::GameObject& g, uint64_t outer, size_t first) {
    // Keeps the bits of the lists from `first` on, so a walk for a new list adds nothing twice to
    // the filled ones: first = 3 gives ~7, which drops bits 0 to 2.
    const uint64_t from = ~((uint64_t(1) << first) - 1);
    uint64_t taken = 0;
    for (const auto& c : g.components()) {
        uint64_t mask = MaskOf(*c) & from;
        while (mask) {
            const int i = std::countr_zero(mask);
            mask &= mask - 1;
            const uint64_t bit = uint64_t(1) << i;
            List& list = *lists_[size_t(i)].second;
            if (list.outermost) {
                // `taken` covers a second matching component on the same object, so the object is
                // listed once; it joins `outer` for the children.
                if ((outer | taken) & bit) continue;
                taken |= bit;
            }
            list.Take(c.get());
        }
    }
    outer |= taken;
    for (const auto& child : g.children()) Walk(*child, outer, first);
}

}  // namespace runtime
