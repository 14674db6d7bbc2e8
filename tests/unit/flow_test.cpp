// The tutorial gate, the controls tutorial, the loading screens and the level lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "data/Preferences.h"
#include "flow/ControlsTutorial.h"
#include "flow/GunSelection.h"
#include "flow/LevelSelection.h"
#include "flow/LoadTutorial.h"
#include "flow/Loading.h"
#include "flow/StatusCheck.h"
#include "flow/StuntLevelSelection.h"
#include "flow/TutorialComplete.h"
#include "host/animation.h"
#include "host/audio.h"
#include "host/prefs.h"
#include "host/scene.h"
#include "host/services.h"
#include "menu/CanvasMenu.h"
#include "world_fixture.h"

using namespace host;
using namespace vyk;

namespace {

using vyktest::Child;

// The cases build their objects by hand and wire the fields first, then run a frame so that the
// components start with those fields in place.
class FlowTest : public vyktest::WorldTest {
  protected:
    // A menu whose click is counted, as the level lists and the mode panel play it.
    Ref<CanvasMenu> Menu() {
        auto go = GameObject::Create("Menu");
        go->AddComponent<AudioSource>();
        auto menu = go->AddComponent<CanvasMenu>();
        menu->buttonSound = AudioClip{"click", 0.1f};
        return menu;
    }
    // The count goes by the clip's name and is never reset within a case, so a case either starts
    // from no clicks or subtracts an earlier count.
    int Clicks() const { return Audio::PlayCount("click"); }
};

}  // namespace

// ---- the tutorial gate ----------------------------------------------------------------------

struct GateCase {
    bool tutorialDone;
    // The index does not follow the order in which the case registers its scenes: the tutorial is
    // registered third but expected at 4.
    int expectedScene;
};

class TutorialGate : public FlowTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(TutorialGate, LeadsToTheMenuOnlyAfterTheTutorial) {
    Scene("Start", [] { GameObject::Create("Gate")->AddComponent<LoadTutorial>(); });
    Scene("MainMenu", [] {});
    Scene("Tutorial", [] {});
    // The flag is stored before Boot, because the gate decides as soon as its scene runs.
    if (GetParam().tutorialDone) world().store().SetInt("Tutorial", 1);
    world().Boot();
    // Two frames leave room for the gate to start and ask for a scene, and for that scene to
    // become the active one.
    world().RunFrames(2);
    EXPECT_EQ(host::Scenes::ActiveIndex(), GetParam().expectedScene);
}

INSTANTIATE_TEST_SUITE_P(Flow, TutorialGate,
                         ::testing::Values(GateCase{false, 4}, GateCase{true, 1}));

// ---- the controls tutorial ------------------------------------------------------------------

class Tutorial : public FlowTest {
  protected:
    void SetUp() override {
        world().Boot();
        auto root = GameObject::Create("Tutorial");
        tutorial = root->AddComponent<ControlsTutorial>();
        tutorial->poppup = Child(root, "Welcome");
        // The popups, panels and steps start switched off, so a case that finds one active knows
        // that a component switched it on.
        tutorial->poppup->SetActive(false);
        for (int i = 0; i < 12; ++i) {
            auto step = Child(root, "Step" + std::to_string(i));
            step->SetActive(false);
            tutorial->Tutorials.push_back(step);
            // buttons[i] is the check on Tutorials[i], so pressing the buttons in order walks
            // through the steps in order.
            buttons.push_back(step->AddComponent<StatusCheck>());
        }
        auto end = GameObject::Create("End");
        // Nothing here links the tutorial to this object. The tutorial has to reach it by itself
        // when the last step is done.
        done = end->AddComponent<TutorialComplete>();
        done->pop = Child(end, "Popup");
        done->pop->SetActive(false);
        done->OkButton = Child(end, "Ok");
        done->OkButton->SetActive(false);
        done->complete = Child(end, "Title")->AddComponent<Text>();
        done->te = Child(end, "Label")->AddComponent<Text>();
        done->pnloading = Child(end, "Loading");
        done->pnloading->SetActive(false);
        // The first frame starts the components and brings up the welcome, which the first case
        // checks before it presses anything.
        world().Frame();
    }
    Ref<ControlsTutorial> tutorial;
    std::vector<Ref<StatusCheck>> buttons;
    Ref<TutorialComplete> done;
};

TEST_F(Tutorial, WelcomeThenStepsOneButtonPressOnlyOnce) {
    EXPECT_TRUE(tutorial->poppup->activeSelf());
    tutorial->Ok();
    EXPECT_FALSE(tutorial->poppup->activeSelf());
    EXPECT_TRUE(tutorial->Tutorials[0]->activeSelf());
    buttons[0]->BtnFn();
    // The second press of the same button must change nothing. If it counted, the index would be 2
    // and the second step would be skipped.
    buttons[0]->BtnFn();
    EXPECT_EQ(tutorial->index, 1);
    EXPECT_TRUE(tutorial->Tutorials[1]->activeSelf());
    EXPECT_FALSE(tutorial->Tutorials[2]->activeSelf());
}

