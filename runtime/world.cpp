#include "runtime/world.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "host/statics.h"
#include "runtime/access.h"
#include "runtime/counted.h"

namespace runtime {

using host::Component;
using host::GameObject;
using A = host::detail::Access;

namespace {
World* g_current = nullptr;
std::vector<SubsystemFactory>& Factories() {
    static std::vector<SubsystemFactory> f;
    return f;
}
constexpr double kEpsilon = 1e-9;

bool ByOrder(Component* a, Component* b) {
    if (A::priority(*a) != A::priority(*b)) return A::priority(*a) < A::priority(*b);
    return A::order(*a) < A::order(*b);
}
}  // namespace

SubsystemRegistration::SubsystemRegistration(SubsystemFactory f) {
    Factories().push_back(f);
}

World::World(WorldOptions options)
    : options_(std::move(options)), buildList_(DefaultBuildList()), rng_(options_.seed) {
    if (options_.fps <= 0) options_.fps = 60;
    previous_ = g_current;
    g_current = this;
    store_ = PrefStore::InMemory();
    for (SubsystemFactory f : Factories()) subsystems_.push_back(f());
}

World::~World() {
    Teardown();
    g_current = previous_;
}

World& World::Current() {
    if (!g_current) throw std::logic_error("no game is running");
    return *g_current;
}
World* World::CurrentOrNull() {
    return g_current;
}

std::vector<std::string> World::DefaultBuildList() {
    return {"Start", "MainMenu", "GamePlay", "GamePlayLowPolyNew", "Tutorial", "Loading"};
}
void World::SetBuildList(std::vector<std::string> names) {
    buildList_ = std::move(names);
}
void World::SetSceneSource(SceneSource source) {
    source_ = std::move(source);
}

std::string World::activeSceneName() const {
    if (activeIndex_ < 0 || activeIndex_ >= int(buildList_.size())) return {};
    return buildList_[activeIndex_];
}

std::vector<GameObject*> World::Roots() const {
    std::vector<GameObject*> out;
    out.reserve(activeRoots_.size() + keptRoots_.size());
    for (const auto& r : activeRoots_)
        if (r) out.push_back(r.get());
    for (const auto& r : keptRoots_)
        if (r) out.push_back(r.get());
    return out;
}

// ---- scenes ------------------------------------------------------------------------------

void World::Boot() {
    booted_ = true;
    SwitchScene(0);
}

bool World::RequestLoad(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(buildList_.size())) {
        WriteLog("error: no scene with build index " + std::to_string(buildIndex));
        return false;
    }
    pendingLoad_ = buildIndex;
    return true;
}

Ref<host::SceneLoad> World::RequestLoadAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(buildList_.size())) {
        WriteLog("error: no scene with build index " + std::to_string(buildIndex));
        return nullptr;
    }
    Ref<host::SceneLoad> load(A::NewLoad(buildList_[buildIndex], buildIndex));
    asyncLoads_.push_back({buildIndex, load});
    return load;
}

void World::UnloadScene(int scene) {
    auto& roots = scene < 0 ? keptRoots_ : activeRoots_;
    std::vector<Ref<GameObject>> copy = roots;
    for (auto& r : copy) DestroyNow(r.get());
    roots.clear();
}

void World::SwitchScene(int index) {
    UnloadScene(activeIndex_);
    activeIndex_ = index;
    creationScene_ = index;
    timeScale_ = 1;
    levelStart_ = gameTime_;
    struct Hold {
        World& w;
        explicit Hold(World& w) : w(w) { w.HoldLifecycle(); }
        ~Hold() { w.ReleaseLifecycle(); }
    } hold(*this);
    bool built = source_ && source_(index, buildList_[index]);
    if (!built) WriteLog("error: scene '" + buildList_[index] + "' could not be loaded");
}

// ---- running -----------------------------------------------------------------------------

void World::RunFrames(int n) {
    for (int i = 0; i < n && !quitting_; ++i) Frame();
}

void World::RunSeconds(double seconds) {
    // Whole frames: the same count for the same seconds and frame rate.
    int n = int(seconds * options_.fps + 0.5);
    RunFrames(n);
}

