/*
 * Drives a game from its first scene to teardown. Each frame runs posted calls, moves the clocks,
 * steps components, sequences and subsystems, then does the destroying, scene switching and saving
 * at its end. Load and quit requests made during a frame only set a field that the end of the
 * frame reads, so those requests do not replace the scene under running handlers. Roots live in
 * two lists, the active scene's and the survivors', and a removed root leaves an empty slot until
 * the frame closes.
 */
#include "runtime/world.h"

#include <algorithm>
#include <atomic>
#include <iostream>

#include "host/statics.h"
#include "runtime/access.h"
#include "runtime/counted.h"
#include "runtime/scene/build_list.h"

namespace runtime {

using host::Component;
using host::GameObject;
using A = host::detail::Access;

namespace {
World* g_current = nullptr;
uint64_t g_structure = 1;
// A function-local static is built on first use, so registrations made by static initialisers in
// other source files work in whatever order those run.
std::vector<SubsystemFactory>& Factories() {
    static std::vector<SubsystemFactory> f;
    return f;
}
// Absorbs rounding in the fixed-step sum: six frames of 1/60 s add up to 0.1 s, and the fifth step
// must not slip a frame because the remainder is a hair under 0.02.
constexpr double kEpsilon = 1e-9;
}  // namespace

SubsystemRegistration::SubsystemRegistration(SubsystemFactory f) {
    Factories().push_back(f);
}

World::World(WorldOptions options)
    : options_(std::move(options)), buildList_(GameBuildList()), rng_(options_.seed) {
    // The frame rate is a divisor in AdvanceTime, so it must be positive.
    if (options_.fps <= 0) options_.fps = 60;
    // Worlds nest like a stack: the destructor puts the previous one back, so they must end in the
    // reverse order of their creation.
    previous_ = g_current;
    g_current = this;
    StructureChanged();
    store_ = PrefStore::InMemory();
    // The factories run with this World already current and its store in place, so a subsystem may
    // use both while it is built.
    for (SubsystemFactory f : Factories()) subsystems_.push_back(f());
    subsystemsStamp_ = NewStamp();
}

uint64_t World::NewStamp() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

World::~World() {
    // Teardown comes before the old pointer returns, so code run by the destruction of objects
    // still finds this World through Current().
    Teardown();
    g_current = previous_;
    StructureChanged();
}

World& World::Current() {
    if (!g_current) throw std::logic_error("no game is running");
    return *g_current;
}
World* World::CurrentOrNull() {
    return g_current;
}

void World::SetBuildList(std::vector<std::string> names) {
    buildList_ = std::move(names);
}
void World::SetSceneSource(SceneSource source) {
    source_ = std::move(source);
}

std::string World::activeSceneName() const {
    // The index is -1 before the first scene, and a list set later may be shorter than the index.
    if (activeIndex_ < 0 || activeIndex_ >= int(buildList_.size())) return {};
    return buildList_[activeIndex_];
}

uint64_t World::structureVersion() {
    return g_structure;
}

void World::StructureChanged() {
    ++g_structure;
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
    // Set before the list is checked, so an empty list is reported once and not again by each
    // Frame.
    booted_ = true;
    if (buildList_.empty()) {
        WriteLog("error: the build list is empty: there is no scene to start");
        return;
    }
    SwitchScene(0);
}

bool World::RequestLoad(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(buildList_.size())) {
        WriteLog("error: no scene with build index " + std::to_string(buildIndex));
        return false;
    }
    // A later request in the same frame replaces this one; -1 means that none is waiting.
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
    // Destroying can change the root list, so the loop walks a copy, whose references also keep
    // the objects alive until it ends.
    std::vector<Ref<GameObject>> copy = roots;
    for (auto& r : copy) lifecycle_.Destroy(r.get());
    roots.clear();
}

void World::SwitchScene(int index) {
    // Must precede the index change, since the old index selects the list to empty.
    UnloadScene(activeIndex_);
    activeIndex_ = index;
    creationScene_ = index;
    timeScale_ = 1;
    levelStart_ = gameTime_;
    // Held until the function returns, so it covers the whole building of the scene.
    Lifecycle::Hold hold(lifecycle_);
    bool built = source_ && source_(index, buildList_[index]);
    if (!built) WriteLog("error: scene '" + buildList_[index] + "' could not be loaded");
}

// Background loads advance at the end of every frame; the one allowed to activate (or a plain
// load requested in the frame) switches the scene.
void World::AdvanceLoads() {
    std::vector<Ref<host::SceneLoad>> activated;
    for (auto it = asyncLoads_.begin(); it != asyncLoads_.end();) {
        host::SceneLoad& l = *it->async;
        float& p = A::progress(l);
        // A load starting at 0 reads 0.3, 0.6 and 0.9 on successive frames, then waits at 0.9
        // until activation is allowed.
        if (p < 0.9f) p = std::min(0.9f, p + 0.3f);
        if (p >= 0.9f && l.allowSceneActivation()) {
            // Overrides a plain request of the same frame; if several loads are ready, the last in
            // the list decides the scene.
            pendingLoad_ = it->index;
            activated.push_back(it->async);
            it = asyncLoads_.erase(it);
        } else {
            ++it;
        }
    }
    if (pendingLoad_ < 0) return;
    int index = pendingLoad_;
    // Both this and the background list are cleared before the switch, so loads requested while
    // the new scene is being built survive to the next frame.
    pendingLoad_ = -1;
    // A background load that was overtaken by this one is dropped.
    asyncLoads_.clear();
    SwitchScene(index);
    // Marked done only after the switch, so code that waits on a load finds the new scene in
    // place.
    for (auto& l : activated) {
        A::progress(*l) = 1;
        A::done(*l) = true;
    }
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

// The steps of a frame, in order.
void World::Frame() {
    if (quitting_) return;
    if (!booted_) Boot();
    // Counted before AdvanceTime, which derives real time from it; the first frame is number 1.
    ++frame_;
    RunPosted();
    AdvanceTime();
    lifecycle_.RunStarts();
    RunFixedSteps();
    lifecycle_.Run(host::kPhaseUpdate);
    schedule_.RunSequences();
    schedule_.RunInvokes();
    for (auto& s : subsystems_) s->AfterUpdate(*this);
    lifecycle_.Run(host::kPhaseLate);
    EndOfFrame();
    if (observer_) observer_(*this);
}

void World::RunPosted() {
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard<std::mutex> lock(postMutex_);
        // Taken out under the lock but run without it, so a posted call may itself call Post
        // without deadlock; that call waits for the next frame.
        posted.swap(posted_);
    }
    for (auto& fn : posted) Guard(nullptr, "posted call", fn);
}

