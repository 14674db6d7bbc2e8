#pragma once
// The headless runtime: scenes, objects, the lifecycle, time, sequences and delayed calls.
//
// One World runs at a time; the host functions that game code calls reach it through
// World::Current(). Destroying a World ends the run: every object is destroyed, every static
// instance of the game reset, and all memory freed.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <typeindex>
#include <vector>

#include "host/object.h"
#include "host/registry.h"
#include "host/scene.h"
#include "host/sequence.h"
#include "runtime/store.h"

namespace runtime {

using host::Ref;

class World;

// A piece of the runtime that takes part in every frame (physics, UI animation...).
class Subsystem {
  public:
    virtual ~Subsystem() = default;
    // After the fixed-step handlers of one fixed step.
    virtual void FixedStep(World&) {}
    // After the frame updates, sequences and delayed calls, before the after-update handlers.
    virtual void AfterUpdate(World&) {}
    // At the end of the frame, before objects are freed.
    virtual void EndOfFrame(World&) {}
};

// Creates one of each registered subsystem for every new World.
using SubsystemFactory = std::unique_ptr<Subsystem> (*)();
struct SubsystemRegistration {
    explicit SubsystemRegistration(SubsystemFactory f);
};

struct WorldOptions {
    int fps = 60;
    uint32_t seed = 1;
    bool development = false;
    std::string platform = "linux";
    std::string identifier = "com.vyk.game";
    bool echoLog = false;
    // Open web and store addresses in the system browser (a window); headless they are only
    // recorded.
    bool openUrls = false;
    // Kits that measure days (the daily reward) use the system's calendar clock instead of the
    // run's simulated real time.
    bool systemClock = false;
};

// Builds the objects of a scene (GameObject::Create puts them into the scene being loaded).
// Returns false when it knows no such scene.
using SceneSource = std::function<bool(int buildIndex, const std::string& name)>;

class World {
  public:
    static constexpr double kFixedStep = 0.02;

    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* CurrentOrNull();

    const WorldOptions& options() const { return options_; }

    // ---- scenes
    // Start scene, "MainMenu", "GamePlay", "GamePlayLowPolyNew", tutorial, "Loading".
    static std::vector<std::string> DefaultBuildList();
    void SetBuildList(std::vector<std::string> names);
    const std::vector<std::string>& BuildList() const { return buildList_; }
    void SetSceneSource(SceneSource source);
    // Loads build index 0 now.
    void Boot();
    bool booted() const { return booted_; }
    // Requests a load at the end of the frame; false (and an error logged) for an unknown scene.
    bool RequestLoad(int buildIndex);
    Ref<host::SceneLoad> RequestLoadAsync(int buildIndex);
    int activeSceneIndex() const { return activeIndex_; }
    std::string activeSceneName() const;
    // Root objects: the active scene's, then the survivors'.
    std::vector<host::GameObject*> Roots() const;
    // Where GameObject::Create puts new roots.
    int creationScene() const { return creationScene_; }

    // ---- running
    void Frame();
    // Called at the very end of every frame, once everything of the frame is done (a window
    // draws the frame there).
    void SetFrameObserver(std::function<void(World&)> observer) { observer_ = std::move(observer); }
    void RunFrames(int n);
    // Runs frames for that many seconds of real time.
    void RunSeconds(double seconds);
    // Quit as a player would: quit handlers, then the store is saved. Idempotent.
    void Quit();
    bool quitting() const { return quitting_; }
    void RequestQuit() { quitRequested_ = true; }

    // ---- time
    int frameCount() const { return frame_; }
    double gameTime() const { return inFixed_ ? fixedTime_ : gameTime_; }
    double realTime() const { return realTime_; }
    double levelTime() const { return gameTime_ - levelStart_; }
    float deltaTime() const { return inFixed_ ? float(kFixedStep) : float(delta_); }
    float unscaledDeltaTime() const { return float(unscaledDelta_); }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }

    // ---- store
    void SetStore(std::shared_ptr<PrefStore> store) { store_ = std::move(store); }
    PrefStore& store();
    std::shared_ptr<PrefStore> sharedStore() const { return store_; }
    // Commits the store if it changed; a failure is logged, and the changes are kept and
    // retried (the store tells why it cannot save: PrefStore::SaveFailure).
    void CommitStore();

    // ---- services
    void WriteLog(std::string_view line);
    const std::vector<std::string>& LogLines() const { return log_; }
    void ClearLog() { log_.clear(); }
    uint32_t NextRandom() { return rng_(); }
    std::vector<std::string>& OpenedUrls() { return urls_; }

    // Runs fn on the main thread at the start of the next frame. Safe from any thread.
    void Post(std::function<void()> fn);

    template <class S>
    S* Get() const {
        for (const auto& s : subsystems_)
            if (auto* p = dynamic_cast<S*>(s.get())) return p;
        return nullptr;
    }
    void AddSubsystem(std::unique_ptr<Subsystem> s) { subsystems_.push_back(std::move(s)); }