void World::Frame() {
    if (quitting_) return;
    if (!booted_) Boot();
    ++frame_;
    {
        std::vector<std::function<void()>> posted;
        {
            std::lock_guard<std::mutex> lock(postMutex_);
            posted.swap(posted_);
        }
        for (auto& fn : posted) Guard(nullptr, "posted call", fn);
    }
    unscaledDelta_ = 1.0 / options_.fps;
    realTime_ = double(frame_) / options_.fps;
    // Every frame advances game time by its real step times the time scale, at any frame rate.
    delta_ = unscaledDelta_ * timeScale_;
    gameTime_ += delta_;

    RunStartPhase();

    fixedAccumulator_ += delta_;
    int steps = 0;
    // As many fixed steps as the frame's game time holds (a slow frame rate runs several).
    const int maxSteps = int(delta_ / kFixedStep) + 2;
    while (fixedAccumulator_ + kEpsilon >= kFixedStep && steps < maxSteps) {
        fixedAccumulator_ -= kFixedStep;
        fixedTime_ += kFixedStep;
        ++steps;
        inFixed_ = true;
        RunPhase(
            fixed_, [](Component* c) { c->OnFixedStep(); }, "OnFixedStep");
        for (auto& s : subsystems_) s->FixedStep(*this);
        inFixed_ = false;
    }
    if (steps == maxSteps) fixedAccumulator_ = 0;
    fixedTime_ = std::max(fixedTime_, gameTime_ - kFixedStep);

    RunPhase(
        update_, [](Component* c) { c->OnUpdate(); }, "OnUpdate");
    RunSequences();
    RunInvokes();
    for (auto& s : subsystems_) s->AfterUpdate(*this);
    RunPhase(
        late_, [](Component* c) { c->OnLateUpdate(); }, "OnLateUpdate");
    EndOfFrame();
    if (observer_) observer_(*this);
}

void World::RunStartPhase() {
    for (int round = 0; round < 64 && !startQueue_.empty(); ++round) {
        std::vector<Ref<Component>> batch;
        batch.swap(startQueue_);
        std::stable_sort(batch.begin(), batch.end(),
                         [](const Ref<Component>& a, const Ref<Component>& b) {
                             return ByOrder(a.get(), b.get());
                         });
        for (const Ref<Component>& ref : batch) {
            Component* c = ref.get();
            A::startQueued(*c) = false;
            if (c->destroyed() || A::started(*c) || !A::enabledCalled(*c)) continue;
            A::started(*c) = true;
            Guard(c, "OnStart", [c] { c->OnStart(); });
            if (!c->destroyed() && A::enabledCalled(*c)) EnterLists(c);
        }
    }
}

template <class F>
void World::RunPhase(PhaseList& list, F&& call, const char* what) {
    list.iterating = true;
    const size_t n = list.items.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list.items[i].c;
        if (!c) continue;
        try {
            call(c);
        } catch (const std::exception& e) {
            ReportError(c, what, e.what());
        } catch (...) {
            ReportError(c, what, "unknown error");
        }
    }
    list.iterating = false;
    list.Compact();
}

