/*
 * Takes components through their life: created, enabled, started, called in each phase, disabled,
 * destroyed and released. Changes to the object model arrive through Added, EnabledChanged,
 * Activated, Deactivated and Destroy, while RunStarts and Run do the frame's work. The state lives
 * in flags on the component, and a transition sets its flag before calling the handler, so a
 * handler that changes the model again meets a consistent state. A first enable merely queues the
 * component; it joins the phase lists after its OnStart. While a hold is open, activations gather
 * in heldRoots_ and run when the last hold ends.
 */
#include "runtime/lifecycle.h"

#include <algorithm>

#include "runtime/access.h"
#include "runtime/world.h"

namespace runtime {

using host::Component;
using host::GameObject;
using host::Ref;
using A = host::detail::Access;
using W = detail::WorldAccess;

namespace {
// Lower priority first, then the older: priority 0 with order 7 comes before priority 1 with order
// 2.
bool CreatedBefore(Component* a, Component* b) {
    if (A::priority(*a) != A::priority(*b)) return A::priority(*a) < A::priority(*b);
    return A::order(*a) < A::order(*b);
}
bool Active(const Component* c) {
    return c->gameObject().activeInHierarchy();
}
}  // namespace

// stable_sort takes a buffer even for one element; most objects have one component.
void SortForActivation(std::vector<Component*>& cs) {
    if (cs.size() > 1)
        std::stable_sort(cs.begin(), cs.end(), [](Component* a, Component* b) {
            // Priority alone is compared: the stable sort leaves equal ones in the order they were
            // gathered.
            return A::priority(*a) < A::priority(*b);
        });
}

void SortByCreation(std::vector<Component*>& cs) {
    if (cs.size() > 1) std::stable_sort(cs.begin(), cs.end(), CreatedBefore);
}

// ---- holds ---------------------------------------------------------------------------------

Lifecycle::Hold::Hold() : Hold(W::lifecycle(World::Current())) {}

void Lifecycle::Release() {
    if (--holds_ > 0) return;
    // Moved out before the walk, because handlers may open a hold of their own and add to
    // heldRoots_. The count is zero by now, so Activated runs the handlers instead of gathering
    // the root again.
    auto roots = std::move(heldRoots_);
    heldRoots_.clear();
    // An object is held once for itself and once for every component added, and its parent is
    // held as well: one walked already, with its tree, had every component it holds created
    // then, and what handlers added since was activated as it came. Walking it again would
    // only find it done, at a cost of the tree's size for every object in a deep one.
    std::unordered_set<const GameObject*> walked;
    for (auto& r : roots)
        if (!r->destroyed() && r->activeInHierarchy() && !walked.count(r.get()))
            Activated(r.get(), &walked);
}

void Lifecycle::Close() {
    // A hold that never ends: what the last handlers make gets no calls.
    ++holds_;
}

void Lifecycle::Clear() {
    heldRoots_.clear();
    startQueue_.clear();
}

// ---- the transitions -----------------------------------------------------------------------

bool Lifecycle::Create(Component* c) {
    // The result says whether the component may go on to Enable. It is tested again after
    // OnCreated, which may have destroyed the component or switched its object off.
    if (c->destroyed() || !Active(c)) return false;
    if (A::created(*c)) return true;
    A::created(*c) = true;
    w_.Guard(c, "OnCreated", [c] { c->OnCreated(); });
    return !c->destroyed() && Active(c);
}

void Lifecycle::Enable(Component* c) {
    if (c->destroyed() || !A::created(*c) || !Active(c) || !A::enabled(*c) || A::enabledCalled(*c))
        return;
    A::enabledCalled(*c) = true;
    w_.Guard(c, "OnEnabled", [c] { c->OnEnabled(); });
    // OnEnabled may have destroyed the component or switched it off again, and then it must not
    // enter a list.
    if (c->destroyed() || !A::enabledCalled(*c)) return;
    if (A::started(*c)) {
        EnterLists(c);
    } else if (!A::startQueued(*c)) {
        // The flag keeps a component that is switched off and on before RunStarts from being
        // queued twice.
        A::startQueued(*c) = true;
        startQueue_.emplace_back(c);
    }
}

void Lifecycle::Disable(Component* c) {
    // Pairs each OnDisabled with an earlier OnEnabled. There is no test for destroyed here: both
    // Destroy methods mark the component first and still rely on this call.
    if (!A::enabledCalled(*c)) return;
    A::enabledCalled(*c) = false;
    LeaveLists(c);
    w_.Guard(c, "OnDisabled", [c] { c->OnDisabled(); });
}

void Lifecycle::Start(Component* c) {
    // Cleared even when the start is dropped, so a component switched off while it waited is
    // queued again by its next Enable.
    A::startQueued(*c) = false;
    if (c->destroyed() || A::started(*c) || !A::enabledCalled(*c)) return;
    A::started(*c) = true;
    w_.Guard(c, "OnStart", [c] { c->OnStart(); });
    if (!c->destroyed() && A::enabledCalled(*c)) EnterLists(c);
}

// The last step of a component's life, also for one that was never created: OnReleased comes
// without the test that guards OnDestroyed.
void Lifecycle::Release(Component* c) {
    Schedule& s = W::schedule(w_);
    s.StopSequences(c);
    s.CancelInvoke(c, {});
    LeaveLists(c);
    A::enabledCalled(*c) = false;
    A::MarkDestroyed(*c, true);
    // The component stays readable, and so does its object.
    A::keepObject(*c) = Ref<GameObject>(&c->gameObject());
    w_.Guard(c, "OnReleased", [c] { c->OnReleased(); });
}

// ---- what happened to the object model ----------------------------------------------------

void Lifecycle::Adopted(GameObject* root) {
    if (holding()) heldRoots_.emplace_back(root);
}

void Lifecycle::Added(Component* c) {
    GameObject& go = c->gameObject();
    if (go.destroyed()) {
        A::MarkDestroyed(*c, true);
        return;
    }
    // Nothing is lost for an inactive object: Activated gathers its components when it is switched
    // on.
    if (!go.activeInHierarchy()) return;
    if (holding()) {
        heldRoots_.emplace_back(&go);
        return;
    }
    if (Create(c)) Enable(c);
}

void Lifecycle::EnabledChanged(Component* c) {
    if (A::enabled(*c))
        Enable(c);
    else if (!c->destroyed() && A::created(*c) && Active(c))
        Disable(c);
}

void Lifecycle::Activated(GameObject* root, std::unordered_set<const GameObject*>* walked) {
    if (holding()) {
        heldRoots_.emplace_back(root);
        return;
    }
    std::vector<Component*> comps;
    ForEachInTree(*root, [&](GameObject& g) {
        if (!g.activeInHierarchy() || g.destroyed()) return false;
        for (auto& c : A::components(g)) comps.push_back(c.get());
        if (walked) walked->insert(&g);
        return true;
    });
    // The references keep the gathered components alive while handlers run, since one handler may
    // destroy a component that comes later in the list.
    std::vector<Ref<Component>> keep(comps.begin(), comps.end());
    SortForActivation(comps);
    // Each component is created and enabled before the next is created, so an OnCreated may find
    // components of lower priority already enabled.
    for (Component* c : comps)
        if (Create(c)) Enable(c);
}

void Lifecycle::Deactivated(GameObject* root) {
    Schedule& s = W::schedule(w_);
    std::vector<Component*> comps;
    ForEachInTree(*root, [&](GameObject& g) {
        for (auto& c : A::components(g)) {
            // Sequences stop on all components of the tree, also on those that are not enabled and
            // get no OnDisabled.
            s.StopSequences(c.get());
            if (A::enabledCalled(*c)) comps.push_back(c.get());
        }
        return true;
    });
    std::vector<Ref<Component>> keep(comps.begin(), comps.end());
    SortForActivation(comps);
    // A handler before may have switched the object on again.
    for (Component* c : comps)
        if (!Active(c)) Disable(c);
}

// Works in passes over the whole tree: mark, disable, OnDestroyed, then release and unlink. So no
// OnDestroyed runs until the enabled components have all been disabled.
void Lifecycle::Destroy(GameObject* go) {
    if (!go || go->destroyed()) return;
    // Marked destroyed first: from here on nothing joins or leaves the tree (SetParent refuses
    // destroyed objects), so the objects walked now are the ones torn down at the end.
    std::vector<Ref<GameObject>> tree;
    std::vector<Component*> disable, all;
    ForEachInTree(*go, [&](GameObject& g) {
        tree.emplace_back(&g);
        A::MarkDestroyed(g, true);
        for (auto& c : A::components(g)) {
            if (A::enabledCalled(*c)) disable.push_back(c.get());
            if (A::created(*c)) all.push_back(c.get());
        }
        return true;
    });
    // Covers the disable list too, because a component is enabled only after it was created.
    std::vector<Ref<Component>> keepAll(all.begin(), all.end());
    // Marked before the first OnDisabled, so that no handler can enable one of them again.
    for (auto* c : disable) A::MarkDestroyed(*c, true);
    SortByCreation(disable);
    for (Component* c : disable) Disable(c);
    SortByCreation(all);
    for (Component* c : all) {
        A::MarkDestroyed(*c, true);
        w_.Guard(c, "OnDestroyed", [c] { c->OnDestroyed(); });
    }
    W::Unroot(w_, go);
    // Components keep their object; the objects no longer keep them, nor their children.
    for (auto& g : tree) {
        A::activeInHierarchy(*g) = false;
        // Components a handler added meanwhile are released as well.
        for (size_t i = 0; i < A::components(*g).size(); ++i) Release(A::components(*g)[i].get());
        A::components(*g).clear();
    }
    // The links are cut in a pass of their own, so OnReleased handlers of the whole tree still
    // find parents and children in place.
    for (auto& g : tree) {
        A::children(*g).clear();
        if (g.get() != go) A::parent(*g) = nullptr;
    }
    World::StructureChanged();
}

void Lifecycle::Destroy(Component* c) {
    if (!c || c->destroyed()) return;
    // The erase below may drop the last other reference while the component is still in use here.
    Ref<Component> keep(c);
    A::MarkDestroyed(*c, true);
    Disable(c);
    if (A::created(*c)) w_.Guard(c, "OnDestroyed", [c] { c->OnDestroyed(); });
    Release(c);
    auto& list = A::components(c->gameObject());
    list.erase(std::remove_if(list.begin(), list.end(),
                              [c](const Ref<Component>& r) { return r.get() == c; }),
               list.end());
    World::StructureChanged();
}

void Lifecycle::Quit(const std::vector<GameObject*>& roots) {
    std::vector<Component*> all;
    for (GameObject* root : roots)
        ForEachInTree(*root, [&](GameObject& g) {
            // Created components are told even when they are switched off or their object is
            // inactive.
            for (auto& c : A::components(g))
                if (A::created(*c)) all.push_back(c.get());
            return true;
        });
    SortByCreation(all);
    for (Component* c : all) w_.Guard(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
}

// ---- the frame's steps ----------------------------------------------------------------------

void Lifecycle::RunStarts() {
    // An OnStart may enable further components; they are queued anew and start in the next round
    // of the same call. The limit ends a chain in which each start brings another, and what is
    // left waits for the next call.
    for (int round = 0; round < 64 && !startQueue_.empty(); ++round) {
        std::vector<Ref<Component>> batch;
        batch.swap(startQueue_);
        std::stable_sort(batch.begin(), batch.end(),
                         [](const Ref<Component>& a, const Ref<Component>& b) {
                             return CreatedBefore(a.get(), b.get());
                         });
        for (const Ref<Component>& c : batch) Start(c.get());
    }
}

template <class F>
void Lifecycle::RunList(PhaseList& list, const char* what, F call) {
    World& w = w_;
    // While this is set, Insert puts newcomers aside and Remove empties slots in place, so the
    // indexes stay valid. A component that leaves during the run is no longer called, and one that
    // joins is first called in the next run.
    list.iterating = true;
    const size_t n = list.items.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = list.items[i].c) w.Guard(c, what, [c, call] { call(c); });
    list.iterating = false;
    list.Compact();
}

void Lifecycle::Run(host::Phase phase) {
    switch (phase) {
        case host::kPhaseFixed:
            return RunList(fixed_, "OnFixedStep", [](Component* c) { c->OnFixedStep(); });
        case host::kPhaseUpdate:
            return RunList(update_, "OnUpdate", [](Component* c) { c->OnUpdate(); });
        case host::kPhaseLate:
            return RunList(late_, "OnLateUpdate", [](Component* c) { c->OnLateUpdate(); });
    }
}

// ---- per-frame lists ------------------------------------------------------------------------

void Lifecycle::EnterLists(Component* c) {
    // The phases it wants and is not yet in: wanting fixed and update while already in fixed
    // leaves update. A repeated call inserts nothing.
    uint8_t want = A::phases(*c) & ~A::inPhases(*c);
    if (want & host::kPhaseFixed) fixed_.Insert(c);
    if (want & host::kPhaseUpdate) update_.Insert(c);
    if (want & host::kPhaseLate) late_.Insert(c);
    A::inPhases(*c) |= want;
}

void Lifecycle::LeaveLists(Component* c) {
    // Goes by the lists it entered, not by the phases it wants.
    uint8_t in = A::inPhases(*c);
    if (in & host::kPhaseFixed) fixed_.Remove(c);
    if (in & host::kPhaseUpdate) update_.Remove(c);
    if (in & host::kPhaseLate) late_.Remove(c);
    A::inPhases(*c) = 0;
}

namespace {
struct KeyLess {
    bool operator()(const auto& e, const std::pair<int, uint64_t>& k) const {
        return std::pair(e.priority, e.order) < k;
    }
};
}  // namespace

void Lifecycle::PhaseList::Insert(Component* c) {
    Entry e{A::priority(*c), A::order(*c), c};
    if (iterating) {
        adds.push_back(e);
        return;
    }
    auto it =
        std::lower_bound(items.begin(), items.end(), std::pair(e.priority, e.order), KeyLess{});
    // A Remove between runs leaves its hole until the next Compact. A component that returns
    // before then finds its old slot by its order and fills it again.
    if (it != items.end() && it->order == e.order) {
        it->c = c;
        if (holes) --holes;
        return;
    }
    items.insert(it, e);
}

void Lifecycle::PhaseList::Remove(Component* c) {
    // The search relies on the key used at insertion, so the priority must not change while the
    // component is in a list.
    auto key = std::pair(A::priority(*c), A::order(*c));
    auto it = std::lower_bound(items.begin(), items.end(), key, KeyLess{});
    if (it != items.end() && it->order == key.second && it->c) {
        it->c = nullptr;
        ++holes;
    }
    // Also forgets a component that joined and left within the same run.
    adds.erase(std::remove_if(adds.begin(), adds.end(), [c](const Entry& e) { return e.c == c; }),
               adds.end());
}

void Lifecycle::PhaseList::Compact() {
    // Holes go first, so a component that left and came back during the run gets a fresh entry at
    // its sorted place. RunList has cleared the iterating flag by now, hence Insert writes to
    // items.
    if (holes) {
        items.erase(std::remove_if(items.begin(), items.end(), [](const Entry& e) { return !e.c; }),
                    items.end());
        holes = 0;
    }
    if (!adds.empty()) {
        auto pending = std::move(adds);
        adds.clear();
        for (auto& e : pending) Insert(e.c);
    }
}

}  // namespace runtime
