// The level play manager and the level objects' managers and volumes: the briefing, pause and
// settings, the story countdown, the end of a level and the ways out, checkpoint courses.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/Preferences.h"
#include "flow/GunSelection.h"
#include "host/animation.h"
#include "host/audio.h"
#include "host/physics.h"
#include "host/render.h"
#include "host/scene.h"
#include "host/time.h"
#include "host/ui.h"
#include "host/vehicles.h"
#include "play/Checkpoint.h"
#include "play/CheckpointComplete.h"
#include "play/CheckpointController.h"
#include "play/GameManager.h"
#include "play/GameOver.h"
#include "play/LevelComplete.h"
#include "play/LevelManager.h"
#include "play/MissionFailed.h"
#include "play/StuntLevelManager.h"
#include "play/StuntsFinishing.h"
#include "runtime/scene/files.h"
#include "world_fixture.h"

using namespace host;
using namespace vyk;
using vyktest::Child;

namespace {

// The tests build a manager with `Manager`, call its button handlers or a volume's
// `OnTriggerEnter` directly, and run the world on for as long as the delayed effects need before
// looking at panels, time scale and preferences.
class LevelPlay : public vyktest::WorldTest {
  protected:
    // The scenes are empty and exist so that the loads asked for by Next, Replay and Main menu
    // have somewhere to land. They are registered before `Boot`.
    void SetUp() override {
        Scene("Start", [] {});
        Scene("Loading", [] {});
        Scene("MainMenu", [] {});
        Scene("GamePlayLowPolyNew", [] {});
        world().Boot();
    }

    // The menu's choice of mode, which outlives the menu scene.
    void Mode(int mode) {
        // A new object is made on each call and earlier ones are not removed here, so tests that
        // loop over modes rely on the latest choice being the one in force.
        GameObject::Create("Modes")->AddComponent<GunSelection>()->GunIndex = mode;
    }

    // A manager with every panel of the level scene, started.
    Ref<GameManager> Manager(int mode, int level = 1) {
        Mode(mode);
        // Stunt mode, 4, keeps its level in a preference of its own; the other modes share
        // `Level`. Both count from 1, while the message and time lists are indexed from 0.
        if (mode == 4)
            Preferences::Instance().setStuntlevels(level);
        else
            Preferences::Instance().setLevel(level);
        auto root = GameObject::Create("GameManager");
        // The root stays inactive while the fields are filled, so that the manager's start code
        // does not run against empty references. Activating it and running one frame then starts
        // it with everything in place.
        root->SetActive(false);
        auto gm = root->AddComponent<GameManager>();
        gm->dailPause = Hidden(root, "Pause");
        gm->dailGamePlay = Hidden(root, "HUD");
        gm->dailGameOver = Hidden(root, "GameOver");
        gm->dialLevelComplete = Hidden(root, "LevelComplete");
        gm->pnSetting = Hidden(root, "Settings");
        // Unlike the panels, the Next button begins active, so a test that finds it off knows that
        // the manager switched it off.
        gm->nextBtn = Child(root, "Next");
        gm->msnPanel = Hidden(root, "Briefing");
        gm->minimap = Hidden(root, "Minimap");
        gm->gameMsgs = Child(root, "BriefingText")->AddComponent<Text>();
        gm->conditiontext = Child(root, "Condition")->AddComponent<Text>();
        gm->m_text = Child(root, "Timer")->AddComponent<Text>();
        gm->pnWait = Hidden(root, "Wait")->AddComponent<Image>();
        auto listener = Child(root, "Listener");
        listener->AddComponent<AudioListener>();
        gm->AudioListner = listener;
        gm->_audiosrc = root->AddComponent<AudioSource>();
        gm->checkoint = AudioClip{"checkpoint", 0.2f};
        gm->WaterSplash = AudioClip{"splash", 0.2f};
        // There are two story messages and five stunt messages, so story level 7 is past the end
        // of its list and stunt level 3 picks "Loop".
        gm->Msg = {"Reach the docks", "Beat the clock"};
        gm->stuntMsg = {"Jump", "Jump higher", "Loop", "Drop", "The big one"};
        root->SetActive(true);
        world().Frame();
        return gm;
    }
    static Ref<GameObject> Hidden(const Ref<GameObject>& parent, const std::string& name) {
        auto g = Child(parent, name);
        g->SetActive(false);
        return g;
    }
    // This reads the listener component's own switch, not whether its object is active, since
    // pausing and ending a level silence the game through the component.
    static bool ListenerOn(const Ref<GameManager>& gm) {
        return gm->AudioListner->GetComponent<AudioListener>()->enabled();
    }
    // A collider of the given tag, as a trigger volume sees it.
    static Ref<BoxCollider> Visitor(const std::string& tag) {
        // Most tests hand this collider straight to a volume's handler, so no physics step is
        // needed and the visitor's position does not matter.
        auto g = GameObject::Create("Visitor " + tag);
        g->setTag(tag);
        return g->AddComponent<BoxCollider>();
    }
};

}  // namespace