void World::EndOfFrame() {
    for (auto& s : subsystems_) s->EndOfFrame(*this);

    if (!delayedDestroys_.empty()) {
        std::vector<DelayedDestroy> due;
        auto it = std::stable_partition(
            delayedDestroys_.begin(), delayedDestroys_.end(),
            [&](const DelayedDestroy& d) { return d.due > gameTime_ + kEpsilon; });
        due.assign(std::make_move_iterator(it), std::make_move_iterator(delayedDestroys_.end()));
        delayedDestroys_.erase(it, delayedDestroys_.end());
        for (auto& d : due) {
            if (d.go) DestroyNow(d.go.get());
            if (d.c) DestroyNow(d.c.get());
        }
    }
    for (int round = 0; round < 64; ++round) {
        if (endOfFrameDestroys_.empty() && endOfFrameComponentDestroys_.empty()) break;
        auto objects = std::move(endOfFrameDestroys_);
        auto components = std::move(endOfFrameComponentDestroys_);
        endOfFrameDestroys_.clear();
        endOfFrameComponentDestroys_.clear();
        for (auto& c : components) DestroyNow(c.get());
        for (auto& g : objects) DestroyNow(g.get());
    }

    std::vector<Ref<host::SceneLoad>> activated;
    for (auto it = asyncLoads_.begin(); it != asyncLoads_.end();) {
        host::SceneLoad& l = *it->async;
        float& p = A::progress(l);
        if (p < 0.9f) p = std::min(0.9f, p + 0.3f);
        if (p >= 0.9f && l.allowSceneActivation()) {
            pendingLoad_ = it->index;
            activated.push_back(it->async);
            it = asyncLoads_.erase(it);
        } else {
            ++it;
        }
    }
    if (pendingLoad_ >= 0) {
        int index = pendingLoad_;
        pendingLoad_ = -1;
        // A background load that was overtaken by this one is dropped.
        asyncLoads_.clear();
        SwitchScene(index);
        for (auto& l : activated) {
            A::progress(*l) = 1;
            A::done(*l) = true;
        }
    }

    sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                    [](const std::unique_ptr<SequenceState>& s) {
                                        return s->cancelled && !s->running;
                                    }),
                     sequences_.end());
    CloseRootHoles();
    if (quitRequested_) Quit();
    CommitStore();
    FreeUnreferenced();
}

void World::Quit() {
    if (quitting_) return;
    std::vector<Component*> all;
    for (GameObject* root : Roots()) {
        std::vector<GameObject*> stack{root};
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            for (auto& c : A::components(*g))
                if (A::created(*c)) all.push_back(c.get());
            for (auto it = A::children(*g).rbegin(); it != A::children(*g).rend(); ++it)
                stack.push_back(it->get());
        }
    }
    std::stable_sort(all.begin(), all.end(), ByOrder);
    for (Component* c : all) Guard(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
    quitting_ = true;
    CommitStore();
}

void World::FreeUnreferenced() {
    host::CountedList::FreeUnreferenced();
}

void World::Teardown() {
    struct Hold {
        World& w;
        explicit Hold(World& w) : w(w) { ++w.hold_; }
        ~Hold() { --w.hold_; }
    } hold(*this);
    UnloadScene(activeIndex_);
    UnloadScene(-1);
    heldRoots_.clear();
    for (auto& s : sequences_) s->cancelled = true;
    sequences_.clear();
    invokes_.clear();
    delayedDestroys_.clear();
    endOfFrameDestroys_.clear();
    endOfFrameComponentDestroys_.clear();
    asyncLoads_.clear();
    startQueue_.clear();
    subsystems_.clear();
    host::ResetStatics();
    host::CountedList::FreeUnreferenced();
    host::CountedList::Sweep();
}

// ---- store and services -----------------------------------------------------------------

PrefStore& World::store() {
    return *store_;
}

void World::CommitStore() {
    if (!store_ || !store_->Dirty()) return;
    // Retried every frame while it fails: logged when it starts, changes cause or ends.
    const auto& failure = store_->SaveFailure();
    const std::string before = failure ? failure->cause() : std::string();
    try {
        store_->Commit();
        if (!before.empty()) WriteLog("preferences saved again");
    } catch (const StoreError& e) {
        if (before.empty() || before != e.cause())
            WriteLog(std::string("error: preferences not saved: ") + e.what());
    }
}

void World::WriteLog(std::string_view line) {
    log_.emplace_back(line);
    if (options_.echoLog) {
        std::cerr << line << '\n';
    }
}

void World::Post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(postMutex_);
    posted_.push_back(std::move(fn));
}

void World::ReportError(const Component* c, const char* what, const char* message) {
    std::string who = c ? c->typeName() + "." + what : std::string(what);
    WriteLog("error: " + who + ": " + message);
}

// ---- phase lists ---------------------------------------------------------------------------

namespace {
struct KeyLess {
    bool operator()(const auto& e, const std::pair<int, uint64_t>& k) const {
        return std::pair(e.priority, e.order) < k;
    }
};
}  // namespace

void World::PhaseList::Insert(Component* c) {
    Entry e{A::priority(*c), A::order(*c), c};
    if (iterating) {
        adds.push_back(e);
        return;
    }
    auto it =
        std::lower_bound(items.begin(), items.end(), std::pair(e.priority, e.order), KeyLess{});
    if (it != items.end() && it->order == e.order) {
        it->c = c;
        if (holes) --holes;
        return;
    }
    items.insert(it, e);
}

