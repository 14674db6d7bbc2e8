// The lifecycle, time, sequences, delayed calls and lifetimes of the runtime.
#include <gtest/gtest.h>

#include "host/object.h"
#include "host/registry.h"
#include "host/scene.h"
#include "host/services.h"
#include "host/statics.h"
#include "host/time.h"
#include "runtime/lifecycle.h"
#include "runtime/services/browser.h"
#include "world_fixture.h"

using namespace host;

namespace {

// Steps a runtime world through counted frames and checks in which order components get their
// calls, when waits, delayed calls and fixed steps fall due, how scenes change, and what is left
// once a world is gone. Probe handlers write "tag.event" strings through Note into whichever
// vector g_calls points at, so a test must set that pointer before the calls it wants to see and
// clear it before the vector dies. Waiter keeps its own marks, stamped with the frame number. Time
// is measured in frames, so the expected numbers follow from the frame rate: at 60 fps, half a
// second is 30 frames.
std::vector<std::string>* g_calls = nullptr;
// Drops the note while no log is set, so a Probe also works in tests that keep none, such as
// Statics.
void Note(const std::string& s) {
    if (g_calls) g_calls->push_back(s);
}

// The tag is read when a handler runs, not when the component is added. On an active object,
// created and enabled have already been noted as "p" by the time a test sets another tag; under an
// inactive object or a Hold they come later and carry the new one.
struct Probe : Component {
    std::string tag = "p";
    int updates = 0;
    void OnCreated() override { Note(tag + ".created"); }
    void OnEnabled() override { Note(tag + ".enabled"); }
    void OnDisabled() override { Note(tag + ".disabled"); }
    void OnStart() override { Note(tag + ".start"); }
    void OnUpdate() override {
        ++updates;
        Note(tag + ".update");
    }
    void OnDestroyed() override { Note(tag + ".destroyed"); }
    void Ping() { Note(tag + ".ping"); }
    void Count(int n) { Note(tag + ".count" + std::to_string(n)); }
    // Outlives any one world, which lets tests check both that a destroyed component is still
    // readable through it and that it is empty after its world ends.
    static inline Static<Ref<Probe>> instance;
};

struct Early : Probe {};
struct Late : Probe {};

struct Waiter : Component {
    std::vector<std::string> marks;
    // Goes through the three kinds of wait in turn: game time, real time, then a single frame.
    // Each mark records the frame in which the sequence resumed.
    Sequence Run() {
        marks.push_back("begin@" + std::to_string(Time::frameCount()));
        co_await Wait(1.0f);
        marks.push_back("game1@" + std::to_string(Time::frameCount()));
        co_await WaitRealtime(0.5f);
        marks.push_back("real@" + std::to_string(Time::frameCount()));
        co_await NextFrame();
        marks.push_back("frame@" + std::to_string(Time::frameCount()));
    }
    // Deactivating the object ends the sequence, but the body still runs on to its next co_await.
    // The first mark is therefore written and the second is not.
    Sequence SelfDeactivate() {
        co_await NextFrame();
        gameObject().SetActive(false);
        marks.push_back("after-deactivate");
        co_await NextFrame();
        marks.push_back("never");
    }
    void Tick() { marks.push_back("tick@" + std::to_string(Time::frameCount())); }
};

}  // namespace

// These strings are what SendMessage and Invoke look up. Count takes an int, which the sender
// passes wrapped in a Value.
VYK_REGISTER(Probe) {
    type.handler("Ping", &Probe::Ping).handler("Count", &Probe::Count);
}
// Lower numbers run first: Early at -10 comes before a plain Probe, and Late at 10 after it.
VYK_REGISTER(Early) {
    type.priority(-10);
}
VYK_REGISTER(Late) {
    type.priority(10);
}
VYK_REGISTER(Waiter) {
    type.handler("Tick", &Waiter::Tick);
}

class Lifecycle : public vyktest::WorldTest {
  protected:
    void SetUp() override {
        // Set before Boot, so that calls made while booting would be logged too.
        g_calls = &calls;
        world().Boot();
    }
    // The calls vector belongs to this derived fixture and is destroyed before anything the base
    // holds. Clearing the pointer here keeps a later Probe call from writing into a dead vector.
    void TearDown() override { g_calls = nullptr; }
    std::vector<std::string> calls;
};