void World::AdvanceTime() {
    unscaledDelta_ = 1.0 / options_.fps;
    // Computed from the frame count, not summed, so rounding does not build up: frame 90 at 60 fps
    // is 1.5 s.
    realTime_ = double(frame_) / options_.fps;
    // Every frame advances game time by its real step times the time scale, at any frame rate.
    delta_ = unscaledDelta_ * timeScale_;
    gameTime_ += delta_;
}

void World::RunFixedSteps() {
    fixedAccumulator_ += delta_;
    int steps = 0;
    // As many fixed steps as the frame's game time holds (a slow frame rate runs several).
    const int maxSteps = int(delta_ / kFixedStep) + 2;
    while (fixedAccumulator_ + kEpsilon >= kFixedStep && steps < maxSteps) {
        fixedAccumulator_ -= kFixedStep;
        fixedTime_ += kFixedStep;
        ++steps;
        // While set, gameTime() and deltaTime() answer with the fixed clock and step.
        inFixed_ = true;
        lifecycle_.Run(host::kPhaseFixed);
        for (auto& s : subsystems_) s->FixedStep(*this);
        inFixed_ = false;
    }
    if (steps == maxSteps) fixedAccumulator_ = 0;
    // Keeps the fixed clock within one step of game time even when the accumulator was emptied.
    fixedTime_ = std::max(fixedTime_, gameTime_ - kFixedStep);
}

void World::EndOfFrame() {
    for (auto& s : subsystems_) s->EndOfFrame(*this);
    schedule_.RunDestroys();
    // Runs after the destroys and before the holes are closed, because both can leave empty root
    // slots.
    AdvanceLoads();
    schedule_.DropEnded();
    CloseRootHoles();
    if (quitRequested_) Quit();
    CommitStore();
    host::CountedList::FreeUnreferenced();
}

void World::Quit() {
    if (quitting_) return;
    lifecycle_.Quit(Roots());
    quitting_ = true;
    // Saved here because no further frame will run to retry it.
    CommitStore();
}

void World::Teardown() {
    lifecycle_.Close();
    UnloadScene(activeIndex_);
    UnloadScene(-1);
    lifecycle_.Clear();
    schedule_.Clear();
    asyncLoads_.clear();
    moved_.clear();
    subsystems_.clear();
    // The subsystems are gone, so a stamp kept from before must no longer match.
    subsystemsStamp_ = NewStamp();
    host::ResetStatics();
    host::CountedList::FreeUnreferenced();
    host::CountedList::Sweep();
}

// ---- store and services -----------------------------------------------------------------

PrefStore& World::store() {
    return *store_;
}

bool World::CommitStore() {
    if (!store_ || !store_->Dirty()) return true;
    // Retried every frame while it fails: logged when it starts, changes cause or ends.
    const auto& failure = store_->SaveFailure();
    // Copied before Commit, which may change the failure; empty means the last save did not fail.
    const std::string before = failure ? failure->cause() : std::string();
    try {
        store_->Commit();
        if (!before.empty()) WriteLog("preferences saved again");
        return true;
    } catch (const StoreError& e) {
        if (before.empty() || before != e.cause())
            WriteLog(std::string("error: preferences not saved: ") + e.what());
        return false;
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

// ---- root objects by scene ---------------------------------------------------------------

void World::Adopt(GameObject* root, int scene) {
    A::sceneIndex(*root) = scene;
    // A root has no parent to switch it off, so its own flag decides.
    A::activeInHierarchy(*root) = root->activeSelf();
    (scene < 0 ? keptRoots_ : activeRoots_).emplace_back(root);
    StructureChanged();
    lifecycle_.Adopted(root);
}

// Drops the reference held by the parent or root list, so the caller must hold its own while it
// still uses the object.
void World::Unroot(GameObject* go) {
    StructureChanged();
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
        // The hint serves both lists and may lie past the end of one, hence the clamp. From hint 5
        // the slots are tried in the order 5, 4, 6, 3, 7, so a neighbour of the last hole is found
        // at once.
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

// The object must already be out of its parent or root list, or it would be held twice.
void World::Reroot(GameObject* go) {
    int scene = A::sceneIndex(*go);
    (scene < 0 ? keptRoots_ : activeRoots_).emplace_back(go);
    StructureChanged();
}

void World::KeepAcrossLoads(GameObject* go) {
    while (A::parent(*go)) go = A::parent(*go);
    if (go->destroyed() || A::sceneIndex(*go) == -1) return;
    // Unroot releases the list's reference, which may be the last one.
    Ref<GameObject> keep(go);
    Unroot(go);
    // Every object carries its own scene index, so the whole tree is marked, not just the root.
    ForEachInTree(*go, [](GameObject& g) {
        A::sceneIndex(g) = -1;
        return true;
    });
    keptRoots_.push_back(keep);
    StructureChanged();
}

}  // namespace runtime