void World::PhaseList::Remove(Component* c) {
    auto key = std::pair(A::priority(*c), A::order(*c));
    auto it = std::lower_bound(items.begin(), items.end(), key, KeyLess{});
    if (it != items.end() && it->order == key.second && it->c) {
        it->c = nullptr;
        ++holes;
    }
    adds.erase(std::remove_if(adds.begin(), adds.end(), [c](const Entry& e) { return e.c == c; }),
               adds.end());
}

void World::PhaseList::Compact() {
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

void World::EnterLists(Component* c) {
    uint8_t want = A::phases(*c) & ~A::inPhases(*c);
    if (want & host::kPhaseFixed) fixed_.Insert(c);
    if (want & host::kPhaseUpdate) update_.Insert(c);
    if (want & host::kPhaseLate) late_.Insert(c);
    A::inPhases(*c) |= want;
}

void World::LeaveLists(Component* c) {
    uint8_t in = A::inPhases(*c);
    if (in & host::kPhaseFixed) fixed_.Remove(c);
    if (in & host::kPhaseUpdate) update_.Remove(c);
    if (in & host::kPhaseLate) late_.Remove(c);
    A::inPhases(*c) = 0;
}

// ---- lifecycle -----------------------------------------------------------------------------

void World::HoldLifecycle() {
    ++hold_;
}

void World::ReleaseLifecycle() {
    if (--hold_ > 0) return;
    auto roots = std::move(heldRoots_);
    heldRoots_.clear();
    for (auto& r : roots)
        if (!r->destroyed() && r->activeInHierarchy()) Activate(r.get());
}

void World::Adopt(GameObject* root, int scene) {
    A::sceneIndex(*root) = scene;
    A::activeInHierarchy(*root) = root->activeSelf();
    (scene < 0 ? keptRoots_ : activeRoots_).emplace_back(root);
    if (holding()) heldRoots_.emplace_back(root);
}

void World::CollectActive(GameObject* go, std::vector<Component*>& out) {
    if (!go->activeInHierarchy() || go->destroyed()) return;
    for (auto& c : A::components(*go)) out.push_back(c.get());
    for (auto& child : A::children(*go)) CollectActive(child.get(), out);
}

void World::CallEnabled(Component* c) {
    A::enabledCalled(*c) = true;
    Guard(c, "OnEnabled", [c] { c->OnEnabled(); });
    if (c->destroyed() || !A::enabledCalled(*c)) return;
    if (A::started(*c)) {
        EnterLists(c);
    } else if (!A::startQueued(*c)) {
        A::startQueued(*c) = true;
        startQueue_.emplace_back(c);
    }
}

void World::CallDisabled(Component* c) {
    A::enabledCalled(*c) = false;
    LeaveLists(c);
    Guard(c, "OnDisabled", [c] { c->OnDisabled(); });
}

void World::Activate(GameObject* root) {
    if (holding()) {
        heldRoots_.emplace_back(root);
        return;
    }
    std::vector<Component*> comps;
    CollectActive(root, comps);
    std::vector<Ref<Component>> keep(comps.begin(), comps.end());
    std::stable_sort(comps.begin(), comps.end(),
                     [](Component* a, Component* b) { return A::priority(*a) < A::priority(*b); });
    for (Component* c : comps) {
        if (c->destroyed() || !c->gameObject().activeInHierarchy()) continue;
        if (!A::created(*c)) {
            A::created(*c) = true;
            Guard(c, "OnCreated", [c] { c->OnCreated(); });
            if (c->destroyed() || !c->gameObject().activeInHierarchy()) continue;
        }
        if (A::enabled(*c) && !A::enabledCalled(*c)) CallEnabled(c);
    }
}

void World::Deactivate(GameObject* root) {
    std::vector<Component*> comps;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        for (auto& c : A::components(*g)) {
            StopSequences(c.get());
            if (A::enabledCalled(*c)) comps.push_back(c.get());
        }
        for (auto it = A::children(*g).rbegin(); it != A::children(*g).rend(); ++it)
            stack.push_back(it->get());
    }
    std::vector<Ref<Component>> keep(comps.begin(), comps.end());
    std::stable_sort(comps.begin(), comps.end(),
                     [](Component* a, Component* b) { return A::priority(*a) < A::priority(*b); });
    for (Component* c : comps)
        if (A::enabledCalled(*c) && !c->gameObject().activeInHierarchy()) CallDisabled(c);
}

