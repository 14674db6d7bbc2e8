#pragma once
// The runtime's access to the private state of host objects.
#include "host/object.h"
#include "host/scene.h"

namespace host::detail {

struct Access {
    static GameObject* NewObject(std::string name) { return new GameObject(std::move(name)); }
    static bool& activeInHierarchy(GameObject& g) { return g.activeInHierarchy_; }
    static int& sceneIndex(GameObject& g) { return g.sceneIndex_; }
    static GameObject*& parent(GameObject& g) { return g.parent_; }
    static std::vector<Ref<GameObject>>& children(GameObject& g) { return g.children_; }
    static std::vector<Ref<Component>>& components(GameObject& g) { return g.components_; }
    static void MarkDestroyed(Counted& c, bool d) { c.destroyed_ = d; }

    static GameObject*& object(Component& c) { return c.gameObject_; }
    static Ref<GameObject>& keepObject(Component& c) { return c.keepObject_; }
    static const TypeInfo*& type(Component& c) { return c.type_; }
    static uint64_t& order(Component& c) { return c.order_; }
    static int& priority(Component& c) { return c.priority_; }
    static uint8_t& phases(Component& c) { return c.phases_; }
    static uint8_t& inPhases(Component& c) { return c.inPhases_; }
    static bool& created(Component& c) { return c.created_; }
    static bool& started(Component& c) { return c.started_; }
    static bool& startQueued(Component& c) { return c.startQueued_; }
    static bool& enabledCalled(Component& c) { return c.enabledCalled_; }
    static bool enabled(const Component& c) { return c.enabled_; }

    static SceneLoad* NewLoad(std::string scene, int index) {
        auto* l = new SceneLoad();
        l->scene_ = std::move(scene);
        l->index_ = index;
        return l;
    }
    static float& progress(SceneLoad& l) { return l.progress_; }
    static bool& done(SceneLoad& l) { return l.done_; }
    static int index(const SceneLoad& l) { return l.index_; }
};

}  // namespace host::detail