TEST_F(Lifecycle, CreatedEnabledStartThenUpdateInOrder) {
    auto go = GameObject::Create("a");
    auto p = go->AddComponent<Probe>();
    EXPECT_EQ(calls, (std::vector<std::string>{"p.created", "p.enabled"}));
    // The first frame runs start and then an update as well, so two frames give one start and two
    // updates.
    world().Frame();
    world().Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"p.created", "p.enabled", "p.start", "p.update",
                                               "p.update"}));
}

TEST_F(Lifecycle, ComponentUnderInactiveObjectWaitsForFirstActivation) {
    auto parent = GameObject::Create("parent");
    parent->SetActive(false);
    auto child = GameObject::Create("child");
    child->transform().SetParent(&parent->transform());
    auto p = child->AddComponent<Probe>();
    world().Frame();
    EXPECT_TRUE(calls.empty());
    // Created was held back along with enabled. Both arrive inside this SetActive call, without
    // waiting for a frame.
    parent->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.created", "p.enabled"}));
    // Switching off and on again before the next frame repeats disabled and enabled but not
    // created, and start still waits for the frame.
    parent->SetActive(false);
    parent->SetActive(true);
    world().Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"p.created", "p.enabled", "p.disabled", "p.enabled",
                                               "p.start", "p.update"}));
}

TEST_F(Lifecycle, StartOnlyWhileEnabled) {
    auto go = GameObject::Create("a");
    auto p = go->AddComponent<Probe>();
    // Created and enabled have already run by now; what is held back is start, which must come
    // once after re-enabling rather than be lost.
    p->setEnabled(false);
    world().RunFrames(3);
    EXPECT_EQ(p->updates, 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "p.start"), 0);
    p->setEnabled(true);
    world().Frame();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "p.start"), 1);
    EXPECT_EQ(p->updates, 1);
}

TEST_F(Lifecycle, PriorityThenCreationOrderWithinAPhase) {
    auto go = GameObject::Create("a");
    // Added in the order late, p1, early, p2, so that neither creation order nor its reverse gives
    // the expected result; p1 before p2 shows the tie-break between equal priorities.
    auto l = go->AddComponent<Late>();
    l->tag = "late";
    auto p1 = go->AddComponent<Probe>();
    p1->tag = "p1";
    auto e = go->AddComponent<Early>();
    e->tag = "early";
    auto p2 = go->AddComponent<Probe>();
    p2->tag = "p2";
    calls.clear();
    world().Frame();
    // The first frame also holds the starts. Clearing again leaves a frame of updates alone to
    // compare.
    calls.clear();
    world().Frame();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"early.update", "p1.update", "p2.update", "late.update"}));
}

TEST_F(Lifecycle, DestroyAtEndOfFrameAndDestroyedObjectStaysReadable) {
    auto go = GameObject::Create("doomed");
    auto p = go->AddComponent<Probe>();
    Probe::instance = p;
    world().Frame();
    // Destroy only marks the object: it stays alive until the end of the next frame run.
    GameObject::Destroy(go);
    EXPECT_TRUE(p.alive());
    world().Frame();
    EXPECT_FALSE(p.alive());
    EXPECT_FALSE(go.alive());
    // Still readable through the static instance, and safe to call into.
    EXPECT_EQ(Probe::instance->tag, "p");
    EXPECT_EQ(Probe::instance->gameObject().name(), "doomed");
    Probe::instance->gameObject().SetActive(false);
    EXPECT_EQ(GameObject::Find("doomed"), nullptr);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "p.destroyed"), calls.end());
}

TEST_F(Lifecycle, ComponentMadeAndDestroyedInOneUpdateNeverStarts) {
    struct Maker : Component {
        void OnUpdate() override {
            // Frame numbers start at 1 for the first frame run, so this acts once, in the second.
            // Creation and destruction fall in the same update, and the object is gone before its
            // start would come.
            if (Time::frameCount() != 2) return;
            auto go = GameObject::Create("short-lived");
            go->AddComponent<Probe>()->tag = "short";
            GameObject::Destroy(go);
        }
    };
    GameObject::Create("maker")->AddComponent<Maker>();
    world().RunFrames(4);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "short.start"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "short.destroyed"), 1);
}

