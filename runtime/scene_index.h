#pragma once
// Lists of the running World's components by type, kept from one frame to the next.
//
// A window draws the same kinds of things every frame (shapes, particle systems, canvases...);
// walking the whole scene tree with a type test per component to find them each time costs more
// than drawing some of them. The index walks once, and again only when the scenes' structure has
// changed since (World::structureVersion(): objects made or destroyed, components added or
// removed, objects moved in the tree). Activation and enabling are not part of it: the lists hold
// active and inactive components alike, and their users test isActiveAndEnabled() as they go.
//
// The pointers are plain: they stay valid while the structure stays the same, and nothing is
// freed before the structure moves (an object or a component leaves its scene first). Read them
// right after the call that returned them, before game code runs again.
#include <cstdint>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "host/object.h"

namespace runtime {

class SceneIndex {
  public:
    // Every component of type T (or derived from it) in the scenes, active or not, in the order
    // of the tree: the roots as World::Roots() gives them, each object before its children, an
    // object's components in their order.
    template <class T>
    const std::vector<T*>& Components() {
        auto& list = Typed<ComponentList<T>>(typeid(T));
        Refresh();
        return list.items;
    }

    // The first of them on an active object, as GameObject::FindObjectOfType finds it; null
    // without one.
    template <class T>
    T* First() {
        for (T* c : Components<T>())
            if (c->gameObject().activeInHierarchy() && !c->destroyed()) return c;
        return nullptr;
    }

    // The outermost objects that hold a component of one of the types Ts: objects of which no
    // ancestor holds one, in the order of the tree. Everything of those types lies in their
    // subtrees.
    template <class... Ts>
    const std::vector<host::GameObject*>& Outermost() {
        auto& list = Typed<OutermostList<Ts...>>(typeid(OutermostList<Ts...>));
        Refresh();
        return list.objects;
    }

    // Walks the scenes again if their structure changed since the last walk (or a list was added).
    // True when it walked.
    bool Refresh();
    // How many walks it made (for tests and measurements).
    uint64_t walks() const { return walks_; }

  private:
    struct List {
        virtual ~List() = default;
        virtual void Clear() = 0;
        // Whether the list takes a component of that kind (a type test, made once per type).
        virtual bool Matches(const host::Component* c) const = 0;
        // Takes a component that matches (an outermost list takes its object).
        virtual void Take(host::Component* c) = 0;
        bool outermost = false;
    };
    template <class T>
    struct ComponentList final : List {
        std::vector<T*> items;
        void Clear() override { items.clear(); }
        bool Matches(const host::Component* c) const override {
            return dynamic_cast<const T*>(c) != nullptr;
        }
        void Take(host::Component* c) override { items.push_back(static_cast<T*>(c)); }
    };
    template <class... Ts>
    struct OutermostList final : List {
        OutermostList() { outermost = true; }
        std::vector<host::GameObject*> objects;
        void Clear() override { objects.clear(); }
        bool Matches(const host::Component* c) const override {
            return (dynamic_cast<const Ts*>(c) || ...);
        }
        void Take(host::Component* c) override { objects.push_back(&c->gameObject()); }
    };

    template <class L>
    L& Typed(const std::type_info& key) {
        for (auto& [k, list] : lists_)
            if (k == key) return static_cast<L&>(*list);
        lists_.emplace_back(std::type_index(key), std::make_unique<L>());
        Added();
        return static_cast<L&>(*lists_.back().second);
    }
    // A new list: filled at once by a walk for it alone when the others are up to date.
    void Added();
    // Which lists a component's type goes to, one bit a list.
    uint64_t MaskOf(const host::Component& c);
    // Visits an object and its subtree for the lists from `first` on; `outer` has the bits of
    // the outermost lists that took an ancestor.
    void Walk(host::GameObject& g, uint64_t outer, size_t first);

    std::vector<std::pair<std::type_index, std::unique_ptr<List>>> lists_;
    // The lists' bits by a component's dynamic type (its type_info; a type with two would only
    // be learnt twice), learnt as the walks meet the types.
    std::unordered_map<const std::type_info*, uint64_t> masks_;
    uint64_t version_ = 0;
    uint64_t walks_ = 0;
};

}  // namespace runtime