void World::ComponentAdded(Component* c) {
    GameObject& go = c->gameObject();
    if (go.destroyed()) {
        A::MarkDestroyed(*c, true);
        return;
    }
    if (!go.activeInHierarchy()) return;
    if (holding()) {
        heldRoots_.emplace_back(&go);
        return;
    }
    A::created(*c) = true;
    Guard(c, "OnCreated", [c] { c->OnCreated(); });
    if (!c->destroyed() && A::enabled(*c) && !A::enabledCalled(*c) && go.activeInHierarchy())
        CallEnabled(c);
}

void World::ComponentEnabledChanged(Component* c) {
    if (c->destroyed() || !A::created(*c) || !c->gameObject().activeInHierarchy()) return;
    if (A::enabled(*c) && !A::enabledCalled(*c))
        CallEnabled(c);
    else if (!A::enabled(*c) && A::enabledCalled(*c))
        CallDisabled(c);
}

void World::DestroyComponentState(Component* c) {
    StopSequences(c);
    CancelInvoke(c, {});
    LeaveLists(c);
    A::enabledCalled(*c) = false;
    A::MarkDestroyed(*c, true);
    // The component stays readable, and so does its object.
    A::keepObject(*c) = Ref<GameObject>(&c->gameObject());
    Guard(c, "OnReleased", [c] { c->OnReleased(); });
}

void World::DestroyTree(GameObject* go) {
    A::MarkDestroyed(*go, true);
    A::activeInHierarchy(*go) = false;
    for (auto& c : A::components(*go)) DestroyComponentState(c.get());
    auto comps = std::move(A::components(*go));
    A::components(*go).clear();
    auto children = std::move(A::children(*go));
    A::children(*go).clear();
    for (auto& child : children) {
        DestroyTree(child.get());
        A::parent(*child) = nullptr;
    }
    // Components keep their object; the object no longer keeps them.
    comps.clear();
}

void World::DestroyNow(GameObject* go) {
    if (!go || go->destroyed()) return;
    Ref<GameObject> keep(go);
    std::vector<Component*> disable, all;
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        A::MarkDestroyed(*g, true);
        for (auto& c : A::components(*g)) {
            if (A::enabledCalled(*c)) disable.push_back(c.get());
            if (A::created(*c)) all.push_back(c.get());
        }
        for (auto it = A::children(*g).rbegin(); it != A::children(*g).rend(); ++it)
            stack.push_back(it->get());
    }
    std::vector<Ref<Component>> keepAll(all.begin(), all.end());
    for (auto* c : disable) A::MarkDestroyed(*c, true);
    // stable_sort takes a buffer even for one element; most objects have one component.
    if (disable.size() > 1) std::stable_sort(disable.begin(), disable.end(), ByOrder);
    for (Component* c : disable)
        if (A::enabledCalled(*c)) CallDisabled(c);
    if (all.size() > 1) std::stable_sort(all.begin(), all.end(), ByOrder);
    for (Component* c : all) {
        A::MarkDestroyed(*c, true);
        Guard(c, "OnDestroyed", [c] { c->OnDestroyed(); });
    }
    Unroot(go);
    DestroyTree(go);
}

void World::DestroyNow(Component* c) {
    if (!c || c->destroyed()) return;
    Ref<Component> keep(c);
    A::MarkDestroyed(*c, true);
    if (A::enabledCalled(*c)) CallDisabled(c);
    if (A::created(*c)) Guard(c, "OnDestroyed", [c] { c->OnDestroyed(); });
    DestroyComponentState(c);
    auto& list = A::components(c->gameObject());
    list.erase(std::remove_if(list.begin(), list.end(),
                              [c](const Ref<Component>& r) { return r.get() == c; }),
               list.end());
}

