#pragma once
// A component's life, in one place.
//
// States: added (on an object, no handler called yet), created (OnCreated ran, once, the first
// time its object was active), enabled (OnEnabled ran and OnDisabled has not since), started
// (OnStart ran, once, before its first frame), destroyed (OnDestroyed and OnReleased ran; it
// stays readable). Each transition below checks its own preconditions, so callers only say
// when something happened to an object or a component.
//
// The two orders the lifecycle calls components in are chosen here:
// - activation (OnCreated, OnEnabled, OnDisabled of a subtree that switches on or off): by
//   priority, and within a priority in the order of the tree, parents first;
// - start, quit and destroy: by priority, and within a priority by creation order.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "host/object.h"

namespace runtime {

class World;

// Visits root and its descendants, parents before children and children in order. The visitor
// returns whether to go into the object's children; it must not change the tree. Nothing is
// allocated (objects switch on and off every frame).
template <class Object, class F>
void ForEachInTree(Object& root, F&& visit) {
    if (!visit(root)) return;
    const auto& children = root.children();
    for (size_t i = 0; i < children.size(); ++i) ForEachInTree(*children[i].get(), visit);
}

class Lifecycle {
  public:
    explicit Lifecycle(World& world) : w_(world) {}
    Lifecycle(const Lifecycle&) = delete;
    Lifecycle& operator=(const Lifecycle&) = delete;

    // While a hold lasts (a scene or a template being built), new objects get no lifecycle
    // calls; when the last hold ends, those still active are activated as one subtree each.
    class Hold {
      public:
        Hold();  // on the running World
        explicit Hold(Lifecycle& l) : l_(l) { ++l_.holds_; }
        ~Hold() { l_.Release(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

      private:
        Lifecycle& l_;
    };
    bool holding() const { return holds_ > 0; }

    // ---- what happened to the object model
    // A new root object.
    void Adopted(host::GameObject* root);
    // A component was attached.
    void Added(host::Component* c);
    // A component's enabled flag changed.
    void EnabledChanged(host::Component* c);
    // An object became active in the hierarchy, or stopped being active.
    void Activated(host::GameObject* root) { Activated(root, nullptr); }
    void Deactivated(host::GameObject* root);

    // ---- the transitions that callers ask for
    void Destroy(host::GameObject* go);
    void Destroy(host::Component* c);
    // Every created component of these trees gets OnApplicationQuit.
    void Quit(const std::vector<host::GameObject*>& roots);

    // ---- the frame's steps
    // OnStart for the components enabled since the last frame.
    void RunStarts();
    // One of the per-frame handlers, for every started and enabled component that has it.
    void Run(host::Phase phase);

    // The creation order of the next component.
    uint64_t NextOrder() { return ++order_; }
    // At the end of a run: nothing gets a lifecycle call any more (Close), then what waited
    // for one is let go (Clear).
    void Close();
    void Clear();

  private:
    // A per-frame list of started, enabled components by priority then creation order. Entries
    // removed while the list runs leave holes, closed when it is done.
    struct PhaseList {
        struct Entry {
            int priority;
            uint64_t order;
            host::Component* c;  // null: removed while the list was running
        };
        std::vector<Entry> items;
        std::vector<Entry> adds;
        size_t holes = 0;
        bool iterating = false;
        void Insert(host::Component* c);
        void Remove(host::Component* c);
        void Compact();
    };

    // The transitions. Each returns at once when its preconditions do not hold.
    // OnCreated, once, while the object is active. True when the component may go on.
    bool Create(host::Component* c);
    // OnEnabled, then the start queue or (started already) the per-frame lists.
    void Enable(host::Component* c);
    // Out of the per-frame lists, then OnDisabled.
    void Disable(host::Component* c);
    // OnStart, once, then into the per-frame lists.
    void Start(host::Component* c);
    // What a destroyed component lets go of, then OnReleased.
    void Release(host::Component* c);

    void Release();  // the end of a hold
    // Notes the objects walked in `walked` when given.
    void Activated(host::GameObject* root, std::unordered_set<const host::GameObject*>* walked);
    void EnterLists(host::Component* c);
    void LeaveLists(host::Component* c);
    template <class F>
    void RunList(PhaseList& list, const char* what, F call);

    World& w_;
    PhaseList fixed_, update_, late_;
    // Counted: a queued component that is destroyed before its first frame stays readable until
    // the start step skips it.
    std::vector<host::Ref<host::Component>> startQueue_;
    int holds_ = 0;
    std::vector<host::Ref<host::GameObject>> heldRoots_;
    uint64_t order_ = 0;
};

// Activation: by priority, stable (the tree's order within a priority).
void SortForActivation(std::vector<host::Component*>& components);
// Start, quit and destroy: by priority, then creation order.
void SortByCreation(std::vector<host::Component*>& components);

}  // namespace runtime