// ---- the start, the briefing, pause and settings --------------------------------------------

TEST_F(LevelPlay, StartShowsTheHudTheMinimapAndTheStoryBriefing) {
    // Story level 2 takes the second message, which shows that the level is turned into a list
    // index by subtracting one.
    auto gm = Manager(1, 2);
    EXPECT_TRUE(gm->dailGamePlay->activeSelf());
    EXPECT_TRUE(gm->minimap->activeSelf());
    EXPECT_TRUE(gm->msnPanel->activeSelf());
    EXPECT_EQ(gm->gameMsgs->text, "Beat the clock");
    EXPECT_EQ(Time::timeScale(), 1);
    gm->HideMsnBriefingNow();
    EXPECT_FALSE(gm->msnPanel->activeSelf());
}

TEST_F(LevelPlay, TheBriefingByMode) {
    struct Case {
        int mode, level;
        // Only the stunt row has a message to show. Modes 2 and 3 have no briefing text, and a
        // story level beyond the list must give an empty text, not an out-of-range read.
        const char* text;
    } cases[] = {{4, 3, "Loop"}, {2, 1, ""}, {3, 1, ""}, {1, 7, ""}};  // level 7 has no message
    for (const auto& c : cases) {
        auto gm = Manager(c.mode, c.level);
        EXPECT_EQ(gm->gameMsgs->text, c.text) << "mode " << c.mode << " level " << c.level;
        // The manager is destroyed at once, so that the next case does not run with two of them in
        // the world.
        GameObject::DestroyImmediate(Ref<GameObject>(&gm->gameObject()));
    }
}

TEST_F(LevelPlay, TheWaitCoverFadesOutOverTwoRealSecondsWhateverTheTimeScale) {
    auto gm = Manager(3);
    // Pausing sets the time scale to 0, so a fade driven by scaled time would stand still. After 1
    // s the cover must still be clearly visible, and after 2.1 s in all it must be gone.
    gm->BtnPause();
    world().RunSeconds(1);
    EXPECT_GT(gm->pnWait->color.a, 0.3f);
    world().RunSeconds(1.1);
    EXPECT_NEAR(gm->pnWait->color.a, 0, 1e-3f);
}

TEST_F(LevelPlay, PauseResumeAndTheSettingsPanelSetTheTimeScale) {
    auto gm = Manager(3);
    // Pausing swaps the HUD for the pause panel and turns the listener off as well as stopping
    // time, and resuming has to undo all of these together.
    gm->BtnPause();
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(gm->dailPause->activeSelf());
    EXPECT_FALSE(gm->dailGamePlay->activeSelf());
    EXPECT_FALSE(ListenerOn(gm));
    gm->BtnResume();
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(gm->dailPause->activeSelf());
    EXPECT_TRUE(gm->dailGamePlay->activeSelf());
    EXPECT_TRUE(ListenerOn(gm));
    EXPECT_TRUE(LogHas("hiden large banner"));
    gm->SettingBtn();
    // The settings panel slows play to a tenth instead of stopping it. Choosing a scheme with
    // `Arrows` both closes the panel and restores full speed.
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.1f);
    EXPECT_TRUE(gm->pnSetting->activeSelf());
    gm->Arrows();
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(gm->pnSetting->activeSelf());
}