void World::DestroyLater(Ref<GameObject> go, float delay) {
    if (!go || go->destroyed()) return;
    if (delay <= 0)
        endOfFrameDestroys_.push_back(std::move(go));
    else
        delayedDestroys_.push_back({std::move(go), nullptr, gameTime_ + delay});
}

void World::DestroyLater(Ref<Component> c, float delay) {
    if (!c || c->destroyed()) return;
    if (delay <= 0)
        endOfFrameComponentDestroys_.push_back(std::move(c));
    else
        delayedDestroys_.push_back({nullptr, std::move(c), gameTime_ + delay});
}

void World::Unroot(GameObject* go) {
    if (GameObject* p = A::parent(*go)) {
        auto& ch = A::children(*p);
        ch.erase(std::remove_if(ch.begin(), ch.end(),
                                [go](const Ref<GameObject>& r) { return r.get() == go; }),
                 ch.end());
        A::parent(*go) = nullptr;
        return;
    }
    // A root leaves a hole, closed at the end of the frame: erasing roots one by one is
    // quadratic when many go at once. The search looks out from the last hole, since objects
    // are mostly destroyed in the order they were made, or the reverse.
    for (auto* roots : {&activeRoots_, &keptRoots_}) {
        const size_t n = roots->size();
        size_t hi = std::min(rootHint_, n), lo = hi;
        while (lo > 0 || hi < n) {
            size_t at = n;
            if (hi < n && (*roots)[hi].get() == go)
                at = hi;
            else if (lo > 0 && (*roots)[lo - 1].get() == go)
                at = lo - 1;
            if (at < n) {
                (*roots)[at].reset();
                rootHint_ = at;
                ++rootHoles_;
                return;
            }
            if (hi < n) ++hi;
            if (lo > 0) --lo;
        }
    }
}

void World::CloseRootHoles() {
    if (!rootHoles_) return;
    for (auto* roots : {&activeRoots_, &keptRoots_})
        roots->erase(std::remove(roots->begin(), roots->end(), nullptr), roots->end());
    rootHoles_ = 0;
}

void World::Reroot(GameObject* go) {
    int scene = A::sceneIndex(*go);
    (scene < 0 ? keptRoots_ : activeRoots_).emplace_back(go);
}

void World::KeepAcrossLoads(GameObject* go) {
    while (A::parent(*go)) go = A::parent(*go);
    if (go->destroyed() || A::sceneIndex(*go) == -1) return;
    Ref<GameObject> keep(go);
    Unroot(go);
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        A::sceneIndex(*g) = -1;
        for (auto& c : A::children(*g)) stack.push_back(c.get());
    }
    keptRoots_.push_back(keep);
}

// ---- sequences ------------------------------------------------------------------------------

host::SequenceId World::StartSequence(Component* owner, host::Sequence s) {
    auto handle = s.Release();
    if (!handle) return 0;
    if (!owner || owner->destroyed() || !owner->gameObject().activeInHierarchy()) {
        WriteLog("error: a sequence of " + (owner ? owner->typeName() : std::string("?")) +
                 " could not start: its object is inactive");
        handle.destroy();
        return 0;
    }
    auto state = std::make_unique<SequenceState>();
    state->id = ++nextSequence_;
    state->owner = owner;
    state->handle = handle;
    SequenceState& ref = *state;
    sequences_.push_back(std::move(state));
    Resume(ref);
    return ref.id;
}

void World::Resume(SequenceState& s) {
    s.running = true;
    s.handle.resume();
    s.running = false;
    auto& promise = s.handle.promise();
    if (s.handle.done()) {
        if (promise.error) {
            try {
                std::rethrow_exception(promise.error);
            } catch (const std::exception& e) {
                ReportError(s.owner, "sequence", e.what());
            } catch (...) {
                ReportError(s.owner, "sequence", "unknown error");
            }
        }
        s.cancelled = true;
    }
    if (s.cancelled) {
        s.handle.destroy();
        s.handle = {};
        return;
    }
    s.suspendedFrame = frame_;
    switch (promise.waitKind) {
        case host::WaitKind::GameSeconds:
            s.until = gameTime_ + promise.waitSeconds;
            break;
        case host::WaitKind::RealSeconds:
            s.until = realTime_ + promise.waitSeconds;
            break;
        default:
            s.until = 0;
            break;
    }
}