    // ---- the object model (used by host/object.cpp)
    void Adopt(host::GameObject* root, int scene);  // a new root in a scene
    void Activate(host::GameObject* root);
    void Deactivate(host::GameObject* root);
    void ComponentAdded(host::Component* c);
    void ComponentEnabledChanged(host::Component* c);
    void DestroyNow(host::GameObject* go);
    void DestroyNow(host::Component* c);
    void DestroyLater(Ref<host::GameObject> go, float delay);
    void DestroyLater(Ref<host::Component> c, float delay);
    void KeepAcrossLoads(host::GameObject* root);
    void Unroot(host::GameObject* go);
    void Reroot(host::GameObject* go);
    // While held, new objects get no lifecycle calls; they run when the hold ends.
    void HoldLifecycle();
    void ReleaseLifecycle();
    bool holding() const { return hold_ > 0; }
    uint64_t NextOrder() { return ++order_; }

    host::SequenceId StartSequence(host::Component* owner, host::Sequence s);
    void StopSequence(host::Component* owner, host::SequenceId id);
    void StopSequences(host::Component* owner);
    void Invoke(host::Component* owner, std::string_view handler, float delay, float interval);
    void CancelInvoke(host::Component* owner, std::string_view handler /* empty: all */);
    bool IsInvoking(const host::Component* owner, std::string_view handler) const;

    // Runs a handler, catching and logging what it throws, as an engine would.
    template <class F>
    void Guard(const host::Component* c, const char* what, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            ReportError(c, what, e.what());
        } catch (...) {
            ReportError(c, what, "unknown error");
        }
    }
    void ReportError(const host::Component* c, const char* what, const char* message);

  private:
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
    struct SequenceState {
        host::SequenceId id;
        host::Component* owner;
        host::Sequence::Handle handle;
        double until = 0;
        int suspendedFrame = 0;
        bool running = false;
        bool cancelled = false;
    };
    struct InvokeState {
        host::Component* owner;
        std::string handler;
        double due;
        double interval;  // < 0: once
        uint64_t seq;
        bool cancelled = false;
    };
    struct DelayedDestroy {
        Ref<host::GameObject> go;
        Ref<host::Component> c;
        double due;
    };
    struct PendingLoad {
        int index;
        Ref<host::SceneLoad> async;
    };

    void RunStartPhase();
    template <class F>
    void RunPhase(PhaseList& list, F&& call, const char* what);
    void RunSequences();
    void Resume(SequenceState& s);
    void RunInvokes();
    void EndOfFrame();
    void SwitchScene(int index);
    void UnloadScene(int scene);
    void EnterLists(host::Component* c);
    void LeaveLists(host::Component* c);
    void CallEnabled(host::Component* c);
    void CallDisabled(host::Component* c);
    void CollectActive(host::GameObject* go, std::vector<host::Component*>& out);
    void DestroyTree(host::GameObject* go);
    void DestroyComponentState(host::Component* c);
    void FreeUnreferenced();
    void CloseRootHoles();
    void Teardown();

    WorldOptions options_;
    std::vector<std::string> buildList_;
    SceneSource source_;
    bool booted_ = false;
    int activeIndex_ = -1;
    int creationScene_ = -1;
    // Roots by scene: the active scene, and the survivors (scene -1).
    std::vector<Ref<host::GameObject>> activeRoots_;
    std::vector<Ref<host::GameObject>> keptRoots_;
    // Empty slots left in the root lists by Unroot, and where the last one was made.
    size_t rootHoles_ = 0;
    size_t rootHint_ = 0;
    std::vector<PendingLoad> asyncLoads_;
    int pendingLoad_ = -1;

    int frame_ = 0;
    double gameTime_ = 0, fixedTime_ = 0, realTime_ = 0, levelStart_ = 0;
    double delta_ = 0, unscaledDelta_ = 0, fixedAccumulator_ = 0;
    float timeScale_ = 1;
    bool inFixed_ = false;
    bool quitting_ = false, quitRequested_ = false;

    PhaseList fixed_, update_, late_;
    // Counted: a queued component that is destroyed before its first frame stays readable until
    // the start phase skips it.
    std::vector<Ref<host::Component>> startQueue_;
    std::vector<std::unique_ptr<SequenceState>> sequences_;
    host::SequenceId nextSequence_ = 0;
    std::vector<InvokeState> invokes_;
    uint64_t invokeSeq_ = 0;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Ref<host::GameObject>> endOfFrameDestroys_;
    std::vector<Ref<host::Component>> endOfFrameComponentDestroys_;
    int hold_ = 0;
    std::vector<Ref<host::GameObject>> heldRoots_;
    uint64_t order_ = 0;

    std::shared_ptr<PrefStore> store_;
    std::vector<std::string> log_;
    std::mt19937 rng_;
    std::vector<std::string> urls_;
    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    std::function<void(World&)> observer_;
    World* previous_ = nullptr;
};

}  // namespace runtime
