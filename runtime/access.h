#pragma once
// The runtime's access to private state: of host objects (host::detail::Access), and of the
// World (runtime::detail::WorldAccess) for the object model, the host functions and the
// sandboxes. Nothing outside runtime/ includes this.
#include "host/object.h"
#include "host/scene.h"
#include "runtime/world.h"

namespace host::detail {

struct Access {
    static GameObject* NewObject(std::string name) { return new GameObject(std::move(name)); }
    static bool& activeInHierarchy(GameObject& g) { return g.activeInHierarchy_; }
    static int& sceneIndex(GameObject& g) { return g.sceneIndex_; }
    static GameObject*& parent(GameObject& g) { return g.parent_; }
    static bool& watched(Transform& t) { return t.watched_; }
    static bool& listed(Transform& t) { return t.listed_; }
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

namespace runtime::detail {

struct WorldAccess {
    static Lifecycle& lifecycle(World& w) { return w.lifecycle_; }
    static Schedule& schedule(World& w) { return w.schedule_; }

    // Root objects by scene.
    static void Adopt(World& w, host::GameObject* root) { w.Adopt(root, w.creationScene_); }
    static void KeepAcrossLoads(World& w, host::GameObject* go) { w.KeepAcrossLoads(go); }
    static void Unroot(World& w, host::GameObject* go) { w.Unroot(go); }
    static void Reroot(World& w, host::GameObject* go) { w.Reroot(go); }

    // Game time at the frame's step, also inside a fixed step (waits and delays count from it).
    static double frameGameTime(const World& w) { return w.gameTime_; }
    static void setTimeScale(World& w, float s) { w.timeScale_ = s < 0 ? 0 : s; }
    static uint32_t NextRandom(World& w) { return w.rng_(); }
    static void RecordUrl(World& w, std::string_view url) { w.urls_.emplace_back(url); }
    // The watched objects whose transforms changed since the physics last read the list.
    static std::vector<host::Ref<host::GameObject>>& moved(World& w) { return w.moved_; }
};

}  // namespace runtime::detail