void World::RunSequences() {
    const size_t n = sequences_.size();
    for (size_t i = 0; i < n; ++i) {
        SequenceState& s = *sequences_[i];
        if (s.cancelled || !s.handle || s.suspendedFrame >= frame_) continue;
        auto& promise = s.handle.promise();
        bool due = false;
        switch (promise.waitKind) {
            case host::WaitKind::GameSeconds:
                due = gameTime_ + kEpsilon >= s.until;
                break;
            case host::WaitKind::RealSeconds:
                due = realTime_ + kEpsilon >= s.until;
                break;
            case host::WaitKind::Frame:
            case host::WaitKind::None:
                due = true;
                break;
            case host::WaitKind::Until:
                Guard(s.owner, "sequence condition",
                      [&] { due = !promise.condition || promise.condition(); });
                break;
        }
        if (due) Resume(s);
    }
    sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                    [](const std::unique_ptr<SequenceState>& s) {
                                        return s->cancelled && !s->running;
                                    }),
                     sequences_.end());
}

void World::StopSequence(Component* owner, host::SequenceId id) {
    for (auto& s : sequences_) {
        if (s->id != id || s->owner != owner || s->cancelled) continue;
        s->cancelled = true;
        if (!s->running && s->handle) {
            s->handle.destroy();
            s->handle = {};
        }
    }
}

void World::StopSequences(Component* owner) {
    for (auto& s : sequences_) {
        if (s->owner != owner || s->cancelled) continue;
        s->cancelled = true;
        if (!s->running && s->handle) {
            s->handle.destroy();
            s->handle = {};
        }
    }
}

// ---- delayed calls --------------------------------------------------------------------------

void World::Invoke(Component* owner, std::string_view handler, float delay, float interval) {
    if (!owner || owner->destroyed()) return;
    const host::TypeInfo* t = owner->typeInfo();
    if (!t || !t->FindHandler(handler, host::ArgKind::None)) {
        WriteLog("error: " + owner->typeName() + " has no handler '" + std::string(handler) +
                 "' to call");
        return;
    }
    invokes_.push_back({owner, std::string(handler), gameTime_ + std::max(0.0f, delay),
                        interval < 0 ? -1.0 : double(interval), ++invokeSeq_});
}

void World::CancelInvoke(Component* owner, std::string_view handler) {
    for (auto& i : invokes_)
        if (i.owner == owner && (handler.empty() || i.handler == handler)) i.cancelled = true;
}

bool World::IsInvoking(const Component* owner, std::string_view handler) const {
    for (const auto& i : invokes_)
        if (i.owner == owner && !i.cancelled && (handler.empty() || i.handler == handler))
            return true;
    return false;
}

void World::RunInvokes() {
    if (invokes_.empty()) return;
    const uint64_t last = invokeSeq_;
    for (int round = 0; round < 100; ++round) {
        // The earliest due call first; calls made by these handlers wait for the next frame.
        size_t best = invokes_.size();
        for (size_t i = 0; i < invokes_.size(); ++i) {
            const auto& v = invokes_[i];
            if (v.cancelled || v.seq > last || v.due > gameTime_ + kEpsilon) continue;
            if (best == invokes_.size() || v.due < invokes_[best].due ||
                (v.due == invokes_[best].due && v.seq < invokes_[best].seq))
                best = i;
        }
        if (best == invokes_.size()) break;
        InvokeState& v = invokes_[best];
        Component* owner = v.owner;
        // Looked up before the call, which may add calls and move `v`; the registry's name
        // outlives it, so no copy is made.
        const host::HandlerInfo* h = owner->typeInfo()->FindHandler(v.handler, host::ArgKind::None);
        if (v.interval < 0)
            v.cancelled = true;
        else
            v.due += std::max(v.interval, 1e-6);
        if (h) Guard(owner, h->name.c_str(), [&] { h->call(*owner, {}); });
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const InvokeState& v) { return v.cancelled; }),
                   invokes_.end());
}

}  // namespace runtime