TEST_F(Lifecycle, DelayedDestroyWaitsGameTime) {
    auto go = GameObject::Create("later");
    GameObject::Destroy(go, 0.5f);
    // Half a second is 30 frames. After 29 the object must still live and after 31 it must be
    // gone, which leaves a frame on either side for rounding.
    world().RunFrames(29);
    EXPECT_TRUE(go.alive());
    world().RunFrames(2);
    EXPECT_FALSE(go.alive());
}

TEST_F(Lifecycle, SendMessageReachesHandlersWithoutRequiringOne) {
    auto go = GameObject::Create("a");
    go->AddComponent<Probe>();
    go->AddComponent<Waiter>();
    calls.clear();
    // Waiter has no "Ping" handler and is passed over. "Nobody" matches no component at all, and
    // that is not an error.
    go->SendMessage("Ping");
    go->SendMessage("Count", Value(3));
    go->SendMessage("Nobody");
    EXPECT_EQ(calls, (std::vector<std::string>{"p.ping", "p.count3"}));
}

TEST_F(Lifecycle, HandlerErrorsAreLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        // Never assigned, so each use through the arrow raises the error the test looks for in the
        // log.
        Ref<GameObject> missing;
        void OnUpdate() override { missing->SetActive(true); }
    };
    auto go = GameObject::Create("a");
    go->AddComponent<Thrower>();
    auto p = go->AddComponent<Probe>();
    world().RunFrames(2);
    EXPECT_EQ(p->updates, 2);
    EXPECT_TRUE(LogHas("NullReferenceException"));
}

// Activation runs by priority, parents before children within one; start and destroy run by
// priority, older components before newer within one.
TEST_F(Lifecycle, ActivationGoesByTheTreeDestroyByCreation) {
    auto parent = GameObject::Create("parent");
    parent->SetActive(false);
    auto child = vyktest::Child(parent, "child");
    // The child's components are made before the parent's, so tree order and creation order
    // disagree and the two halves of the test can tell them apart.
    child->AddComponent<Probe>()->tag = "child";
    child->AddComponent<Late>()->tag = "child-late";
    parent->AddComponent<Probe>()->tag = "parent";
    parent->AddComponent<Early>()->tag = "parent-early";
    calls.clear();
    // Early on the parent goes first by priority, then the two plain Probes with the parent
    // leading, then Late on the child.
    parent->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"parent-early.created", "parent-early.enabled",
                                               "parent.created", "parent.enabled", "child.created",
                                               "child.enabled", "child-late.created",
                                               "child-late.enabled"}));
    world().Frame();
    calls.clear();
    // Among equal priorities the child now leads, being older. The disabled calls all come before
    // the first destroyed call.
    GameObject::DestroyImmediate(parent);
    EXPECT_EQ(calls, (std::vector<std::string>{"parent-early.disabled", "child.disabled",
                                               "parent.disabled", "child-late.disabled",
                                               "parent-early.destroyed", "child.destroyed",
                                               "parent.destroyed", "child-late.destroyed"}));
}

TEST_F(Lifecycle, AHoldDefersCallsUntilTheOutermostEnds) {
    Ref<GameObject> kept, dropped, switchedOff;
    {
        runtime::Lifecycle::Hold outer;
        {
            runtime::Lifecycle::Hold inner;
            kept = GameObject::Create("kept");
            kept->AddComponent<Probe>()->tag = "kept";
            dropped = GameObject::Create("dropped");
            dropped->AddComponent<Probe>()->tag = "dropped";
            switchedOff = GameObject::Create("off");
            switchedOff->AddComponent<Probe>()->tag = "off";
        }
        // The inner hold has ended, but the outer one still keeps the calls back.
        EXPECT_TRUE(calls.empty());
        // Destroyed before its created call was delivered, so it gets no calls at all, not even
        // destroyed.
        GameObject::DestroyImmediate(dropped);
        switchedOff->SetActive(false);
        EXPECT_TRUE(calls.empty());
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"kept.created", "kept.enabled"}));
    // Its created call was not lost: being inactive when the hold ended, it was left waiting for
    // this first activation.
    switchedOff->SetActive(true);
    EXPECT_EQ(calls.back(), "off.enabled");
}