TEST_F(Tutorial, TheTwelfthAdvanceEndsItAndThePopupFollowsThreeSecondsLater) {
    tutorial->Ok();
    // Eleven presses take the index from 0 to 11, the last step. The twelfth takes it to 12, one
    // past the end of the list, which finishes the tutorial.
    for (int i = 0; i < 11; ++i) buttons[i]->BtnFn();
    EXPECT_TRUE(tutorial->Tutorials[11]->activeSelf());
    EXPECT_FALSE(done->pop->activeSelf());
    buttons[11]->BtnFn();
    EXPECT_EQ(tutorial->index, 12);
    // The two checks at 2.9 s and 3.1 s close in on the delay of 3 s from both sides.
    world().RunSeconds(2.9);
    EXPECT_FALSE(done->pop->activeSelf());
    world().RunSeconds(0.2);
    EXPECT_TRUE(done->pop->activeSelf());
    EXPECT_TRUE(done->OkButton->activeSelf());
    EXPECT_EQ(done->complete->text, "Congratulation Tutorial Complete");
    EXPECT_EQ(done->te->text, "Complete");
}

TEST_F(Tutorial, ConfirmingTheEndOpensTheGateForGood) {
    // The end can be confirmed without playing the steps. It stores 1 under "Tutorial", the same
    // key and value that send the gate to the main menu at the next start.
    done->OkT();
    EXPECT_EQ(Prefs::GetInt("Tutorial"), 1);
    EXPECT_TRUE(done->pnloading->activeSelf());
}

// ---- the loading screen ---------------------------------------------------------------------

class LoadingScreen : public FlowTest {};

TEST_F(LoadingScreen, FillsInStepsAndActivatesTheCityWhenFull) {
    // Boot needs a first scene to open; the loading screen is then loaded from it by name.
    Scene("Start", [] {});
    Scene("Loading", [] {
        auto go = GameObject::Create("Loader");
        auto bar = GameObject::Create("Bar")->AddComponent<Image>();
        bar->setFillAmount(0);
        auto l = go->AddComponent<Loading>();
        l->sceneToLoad = "GamePlayLowPolyNew";
        l->fillImag = bar;
    });
    Scene("GamePlayLowPolyNew", [] { GameObject::Create("City"); });
    world().Boot();
    host::Scenes::Load("Loading");
    world().Frame();
    ASSERT_EQ(host::Scenes::ActiveName(), "Loading");
    EXPECT_TRUE(LogHas("show_larg_banner"));
    // The first step finds the load at 0 and fills to that; 1.5 s later the load waits at 0.9.
    world().RunSeconds(1.6);
    // At 1.6 s the second step has passed but the bar is not full, so the city must not be active
    // and the banner must still be up. By 2.6 s the bar has filled and the banner is hidden.
    EXPECT_EQ(host::Scenes::ActiveName(), "Loading");
    EXPECT_FALSE(LogHas("hiden large banner"));
    world().RunSeconds(1.0);
    EXPECT_TRUE(LogHas("hiden large banner"));
    // The switch of scene takes effect in the frames after the bar is full, not in the step that
    // fills it.
    world().RunFrames(2);
    EXPECT_EQ(host::Scenes::ActiveName(), "GamePlayLowPolyNew");
    EXPECT_TRUE(GameObject::Find("City"));
}

// ---- the level lists -------------------------------------------------------------------------

struct LockCase {
    // The stored level counts from 0 and opens one button more than its value: 0 opens the first,
    // 3 opens four and 11 opens all twelve.
    int unlock;
    int open;  // buttons 0..open-1 are open
};

