#pragma once
// The headless runtime: one run of the game. It boots the first scene, runs frames (the order of
// their steps is World::Frame, and docs/architecture.md), switches scenes and quits; the
// lifecycle of components is runtime/lifecycle.h, what runs later runtime/schedule.h.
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
#include "runtime/lifecycle.h"
#include "runtime/schedule.h"
#include "runtime/services/store.h"

namespace runtime {

using host::Ref;

class World;
namespace detail {
struct WorldAccess;
}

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
    // With systemClock: the calendar clock's reading at the start of the run, in seconds since
    // 2020, from which it then runs with the run's own real time (a recorded session replays the
    // days it saw); below 0 the system's clock is read every time.
    int64_t calendarStart = -1;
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
    // The scenes by build index; the game's own list (scenes/build-list.txt) unless set.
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
    // Moves whenever the scenes' structure changes: an object made or destroyed, a component
    // added or removed, an object moved in the tree (a new parent, another place among its
    // siblings, kept across loads), a World made or ended. Shared by every World of the process,
    // so a value never comes back: a list of objects kept while it stays the same holds no freed
    // object. Activation and enabling do not move it.
    static uint64_t structureVersion();
    static void StructureChanged();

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

    // ---- time, as the game reads it
    int frameCount() const { return frame_; }
    double gameTime() const { return inFixed_ ? fixedTime_ : gameTime_; }
    double realTime() const { return realTime_; }
    double levelTime() const { return gameTime_ - levelStart_; }
    float deltaTime() const { return inFixed_ ? float(kFixedStep) : float(delta_); }
    float unscaledDeltaTime() const { return float(unscaledDelta_); }
    float timeScale() const { return timeScale_; }

    // ---- store
    void SetStore(std::shared_ptr<PrefStore> store) { store_ = std::move(store); }
    PrefStore& store();
    std::shared_ptr<PrefStore> sharedStore() const { return store_; }
    // Commits the store if it changed; a failure is logged, and the changes are kept and
    // retried (the store tells why it cannot save: PrefStore::SaveFailure). Returns true when
    // nothing is left unsaved.
    bool CommitStore();

    // ---- subsystems
    template <class S>
    S* Get() const {
        for (const auto& s : subsystems_)
            if (auto* p = dynamic_cast<S*>(s.get())) return p;
        return nullptr;
    }

    // ---- the log and the services' way in
    void WriteLog(std::string_view line);
    const std::vector<std::string>& LogLines() const { return log_; }
    // Every web or store address the game opened, in order.
    const std::vector<std::string>& OpenedUrls() const { return urls_; }
    // Runs fn on the main thread at the start of the next frame. Safe from any thread: the
    // services report through it.
    void Post(std::function<void()> fn);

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
    // The object model, the host functions and the sandboxes reach the rest through this
    // (runtime/access.h).
    friend struct detail::WorldAccess;

    struct PendingLoad {
        int index;
        Ref<host::SceneLoad> async;
    };

    // ---- the steps of a frame
    void RunPosted();
    void AdvanceTime();
    void RunFixedSteps();
    void EndOfFrame();
    void AdvanceLoads();
    void SwitchScene(int index);
    void UnloadScene(int scene);
    void Teardown();

    // ---- root objects by scene
    void Adopt(host::GameObject* root, int scene);  // a new root in a scene
    void KeepAcrossLoads(host::GameObject* root);
    void Unroot(host::GameObject* go);
    void Reroot(host::GameObject* go);
    void CloseRootHoles();

    WorldOptions options_;
    std::vector<std::string> buildList_;
    SceneSource source_;
    bool booted_ = false;
    int activeIndex_ = -1;
    // Where GameObject::Create puts new roots.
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

    Lifecycle lifecycle_{*this};
    Schedule schedule_{*this};

    std::shared_ptr<PrefStore> store_;
    std::vector<std::string> log_;
    std::mt19937 rng_;
    std::vector<std::string> urls_;
    std::vector<host::Ref<host::GameObject>> moved_;
    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    std::function<void(World&)> observer_;
    World* previous_ = nullptr;
};

}  // namespace runtime