TEST(EndOfRun, WhatTheLastHandlersMakeGetsNoCalls) {
    // Static because a member function of a local class cannot use the enclosing function's
    // automatic variables.
    static std::vector<std::string> seen;
    struct Maker : Component {
        void OnDestroyed() override {
            seen.push_back("maker.destroyed");
            auto go = GameObject::Create("late");
            go->AddComponent<Probe>()->tag = "late";
        }
    };
    std::vector<std::string> calls;
    g_calls = &calls;
    {
        // The world ends with this block while g_calls still points at a live vector, so any call
        // to the late Probe would be caught.
        runtime::World w;
        w.Boot();
        GameObject::Create("maker")->AddComponent<Maker>();
        w.RunFrames(2);
    }
    g_calls = nullptr;
    EXPECT_EQ(seen, std::vector<std::string>{"maker.destroyed"});
    // The message is evaluated only on failure, so front() is not called on an empty vector.
    EXPECT_TRUE(calls.empty()) << calls.front();
}

class Timing : public vyktest::WorldTest {
  protected:
    void SetUp() override { world().Boot(); }
};

TEST_F(Timing, SequenceRunsAtOnceToFirstWaitAndResumesOnTime) {
    auto go = GameObject::Create("w");
    auto w = go->AddComponent<Waiter>();
    w->StartSequence(w->Run());
    ASSERT_EQ(w->marks, (std::vector<std::string>{"begin@0"}));
    world().RunFrames(60);
    // 1 s of game time at 60 fps is frame 60; 0.5 s of real time later is frame 90.
    EXPECT_EQ(w->marks.back(), "game1@60");
    // 30 frames for the real-time wait and one more for NextFrame: 60 + 31 = 91.
    world().RunFrames(31);
    EXPECT_EQ(w->marks, (std::vector<std::string>{"begin@0", "game1@60", "real@90", "frame@91"}));
}

TEST_F(Timing, TimeScaleZeroStopsGameWaitsButNotRealWaits) {
    auto go = GameObject::Create("w");
    auto w = go->AddComponent<Waiter>();
    w->StartSequence(w->Run());
    Time::setTimeScale(0);
    // The sequence stays at its first wait, which counts game time, so "begin" remains the one
    // mark. The real clock runs on: 120 frames at 60 fps are 2 s.
    world().RunFrames(120);
    EXPECT_EQ(w->marks.size(), 1u);
    EXPECT_FLOAT_EQ(Time::time(), 0.0f);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 2.0f, 1e-5);
}

TEST_F(Timing, SequenceEndsWhenItsObjectIsDeactivatedEvenFromWithin) {
    auto go = GameObject::Create("w");
    auto w = go->AddComponent<Waiter>();
    w->StartSequence(w->SelfDeactivate());
    world().RunFrames(5);
    // Reactivating the object must not revive the ended sequence.
    go->SetActive(true);
    world().RunFrames(5);
    EXPECT_EQ(w->marks, (std::vector<std::string>{"after-deactivate"}));
}

TEST_F(Timing, DelayedAndRepeatingCalls) {
    auto go = GameObject::Create("w");
    auto w = go->AddComponent<Waiter>();
    w->Invoke("Tick", 0.5f);
    world().RunFrames(40);
    EXPECT_EQ(w->marks, (std::vector<std::string>{"tick@30"}));
    w->marks.clear();
    // Asked for at frame 40: the first call is 60 frames later, at 100, then every 30. The one
    // after 130 would be at 160, past the last frame run here.
    w->InvokeRepeating("Tick", 1.0f, 0.5f);
    world().RunFrames(100);  // frames 41..140: due at 100, 130
    EXPECT_EQ(w->marks, (std::vector<std::string>{"tick@100", "tick@130"}));
    w->CancelInvoke("Tick");
    // Without the cancel, these frames up to 200 would bring ticks at 160 and 190.
    world().RunFrames(60);
    EXPECT_EQ(w->marks.size(), 2u);
    EXPECT_FALSE(w->IsInvoking("Tick"));
}