class LevelLocks : public FlowTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LevelLocks, ButtonsBeyondTheUnlockLevelAreLockedInBothLists) {
    world().store().SetInt("_LevelUnlock", GetParam().unlock);
    world().Boot();
    auto story = GameObject::Create("Story")->AddComponent<LevelSelection>();
    auto stunt = GameObject::Create("Stunt")->AddComponent<StuntLevelSelection>();
    // Both lists share a base class, so the same loop fills the one and the other, and a second
    // loop checks them against the same rule.
    for (LevelList* list :
         {static_cast<LevelList*>(story.get()), static_cast<LevelList*>(stunt.get())}) {
        for (int k = 0; k < 12; ++k) {
            auto b = Child(Ref<GameObject>(&list->gameObject()), "Level" + std::to_string(k + 1));
            // Every other lock starts shown, so some start right and some wrong in each case. The
            // list has to set both states and not just add the missing locks.
            Child(b, "_lock")->SetActive(k % 2 == 0);  // whatever the scene shows at first
            list->Levels.push_back(b->AddComponent<Button>());
        }
    }
    world().Frame();
    for (LevelList* list :
         {static_cast<LevelList*>(story.get()), static_cast<LevelList*>(stunt.get())}) {
        for (int k = 0; k < 12; ++k) {
            const bool open = k < GetParam().open;
            EXPECT_EQ(list->Levels[k]->interactable, open) << k;
            // The lock is the reverse of the button: with an unlock level of 3, buttons 0 to 3 are
            // usable without a lock, and 4 to 11 are locked. Find also has to return a lock that
            // is switched off.
            EXPECT_EQ(list->Levels[k]->transform().Find("_lock")->gameObject().activeSelf(), !open)
                << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Flow, LevelLocks,
                         ::testing::Values(LockCase{0, 1}, LockCase{3, 4}, LockCase{11, 12}));

TEST_F(FlowTest, DevelopmentBuildOpensEveryLevel) {
    // The fixture's world is destroyed before its replacement is made, so that two worlds never
    // exist side by side.
    world_.reset();
    runtime::WorldOptions dev;
    dev.development = true;
    world_ = std::make_unique<runtime::World>(dev);
    world().Boot();
    auto list = GameObject::Create("Story")->AddComponent<LevelSelection>();
    // These buttons have no "_lock" child, so the list also has to cope with a level that has
    // none.
    for (int k = 0; k < 5; ++k)
        list->Levels.push_back(
            Child(Ref<GameObject>(&list->gameObject()), "L")->AddComponent<Button>());
    world().Frame();
    // No unlock level was stored; the value 5 comes from the number of buttons in the list.
    EXPECT_EQ(Preferences::Instance().UnlockLevel(), 5);
    for (auto& b : list->Levels) EXPECT_TRUE(b->interactable);
}

TEST_F(FlowTest, PressLevelStoresTheLevelAndShowsItsObjectiveWithTwoClicks) {
    world().Boot();
    // The returned reference is not needed. The menu lives on in the world, and the list finds it
    // there to play its clicks.
    Menu();
    auto list = GameObject::Create("Story")->AddComponent<LevelSelection>();
    list->objectivepanel = Child(Ref<GameObject>(&list->gameObject()), "Objective");
    list->objectivepanel->SetActive(false);
    list->Missions = Child(list->objectivepanel, "Text")->AddComponent<Text>();
    // There are eleven texts for twelve levels. Level n uses entry n - 1, so level 3 shows
    // "objective 3" and level 12 has no text.
    for (int i = 1; i <= 11; ++i) list->LevelsObjective.push_back("objective " + std::to_string(i));
    world().Frame();

    list->PressLevel(3);
    EXPECT_EQ(Preferences::Instance().Level(), 3);
    EXPECT_EQ(Prefs::GetInt("_Level"), 3);
    EXPECT_EQ(list->Missions->text, "objective 3");
    EXPECT_TRUE(list->objectivepanel->activeSelf());
    EXPECT_EQ(Clicks(), 2);

    // The panel is closed by hand so that the next press would show if it opened it again.
    list->objectivepanel->SetActive(false);
    // A level without a text is still stored and still clicks twice, which brings the total to 4,
    // but the panel stays closed and the old text stays in it.
    list->PressLevel(12);
    EXPECT_EQ(Prefs::GetInt("_Level"), 12);
    EXPECT_FALSE(list->objectivepanel->activeSelf());
    EXPECT_EQ(list->Missions->text, "objective 3");
    EXPECT_EQ(Clicks(), 4);
}

TEST_F(FlowTest, StuntListStoresTheStuntLevel) {
    world().Boot();
    auto list = GameObject::Create("Stunt")->AddComponent<StuntLevelSelection>();
    // No menu and no objective panel exist here, and the press must work without them. The story
    // level stays at 0 because the stunt level is kept apart from it.
    list->PressLevel(2);
    EXPECT_EQ(Preferences::Instance().Stuntlevels(), 2);
    EXPECT_EQ(Preferences::Instance().Level(), 0);
}

// ---- the mode panel --------------------------------------------------------------------------

struct ModeCase {
    int mode;
    bool loadsLoading;
    // Clicks played by the selection itself, apart from any heard earlier.
    int clicks;
};

class Modes : public FlowTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(Modes, HuntAndFreeRoamGoStraightToLoadingStoryAndStuntsStay) {
    const ModeCase& c = GetParam();
    Scene("Start", [] {});
    Scene("Loading", [] {});
    world().Boot();
    auto menu = Menu();
    menu->storymode = GameObject::Create("StoryList");
    menu->storymode->SetActive(false);
    auto panel = GameObject::Create("Modes");
    auto modes = panel->AddComponent<GunSelection>();
    modes->StuntLevels = GameObject::Create("StuntList");
    modes->carcanvas = GameObject::Create("CarCanvas");
    modes->carcanvas->SetActive(false);
    modes->carselection = GameObject::Create("CarShop");
    modes->carselection->SetActive(false);
    // The free-roam and stunt buttons carry an animator, off until their mode is picked.
    std::vector<Ref<Animator>> animators;
    for (int i = 0; i < 4; ++i) {
        auto b = Child(panel, "Mode" + std::to_string(i + 1));
        modes->ModesButtons.push_back(b->AddComponent<Button>());
        animators.push_back(b->AddComponent<Animator>());
        animators.back()->setEnabled(false);
    }
    world().Frame();
    // Taken after the first frame, so that a sound made while the objects start does not count
    // toward the mode.
    const int clicks = Clicks();
    modes->SelectMode(c.mode);
    EXPECT_EQ(Clicks() - clicks, c.clicks);
    world().Frame();
    EXPECT_EQ(host::Scenes::ActiveName() == "Loading", c.loadsLoading);
    // Modes 2 and 3 have already replaced the scene at this point, and the chosen index must still
    // be readable through the static instance.
    EXPECT_EQ(GunSelection::instance->GunIndex, c.mode);
    // The hunt writes the mode index to the log, a line of its own.
    const auto& log = world().LogLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), "2"), c.mode == 2 ? 1 : 0);
    if (c.loadsLoading) return;  // the menu scene is gone
    // Mode 1 swaps the panel for the story list. Mode 4 keeps the panel, hides the stunt list and
    // opens the car canvas and the car shop.
    EXPECT_EQ(panel->activeSelf(), c.mode != 1);
    EXPECT_EQ(menu->storymode->activeSelf(), c.mode == 1);
    EXPECT_EQ(modes->StuntLevels->activeSelf(), c.mode != 4);
    EXPECT_EQ(modes->carcanvas->activeSelf(), c.mode == 4);
    EXPECT_EQ(modes->carselection->activeSelf(), c.mode == 4);
    // Buttons count from 0 and modes from 1, so entry 3 is the stunt button. Entry 2 belongs to
    // free roam, which has returned above, so it must still be off here.
    EXPECT_EQ(animators[3]->enabled(), c.mode == 4);
    EXPECT_FALSE(animators[2]->enabled());
}