TEST_F(LevelPlay, ClosingTheSchemePanelKeepsTheSchemeAndPutsTheSpeedBack) {
    auto gm = Manager(3);
    gm->Steering();
    // From play, opened twice: closing goes back to full speed, not to the slowed one.
    gm->SettingBtn();
    // If the second press recorded the current scale again, it would remember 0.1 and closing
    // would leave the game slowed.
    gm->SettingBtn();
    gm->SettingClose();
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(gm->pnSetting->activeSelf());
    // `mobileController` is a static member of the car controller, so the chosen scheme can be
    // read with no car in the scene.
    EXPECT_EQ(host::CarController::mobileController, 2);
    // From the pause panel: still paused after closing.
    gm->BtnPause();
    gm->SettingBtn();
    gm->SettingClose();
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(gm->dailPause->activeSelf());
    // A close with the panel shut changes nothing.
    gm->BtnResume();
    // The last opening was made while paused, at time scale 0. A close that put the remembered
    // scale back without looking at whether the panel is open would freeze the resumed game.
    gm->SettingClose();
    EXPECT_EQ(Time::timeScale(), 1);
}

// ---- the story countdown --------------------------------------------------------------------

TEST_F(LevelPlay, TheCountdownShowsMinutesAndTwoDigitSeconds) {
    auto gm = Manager(1, 2);
    gm->timerbg = Child(Ref<GameObject>(&gm->gameObject()), "TimerBg");
    // Times are listed per level, so level 2 reads the second entry and the leading 0 belongs to
    // level 1.
    gm->m_leftTime = {0, 125};
    world().Frame();  // the frame's time is taken before the display
    // One frame takes the 125 s to just under it, and the fraction is dropped: 124 whole seconds
    // are 2 minutes and 4 seconds. In the same way 9.5 becomes "0:09", with the seconds padded to
    // two digits.
    EXPECT_EQ(gm->m_text->text, "2:04");
    EXPECT_TRUE(gm->timerbg->activeSelf());
    gm->m_leftTime[1] = 9.5f;
    world().Frame();
    EXPECT_EQ(gm->m_text->text, "0:09");
}

TEST_F(LevelPlay, TheLastSecondLosesTheLevelOnceWithItsText) {
    auto gm = Manager(1, 1);
    // The level is lost when less than a second remains, not at zero. After 1.2 s of the 2 s,
    // about 0.8 s is left and the text is already set; the panel and the stopped time are checked
    // a second later.
    gm->m_leftTime = {2};
    world().RunSeconds(1.2);
    EXPECT_FALSE(gm->minimap->activeSelf());
    EXPECT_EQ(gm->conditiontext->text, "GAMEOVER!  TIME IS OUT");
    world().RunSeconds(1);
    EXPECT_TRUE(gm->dailGameOver->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0);
    // The time stays below the limit on the frames that follow, so the log lines are counted to
    // show that the loss is not triggered again on each of them.
    int gameOvers = 0;
    for (const auto& line : world().LogLines()) gameOvers += line == "Game Over";
    EXPECT_EQ(gameOvers, 1);
}

TEST_F(LevelPlay, NoCountdownWithoutATimeAndNoneAfterLevelComplete) {
    auto untimed = Manager(1, 1);
    untimed->timerbg = Child(Ref<GameObject>(&untimed->gameObject()), "TimerBg");
    // A time of 0 means that the level has no clock, not that its time has run out. Three seconds
    // later nothing may have been shown or lost.
    untimed->m_leftTime = {0};
    world().RunSeconds(3);
    EXPECT_EQ(untimed->m_text->text, "");
    // Its clock's box is not left empty on screen.
    EXPECT_FALSE(untimed->timerbg->activeSelf());
    EXPECT_FALSE(untimed->dailGameOver->activeSelf());
    GameObject::DestroyImmediate(Ref<GameObject>(&untimed->gameObject()));

    auto gm = Manager(1, 1);
    // Completing the level before the next frame must stop the clock at once, so exactly 1.5 s is
    // still there three seconds later. Had it run on, the level would have been lost after being
    // won.
    gm->m_leftTime = {1.5f};
    gm->LevelComplete();
    world().RunSeconds(3);
    EXPECT_FALSE(gm->dailGameOver->activeSelf());
    EXPECT_TRUE(gm->dialLevelComplete->activeSelf());
    EXPECT_FLOAT_EQ(gm->m_leftTime[0], 1.5f);
}