TEST_F(Timing, FixedStepIsTwoHundredthsOfGameTime) {
    struct Fixed : Component {
        int steps = 0;
        void OnFixedStep() override { ++steps; }
    };
    auto go = GameObject::Create("f");
    auto f = go->AddComponent<Fixed>();
    world().RunFrames(61);  // the first frame runs the start only... and a second of steps
    EXPECT_NEAR(f->steps, 50, 1);
    Time::setTimeScale(0.5f);
    int before = f->steps;
    // 60 frames at half speed are 0.5 s of game time, or 25 steps of 0.02 s. The tolerance of one
    // covers a step falling on the edge.
    world().RunFrames(60);
    EXPECT_NEAR(f->steps - before, 25, 1);
}

class Scenes : public vyktest::WorldTest {};

TEST_F(Scenes, LoadAtEndOfFrameKeepsSurvivorsAndResetsTimeScale) {
    // Scenes are set up before Boot, which enters the first one. Indices follow the order given,
    // so MainMenu is 1.
    Scene("Start", [] {
        GameObject::Create("start-object");
        auto keep = GameObject::Create("keeper");
        GameObject::DontDestroyOnLoad(keep);
    });
    Scene("MainMenu", [] { GameObject::Create("menu-object"); });
    world().Boot();
    auto startObject = GameObject::Find("start-object");
    ASSERT_TRUE(startObject);
    // Stopped on purpose: the load must still go through, and the scale must be back at 1
    // afterwards.
    Time::setTimeScale(0);
    // Only asks for the change; the old scene stays active until the frame ends.
    host::Scenes::Load("MainMenu");
    EXPECT_EQ(host::Scenes::ActiveName(), "Start");
    world().Frame();
    EXPECT_EQ(host::Scenes::ActiveName(), "MainMenu");
    EXPECT_EQ(host::Scenes::ActiveIndex(), 1);
    EXPECT_FALSE(startObject.alive());
    EXPECT_TRUE(GameObject::Find("keeper"));
    EXPECT_TRUE(GameObject::Find("menu-object"));
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(Scenes, BackgroundLoadStopsAtNineTenthsUntilAllowed) {
    Scene("Loading", [] {});
    Scene("GamePlayLowPolyNew", [] { GameObject::Create("city"); });
    world().Boot();
    auto load = host::Scenes::LoadAsync("GamePlayLowPolyNew");
    load->setAllowSceneActivation(false);
    // However many frames pass, progress holds at 0.9 and the scene's objects do not exist while
    // activation is refused.
    world().RunFrames(10);
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    EXPECT_FALSE(load->isDone());
    EXPECT_FALSE(GameObject::Find("city"));
    load->setAllowSceneActivation(true);
    world().Frame();
    EXPECT_TRUE(load->isDone());
    EXPECT_TRUE(GameObject::Find("city"));
}

TEST_F(Scenes, UnknownSceneIsLoggedAndNothingChanges) {
    world().Boot();
    // An unknown name does not throw; it is reported in the log and the active index stays as it
    // was.
    host::Scenes::Load("Nowhere");
    world().Frame();
    EXPECT_EQ(host::Scenes::ActiveIndex(), 0);
    EXPECT_TRUE(LogHas("no scene named 'Nowhere'"));
}

TEST(Statics, ResetWithTheWorld) {
    {
        runtime::World w;
        w.Boot();
        auto go = GameObject::Create("x");
        Probe::instance = go->AddComponent<Probe>();
        EXPECT_TRUE(Probe::instance);
    }
    // The static itself outlives the world, so the end of the world has to empty it; otherwise the
    // next world would start with a component from the last.
    EXPECT_FALSE(Probe::instance);
}

// Subsystems are found by type and the answer is kept: a world sees its own and one added later,
// whichever world asked last, and a new world in the place of a gone one sees none of the gone
// one's.
struct Counter : runtime::Subsystem {
    int n = 0;
};
TEST(Subsystems, EachWorldFindsItsOwnEvenInAGoneOnesPlace) {
    runtime::World a;
    // Asked before anything is added, so that a remembered "none" would show up as a failure
    // below.
    EXPECT_EQ(a.Get<Counter>(), nullptr);
    a.AddSubsystem(std::make_unique<Counter>());
    Counter* inA = a.Get<Counter>();
    ASSERT_NE(inA, nullptr);
    {
        runtime::World b;
        EXPECT_EQ(b.Get<Counter>(), nullptr);
        b.AddSubsystem(std::make_unique<Counter>());
        Counter* inB = b.Get<Counter>();
        ASSERT_NE(inB, nullptr);
        EXPECT_NE(inB, inA);
        EXPECT_EQ(a.Get<Counter>(), inA);
        EXPECT_EQ(b.Get<Counter>(), inB);
    }
    EXPECT_EQ(a.Get<Counter>(), inA);
    // Round 0 adds a Counter and round 1 does not. An answer remembered by the world's address
    // alone would hand the second world the first one's Counter.
    for (int i = 0; i < 2; ++i) {
        // The same place on the stack each time round.
        runtime::World c;
        EXPECT_EQ(c.Get<Counter>(), nullptr);
        if (i == 0) {
            c.AddSubsystem(std::make_unique<Counter>());
            EXPECT_NE(c.Get<Counter>(), nullptr);
        }
    }
    EXPECT_EQ(a.Get<Counter>(), inA);
}

// A search by type answers for the class of each component, base or derived, however the
// searches for different types follow one another.
struct Base : Component {};
struct Derived : Base {};
TEST(ComponentKinds, ASearchByTypeSeesTheClassTree) {
    runtime::World w;
    w.Boot();
    auto base = GameObject::Create("base");
    base->AddComponent<Base>();
    auto derived = GameObject::Create("derived");
    derived->AddComponent<Derived>();
    // The second round repeats each question after the others have been asked, so a kept answer
    // for one type must not leak into another.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(derived->GetComponent<Base>());
        EXPECT_TRUE(derived->GetComponent<Derived>());
        EXPECT_TRUE(base->GetComponent<Base>());
        EXPECT_FALSE(base->GetComponent<Derived>());
        EXPECT_FALSE(base->GetComponent<Probe>());
    }
}