TEST_F(FlowTest, FreeRoamSetsItsButtonsAnimatorToThePanelsEnabledState) {
    Scene("Start", [] {});
    Scene("Loading", [] {});
    world().Boot();
    auto modes = GameObject::Create("Modes")->AddComponent<GunSelection>();
    std::vector<Ref<Animator>> animators;
    for (int i = 0; i < 4; ++i) {
        auto b = GameObject::Create("Mode" + std::to_string(i + 1));
        modes->ModesButtons.push_back(b->AddComponent<Button>());
        animators.push_back(b->AddComponent<Animator>());
    }
    world().Frame();
    // Switched off after the first frame, so that finding it on again can be credited to the
    // selection.
    animators[2]->setEnabled(false);
    modes->SelectMode(3);
    EXPECT_TRUE(animators[2]->enabled());
    // A panel switched off passes that on.
    modes->setEnabled(false);
    // No frame runs between the two selections, so the scene change asked for by the first has not
    // happened yet and the buttons are still there. A disabled panel still takes the call.
    modes->SelectMode(3);
    EXPECT_FALSE(animators[2]->enabled());
    EXPECT_TRUE(animators[3]->enabled());
}

// Every mode clicks; a value outside 1 to 4 only stores the index.
INSTANTIATE_TEST_SUITE_P(Flow, Modes,
                         ::testing::Values(ModeCase{1, false, 1}, ModeCase{2, true, 1},
                                           ModeCase{3, true, 1}, ModeCase{4, false, 1},
                                           ModeCase{5, false, 0}));

TEST_F(FlowTest, TheModeIndexOutlivesTheMenuScene) {
    Scene("Start", [] { GameObject::Create("Modes")->AddComponent<GunSelection>(); });
    Scene("Loading", [] {});
    world().Boot();
    world().Frame();
    GunSelection::instance->SelectMode(2);
    world().RunFrames(3);
    ASSERT_EQ(host::Scenes::ActiveName(), "Loading");
    // The scene change has destroyed the component, yet the static reference still reaches it and
    // gives the index, which is how the choice gets past the loading screen.
    EXPECT_FALSE(GunSelection::instance.get().alive());
    EXPECT_EQ(GunSelection::instance->getGunIndex(), 2);
}