TEST_F(LevelPlay, ThreeHitsOfPointFourEndTheCarOnTheThird) {
    auto gm = Manager(3);
    // Two hits leave 0.2 of a full health of 1, and the second of waiting proves that no delayed
    // game over is pending. The third hit takes more than is left and ends the level within 0.6 s.
    gm->DamagingCar(0.4f);
    gm->DamagingCar(0.4f);
    world().RunSeconds(1);
    EXPECT_FALSE(gm->dailGameOver->activeSelf());
    EXPECT_NEAR(gm->currentHealth, 0.2f, 1e-5f);
    gm->DamagingCar(0.4f);
    world().RunSeconds(0.6);
    EXPECT_TRUE(gm->dailGameOver->activeSelf());
    EXPECT_FALSE(gm->dailGamePlay->activeSelf());
    EXPECT_FALSE(ListenerOn(gm));
}

// ---- the end of a level and the ways out ------------------------------------------------------

TEST_F(LevelPlay, LevelCompleteShowsItsPanelAfterPointNineSeconds) {
    auto gm = Manager(1, 1);
    // `isLC` and the silenced listener change at once, while the panels wait. Checking at 0.8 s
    // and again at 1.0 s brackets the delay without depending on the exact frame.
    gm->LevelComplete();
    EXPECT_TRUE(gm->isLC);
    EXPECT_FALSE(ListenerOn(gm));
    world().RunSeconds(0.8);
    EXPECT_FALSE(gm->dialLevelComplete->activeSelf());
    world().RunSeconds(0.2);
    EXPECT_TRUE(gm->dialLevelComplete->activeSelf());
    EXPECT_FALSE(gm->dailGamePlay->activeSelf());
}

TEST_F(LevelPlay, OnlyTheLastStuntLevelHidesNext) {
    // With no `StuntLevelManager` in the scene, stunt level 5 counts as the last. Level 4 is tried
    // too, to show that Next stays available before it.
    for (int level : {4, 5}) {
        auto gm = Manager(4, level);
        gm->LevelComplete();
        EXPECT_EQ(gm->nextBtn->activeSelf(), level != 5) << "stunt level " << level;
        GameObject::DestroyImmediate(Ref<GameObject>(&gm->gameObject()));
    }
}

TEST_F(LevelPlay, TheStuntLevelManagersCoursesSayWhichIsTheLast) {
    auto courses = GameObject::Create("Stunt Levels")->AddComponent<StuntLevelManager>();
    // Six courses move the end from level 5 to level 6, so the list's length takes precedence over
    // the number used when there is no such manager.
    for (int i = 0; i < 6; ++i)
        courses->Levels.push_back(Child(Ref<GameObject>(&courses->gameObject()), "S"));
    for (int level : {5, 6}) {
        auto gm = Manager(4, level);
        gm->LevelComplete();
        EXPECT_EQ(gm->nextBtn->activeSelf(), level != 6) << "stunt level " << level;
        GameObject::DestroyImmediate(Ref<GameObject>(&gm->gameObject()));
    }
}

TEST_F(LevelPlay, NextRaisesTheLevelAndTheUnlockUpToTheLevelObjects) {
    auto levels = GameObject::Create("Levels")->AddComponent<LevelManager>();
    // The number of level objects is the ceiling for the unlock, so six of them let it rise to 6
    // and no further.
    for (int i = 0; i < 6; ++i)
        levels->Levels.push_back(Child(Ref<GameObject>(&levels->gameObject()), "L"));
    auto gm = Manager(1, 1);
    gm->NextBtn();
    // The level to play and the unlock are separate counters: one press takes the level from 1 to
    // 2 and the unlock from 0 to 1.
    EXPECT_EQ(Preferences::Instance().Level(), 2);
    EXPECT_EQ(Preferences::Instance().UnlockLevel(), 1);
    EXPECT_TRUE(gm->pnWait->gameObject().activeSelf());
    // A replay of level 1 and Next again: the unlock rises whichever level was played.
    Preferences::Instance().setLevel(1);
    gm->NextBtn();
    EXPECT_EQ(Preferences::Instance().UnlockLevel(), 2);
    // At the ceiling, another press must leave the unlock at 6, since a seventh level does not
    // exist.
    Preferences::Instance().setUnlockLevel(6);
    gm->NextBtn();
    EXPECT_EQ(Preferences::Instance().UnlockLevel(), 6);
    // The scene change asked for by `NextBtn` is looked at only after a frame has run.
    world().Frame();
    EXPECT_EQ(Scenes::ActiveName(), "Loading");
}