TEST(Browser, OnlyAddressesWithASchemeAreOpened) {
    struct Case {
        const char* url;
        bool openable;
    };
    // The scheme need not be a web one, but something must follow it. A leading dash, a space or a
    // line break rules the text out even when an address is part of it.
    const Case cases[] = {
        {"https://example.com/privacy", true},
        {"market://details?id=com.vyk.game", true},
        {"itms-apps://itunes.apple.com/app/id1", true},
        {"--help", false},
        {"-x https://a", false},
        {"https://a b", false},
        {"https://a\n", false},
        {"example.com", false},
        {"https:", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(runtime::IsOpenableUrl(c.url), c.openable) << c.url;
}

TEST(SlowFrames, GameTimeAndFixedStepsKeepUpAtOneFramePerSecond) {
    runtime::WorldOptions slow;
    // Each frame is now a whole second, so it has to run about 50 fixed steps instead of at most
    // one.
    slow.fps = 1;
    runtime::World w(slow);
    w.Boot();
    struct Fixed : Component {
        int steps = 0;
        void OnFixedStep() override { ++steps; }
    };
    auto f = GameObject::Create("f")->AddComponent<Fixed>();
    w.RunFrames(10);
    EXPECT_NEAR(Time::time(), 10.0f, 1e-4);
    // 10 s at 50 steps a second make 500; the margin of 50 is one frame's worth of steps.
    EXPECT_NEAR(f->steps, 500, 50);  // the first frame only starts the component
}

TEST_F(Scenes, IsChildOfFollowsTheTreeAsItChanges) {
    world().Boot();
    auto a = host::GameObject::Create("A");
    auto b = vyktest::Child(a, "B");
    auto c = vyktest::Child(b, "C");
    auto other = host::GameObject::Create("Other");
    EXPECT_TRUE(c->transform().IsChildOf(a->transform()));
    // A transform counts as a child of itself.
    EXPECT_TRUE(a->transform().IsChildOf(a->transform()));
    EXPECT_FALSE(a->transform().IsChildOf(c->transform()));
    EXPECT_FALSE(c->transform().IsChildOf(other->transform()));
    // No frame runs between the move and the checks, so the answers must change at once.
    c->transform().SetParent(&other->transform());
    EXPECT_FALSE(c->transform().IsChildOf(a->transform()));
    EXPECT_TRUE(c->transform().IsChildOf(other->transform()));
}