TEST_F(LevelPlay, ReplayAndTheMainMenuUnlockNothing) {
    auto gm = Manager(1, 1);
    gm->BtnReplay();
    world().Frame();
    EXPECT_EQ(Scenes::ActiveName(), "GamePlayLowPolyNew");
    // The replay has loaded the level scene anew, so a second manager is built to try the other
    // way out.
    auto again = Manager(1, 1);
    again->BtnPause();
    again->BtnMainMenu();
    // The time scale is global and outlives the scene, so leaving from the pause panel must put it
    // back to 1 or the menu would start frozen.
    EXPECT_EQ(Time::timeScale(), 1);
    world().Frame();
    EXPECT_EQ(Scenes::ActiveName(), "MainMenu");
    EXPECT_EQ(Preferences::Instance().UnlockLevel(), 0);
}

// ---- the level objects ------------------------------------------------------------------------

TEST_F(LevelPlay, OnlyTheChosenLevelObjectIsOn) {
    struct Case {
        bool testing;
        int testLevel, stored, expectedStored;
        std::vector<bool> on;
    } cases[] = {
        {false, 1, 3, 3, {false, false, true, false, false}},
        {false, 1, 0, 0, {false, false, false, false, false}},
        // Testing stores the test level and leaves the others as the scene has them (all on).
        {true, 2, 4, 2, {true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        Preferences::Instance().setLevel(c.stored);
        auto go = GameObject::Create("Levels");
        // The manager is kept from starting until its list and test fields are filled, because it
        // picks the level when it starts.
        go->SetActive(false);
        auto levels = go->AddComponent<LevelManager>();
        for (int i = 0; i < 5; ++i)
            levels->Levels.push_back(Child(go, "Level" + std::to_string(i + 1)));
        levels->isTesting = c.testing;
        levels->TestLevel = c.testLevel;
        go->SetActive(true);
        world().Frame();
        EXPECT_EQ(Preferences::Instance().Level(), c.expectedStored);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(levels->Levels[i]->activeSelf(), c.on[i]) << i;
        GameObject::DestroyImmediate(go);
    }
    EXPECT_TRUE(LogHas(".........Levels LEngth 5"));
}

TEST_F(LevelPlay, TheStuntManagerFollowsTheStuntLevel) {
    // The two preferences hold different levels on purpose of the check: a manager that read
    // `Level` would switch on the first object instead of the second.
    Preferences::Instance().setStuntlevels(2);
    Preferences::Instance().setLevel(1);
    auto go = GameObject::Create("Stunts");
    go->SetActive(false);
    auto levels = go->AddComponent<StuntLevelManager>();
    for (int i = 0; i < 3; ++i) levels->Levels.push_back(Child(go, "Stunt"));
    go->SetActive(true);
    world().Frame();
    EXPECT_FALSE(levels->Levels[0]->activeSelf());
    EXPECT_TRUE(levels->Levels[1]->activeSelf());
}

// ---- volumes ----------------------------------------------------------------------------------

TEST_F(LevelPlay, WhichTagsFinishWhichVolume) {
    struct Case {
        const char* volume;
        const char* tag;
        bool completes;
    } cases[] = {
        {"LevelComplete", "Player", true},         {"LevelComplete", "Helicopter", false},
        {"StuntsFinishing", "Player", true},       {"StuntsFinishing", "Helicopter", false},
        {"CheckpointComplete", "Player", true},    {"CheckpointComplete", "Helicopter", true},
        {"CheckpointComplete", "Untagged", false},
    };
    for (const auto& c : cases) {
        // Every row gets a fresh manager, because `isLC` stays set once a level is complete and
        // would make the later rows that expect false fail.
        auto gm = Manager(3);
        auto volume = GameObject::Create(c.volume);
        volume->AddComponent<BoxCollider>()->setTrigger(true);
        auto visitor = Visitor(c.tag);
        // The name is copied into a string so that `==` compares characters and not the addresses
        // of two literals.
        const std::string kind = c.volume;
        if (kind == "LevelComplete")
            volume->AddComponent<LevelComplete>()->OnTriggerEnter(*visitor);
        if (kind == "StuntsFinishing")
            volume->AddComponent<StuntsFinishing>()->OnTriggerEnter(*visitor);
        if (kind == "CheckpointComplete")
            volume->AddComponent<CheckpointComplete>()->OnTriggerEnter(*visitor);
        EXPECT_EQ(gm->isLC, c.completes) << c.volume << " " << c.tag;
        GameObject::DestroyImmediate(Ref<GameObject>(&gm->gameObject()));
        GameObject::DestroyImmediate(volume);
        GameObject::DestroyImmediate(Ref<GameObject>(&visitor->gameObject()));
    }
}

TEST_F(LevelPlay, TheFinishMarkerStopsAndIsNoLongerDrawn) {
    auto gm = Manager(1);
    // The animator and the renderer sit on the parent while the volume is its child, so the volume
    // has to look upwards to find what to stop and hide.
    auto marker = GameObject::Create("Marker");
    auto animator = marker->AddComponent<Animator>();
    auto renderer = marker->AddComponent<ShapeRenderer>();
    auto volume = Child(marker, "Finish");
    volume->AddComponent<LevelComplete>()->OnTriggerEnter(*Visitor("Player"));
    EXPECT_FALSE(animator->enabled());
    EXPECT_FALSE(renderer->enabled());
    EXPECT_TRUE(LogHas("MeshRenderer"));
}

TEST_F(LevelPlay, AFlagsBoardBelowItsVolumeIsHiddenWithItsPoleAndNothingElse) {
    auto gm = Manager(1);
    auto level = GameObject::Create("Level");
    // The pole is on the volume's own object, the board is below it, and the third renderer is a
    // sibling under the level. Hiding everything under the common parent would wrongly take the
    // sibling too.
    auto beside = Child(level, "Beside")->AddComponent<ShapeRenderer>();
    auto flag = Child(level, "Flag");
    auto pole = flag->AddComponent<ShapeRenderer>();
    auto board = Child(flag, "Marker")->AddComponent<ShapeRenderer>();
    flag->AddComponent<LevelComplete>()->OnTriggerEnter(*Visitor("Player"));
    EXPECT_FALSE(pole->enabled());
    EXPECT_FALSE(board->enabled());
    EXPECT_TRUE(beside->enabled());
}

TEST_F(LevelPlay, AFailureZoneLosesTheLevelForThePlayerOnly) {
    auto gm = Manager(1);
    auto zone = GameObject::Create("Zone")->AddComponent<MissionFailed>();
    zone->OnTriggerEnter(*Visitor("Enemy"));
    // The loss is shown only after a delay, so the test waits before concluding that the enemy had
    // no effect.
    world().RunSeconds(1);
    EXPECT_FALSE(gm->dailGameOver->activeSelf());
    zone->OnTriggerEnter(*Visitor("Player"));
    world().RunSeconds(1);
    EXPECT_TRUE(gm->dailGameOver->activeSelf());
}

TEST_F(LevelPlay, WaterSplashesOnceForEveryMatchingTag) {
    auto gm = Manager(3);
    auto water = GameObject::Create("Water")->AddComponent<GameOver>();
    // The list is walked to its end without stopping at the first match, so "Player" listed twice
    // gives two splashes for one entry. The helicopter matches no tag and leaves the count at 2.
    water->tags = {"Player", "Car", "Player"};
    water->OnTriggerEnter(*Visitor("Player"));
    EXPECT_EQ(Audio::PlayCount("splash"), 2);
    // The logged line is "water" followed directly by the name of the object that entered, here
    // "Visitor Player".
    EXPECT_TRUE(LogHas("waterVisitor Player"));
    water->OnTriggerEnter(*Visitor("Helicopter"));
    EXPECT_EQ(Audio::PlayCount("splash"), 2);
}

TEST_F(LevelPlay, ACarDrivenIntoTheWaterEndsTheLevelThroughThePhysics) {
    auto gm = Manager(3);
    auto water = GameObject::Create("Water");
    water->AddComponent<BoxCollider>()->setTrigger(true);
    // The pool is wide and stays around the origin, below the car's start at height 5. The car
    // needs its rigid body to fall, and two seconds cover both the fall and the delay before the
    // panel.
    water->transform().setLocalScale({20, 2, 20});
    water->AddComponent<GameOver>()->tags = {"Player"};
    auto car = GameObject::Create("Car");
    car->setTag("Player");
    car->transform().setPosition({0, 5, 0});
    car->AddComponent<BoxCollider>();
    car->AddComponent<Rigidbody>();
    world().RunSeconds(2);
    // One body with one collider enters once and its tag is listed once, so exactly one splash is
    // heard.
    EXPECT_EQ(Audio::PlayCount("splash"), 1);
    EXPECT_TRUE(gm->dailGameOver->activeSelf());
}

TEST_F(LevelPlay, ACourseShowsOneCheckpointAtATimeAndEndsShowingNone) {
    auto gm = Manager(1);
    auto course = GameObject::Create("Course");
    // The course is activated only after its gates are listed, so that its start can switch on the
    // first and switch off the rest.
    course->SetActive(false);
    auto controller = course->AddComponent<CheckpointController>();
    for (int i = 0; i < 3; ++i)
        controller->CheckpointsList.push_back(
            Child(course, "Gate" + std::to_string(i))->AddComponent<Checkpoint>());
    course->SetActive(true);
    world().Frame();
    auto shown = [&] {
        std::vector<bool> on;
        for (const auto& c : controller->CheckpointsList)
            on.push_back(c->gameObject().activeSelf());
        return on;
    };
    // `CheckpointId` is the index of the gate to be passed next. It starts at 0, so just the first
    // gate is on, and each gate passed by the player moves it on by one.
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    auto player = Visitor("Player");
    controller->CheckpointsList[0]->OnTriggerEnter(*Visitor("Enemy"));
    EXPECT_EQ(controller->CheckpointId, 0);
    controller->CheckpointsList[0]->OnTriggerEnter(*player);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    // The clip played is the one set in the manager's `checkoint` field, and the enemy's entry
    // before it made no sound.
    EXPECT_EQ(Audio::PlayCount("checkpoint"), 1);
    // A gate already passed counts no more.
    controller->CheckpointsList[0]->OnTriggerEnter(*player);
    // The passed gate is switched off, but its handler can still be called directly as here. It
    // must compare itself with the current gate, or the course would skip one.
    EXPECT_EQ(controller->CheckpointId, 1);
    controller->CheckpointsList[1]->OnTriggerEnter(*player);
    controller->CheckpointsList[2]->OnTriggerEnter(*player);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    // At the end the index equals the number of gates, so it no longer refers to an entry of the
    // list and must not be used to read one.
    EXPECT_EQ(controller->CheckpointId, 3);
}

TEST_F(LevelPlay, AnEmptyCourseShowsNothingAndAGoneManagerIsSafe) {
    auto controller = GameObject::Create("Course")->AddComponent<CheckpointController>();
    world().Frame();
    // With an empty list there is no first gate to take, so the current checkpoint stays a null
    // reference after the start.
    EXPECT_FALSE(controller->CurrentCheckpoint);
    // Volumes with no manager in the scene do nothing.
    auto gate = GameObject::Create("Gate")->AddComponent<Checkpoint>();
    // There is nothing to compare afterwards: the test passes if the handlers return normally when
    // no manager can be found.
    gate->OnTriggerEnter(*Visitor("Player"));
    GameObject::Create("Finish")->AddComponent<LevelComplete>()->OnTriggerEnter(*Visitor("Player"));
    GameObject::Create("Water")->AddComponent<GameOver>()->tags = {"Player"};
    world().Frame();
}

// ---- what the scene leaves out ------------------------------------------------------------------

TEST_F(LevelPlay, AMissingPartOfALevelLoadsAndTheCheckNamesIt) {
    const std::string dir = ::testing::TempDir() + "level_needs";
    std::filesystem::create_directories(dir);
    runtime::SceneLibrary lib(dir);
    lib.SetText("Start.json", R"({"objects": [
        {"name": "Water", "components": [{"type": "GameOver"}]},
        {"name": "Course", "components": [{"type": "CheckpointController"}]},
        {"name": "Levels", "components": [{"type": "LevelManager", "isTesting": true, "TestLevel": 3}]},
        {"name": "Fine", "components": [{"type": "BoxCollider", "isTrigger": true},
                                        {"type": "GameOver", "tags": ["Player"]}]}
    ]})");
    const auto report = lib.Check();
    // The count is asserted, not just expected, because the loop below reads four entries and
    // would run past the end of a shorter list.
    ASSERT_EQ(report.errors.size(), 4u);
    const char* expected[] = {
        "Start.json:2: /Water: GameOver.tags: no tags: nothing that enters the volume ends the "
        "level",
        "Start.json:3: /Course: CheckpointController.CheckpointsList: no checkpoints: the course "
        "shows none",
        "Start.json:4: /Levels: LevelManager.Levels: no level objects: no level is switched on, "
        "and Next unlocks nothing",
        "Start.json:4: /Levels: LevelManager.TestLevel: no level object 3 to test",
    };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NE(report.errors[i].find(expected[i]), std::string::npos) << report.errors[i];
    // In play the same scene loads, and its parts do what they do without the data.
    runtime::World w;
    // A second world plays the same scene from the library's source. Testing mode stores
    // `TestLevel` 3 even though there is no level object to switch on.
    w.SetSceneSource(lib.Source());
    w.Boot();
    w.RunFrames(2);
    EXPECT_TRUE(GameObject::Find("Water"));
    EXPECT_EQ(Preferences::Instance().Level(), 3);
}

TEST_F(LevelPlay, TheCheckNamesAVolumeNothingCanEnterAndAPanelWithNoWayOut) {
    const std::string dir = ::testing::TempDir() + "level_volumes";
    std::filesystem::create_directories(dir);
    runtime::SceneLibrary lib(dir);
    // A level scene: a player on foot, a car the player can drive (untagged while parked) and a
    // helicopter; the volumes each compare tags of their own.
    lib.SetText("City.json", R"({"objects": [
        {"name": "GameManager", "components": [{"type": "GameManager"}]},
        {"name": "Hero", "tag": "Player", "active": false, "components": [{"type": "CapsuleCollider"}]},
        {"name": "Car", "components": [{"type": "BoxCollider"}, {"type": "CarController"}]},
        {"name": "Heli", "tag": "Helicopter", "components": [{"type": "BoxCollider"}]},
        {"name": "Finish", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "LevelComplete"}]},
        {"name": "Pad", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "CheckpointComplete"}]},
        {"name": "Flag", "components": [{"type": "LevelComplete"}]},
        {"name": "Pool", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "GameOver", "tags": ["Plyer", "Boat"]}]},
        {"name": "Sea", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "GameOver", "tags": ["Plyer", "Helicopter"]}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "UiRect"}], "children": [
          {"name": "Offer", "active": false, "components": [
            {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Image"}]},
          {"name": "Pause", "active": false, "components": [
            {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Image"}], "children": [{"name": "Resume", "components": [{"type": "UiRect"}, {"type": "Button"}]}]},
          {"name": "Cover", "active": false, "components": [
            {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Image", "raycastTarget": false}]},
          {"name": "Badge", "active": false, "components": [{"type": "UiRect"}, {"type": "Image"}]}
        ]}
    ]})");
    const auto report = lib.Check();
    // Flag has no trigger collider, and neither of Pool's tags exists in the scene. Sea has the
    // same misspelt tag but passes, since one matching tag is enough. Finish is satisfied by Hero
    // although he is inactive. Of the hidden panels only Offer is named: Pause holds a button,
    // Cover lets touches through and Badge does not fill the screen.
    const char* expected[] = {
        "City.json:8: /Flag: LevelComplete.volume: no trigger collider on its object: nothing can "
        "enter the volume",
        "City.json:9: /Pool: GameOver.tags: no collider of the scene is tagged \"Plyer\", "
        "\"Boat\": "
        "nothing that can enter the volume sets it off",
        "/Canvas/Offer: Image.raycastTarget: a panel over the whole screen, shown later, without a "
        "button: once it shows, nothing takes the player out of it",
    };
    // Exactly three errors are required, so a false alarm about any of the sound objects fails the
    // test too, and the printed list shows which one it was.
    ASSERT_EQ(report.errors.size(), 3u) << ::testing::PrintToString(report.errors);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(report.errors[i].find(expected[i]), std::string::npos) << report.errors[i];
}
