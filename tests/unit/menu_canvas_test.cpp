// The main menu over the sandboxed ad networks and store: which buttons click, Play before and
// after the tutorial, cash packs that fail, a video closed early, additions with and without a
// floor.
#include <gtest/gtest.h>

#include <string>

#include "ads_fixture.h"
#include "host/audio.h"
#include "host/object.h"
#include "host/prefs.h"
#include "host/registry.h"
#include "host/ui.h"
#include "menu/CanvasMenu.h"
#include "menu/MainMenuPopUp.h"

using namespace host;
using namespace vyk;
using host::ads::AdFormat;
using runtime::AdNetwork;

namespace {

using vyktest::Child;

// Makes a named child that starts inactive, so a later `activeSelf()` of true can only come from
// code that opened the panel during the run.
Ref<GameObject> Panel(const Ref<GameObject>& parent, const std::string& name) {
    auto g = Child(parent, name);
    g->SetActive(false);
    return g;
}

class MenuTest : public vyktest::AdsTest {
  protected:
    // Only registers the two scene builders. Their lambdas capture nothing, so they cannot hand
    // the components to the fixture; ToMenu picks them up from the static `instance` members once
    // the scene is loaded.
    MenuTest() {
        Scene("MainMenu", [] {
            auto root = GameObject::Create("Menu");
            root->AddComponent<AudioSource>();
            root->AddComponent<AudioListener>();
            auto m = root->AddComponent<CanvasMenu>();
            // Clicks() asks for the plays of a clip called "click", so this name and the one there
            // have to stay the same.
            m->buttonSound = AudioClip{"click", 0.1f};
            m->dailMainMenu = Panel(root, "MainMenu");
            m->dailExit = Panel(root, "Exit");
            m->dailLevelSelection = Panel(root, "Shop");
            m->chlist = Panel(root, "Stage");
            m->loading = Panel(root, "Loading");
            m->bonus = Panel(root, "Bonus");
            m->storepanel = Panel(root, "Store");
            m->STOREPOPUP = Panel(root, "StorePopup");
            m->scoretext = Child(root, "Cash")->AddComponent<Text>();

            auto p = Child(root, "Popup")->AddComponent<MainMenuPopUp>();
            // The dialog has to come first: both texts and both buttons below are created as its
            // children.
            p->Dialog = Panel(Ref<GameObject>(&p->gameObject()), "Dialog");
            p->headingText = Child(p->Dialog, "Heading")->AddComponent<Text>();
            p->instructionText = Child(p->Dialog, "Instruction")->AddComponent<Text>();
            p->positiveButton = Child(p->Dialog, "Yes")->AddComponent<Button>();
            p->negativeButton = Child(p->Dialog, "No")->AddComponent<Button>();
            // Popup and menu share one Text for the cash, so a test can read the label through
            // either of them.
            p->ScoreText = m->scoretext;
        });
        Scene("Tutorial", [] { GameObject::Create("TutorialMarker"); });
    }
    // Boots the start scene and runs until the menu has had its first frame.
    void ToMenu() {
        // The ASSERT macros return from the function they stand in, which is why this helper
        // returns void and hands over its results through the two fields.
        Start(false);
        RunSeconds(6.1);
        ASSERT_EQ(world().activeSceneName(), "MainMenu");
        menu = CanvasMenu::instance.get();
        popup = MainMenuPopUp::instance.get();
        ASSERT_TRUE(menu);
        ASSERT_TRUE(popup);
    }
    static int Cash() { return Prefs::GetInt("vyk_PointHoard"); }
    static int Clicks() { return Audio::PlayCount("click"); }

    Ref<CanvasMenu> menu;
    Ref<MainMenuPopUp> popup;
};

struct ClickCase {
    const char* handler;
    int clicks;
};

class MenuClicks : public MenuTest, public ::testing::WithParamInterface<ClickCase> {};

// Calls a handler by its registered name and compares the click count before and after. Clicks
// played on the way to the menu are already in `before`, so the parameter states what this one
// call adds.
TEST_P(MenuClicks, PlayTheButtonClickOrNot) {
    ToMenu();
    const int before = Clicks();
    const TypeInfo* type = Registry::Find("CanvasMenu");
    ASSERT_TRUE(type);
    // A handler may be registered without an argument or with an object one, so the two kinds are
    // looked up in turn. A name registered under neither stops the test at the ASSERT below,
    // before the call through `h`.
    const HandlerInfo* h = type->FindHandler(GetParam().handler, ArgKind::None);
    if (!h) h = type->FindHandler(GetParam().handler, ArgKind::Object);
    ASSERT_TRUE(h) << GetParam().handler;
    h->call(*menu, Value());
    EXPECT_EQ(Clicks() - before, GetParam().clicks);
}

INSTANTIATE_TEST_SUITE_P(Buttons, MenuClicks,
                         ::testing::Values(ClickCase{"BtnExit", 1}, ClickCase{"BtnExitNo", 1},
                                           ClickCase{"BtnMainMenu", 1}, ClickCase{"Settings", 1},
                                           ClickCase{"BtnSound", 1}, ClickCase{"RateNow", 1},
                                           ClickCase{"MoreGames", 1}, ClickCase{"Privacy", 0},
                                           ClickCase{"BonusPanel", 0},
                                           ClickCase{"CoinsStorePanel", 0},
                                           ClickCase{"ExitStore", 0}, ClickCase{"SoundOn", 0}),
                         [](const auto& info) { return std::string(info.param.handler); });

// The two waits put the load between 2.9 and 3.1 seconds after the press: at 2.9 the menu is still
// active and one interstitial has been shown, at 3.1 the scene at index 4 is active. Both counts
// are taken after ToMenu, so anything shown or played while booting is left out.
TEST_F(MenuTest, PlayBeforeTheTutorialLoadsItSilentlyAfterThreeSeconds) {
    ToMenu();
    const int shown = Shown(AdNetwork::First, AdFormat::Interstitial);
    const int clicks = Clicks();
    menu->BtnPlay(nullptr);
    EXPECT_TRUE(menu->loading->activeSelf());
    EXPECT_FALSE(menu->dailLevelSelection->activeSelf());
    RunSeconds(2.9);
    EXPECT_EQ(world().activeSceneName(), "MainMenu");
    EXPECT_EQ(Shown(AdNetwork::First, AdFormat::Interstitial), shown + 1);
    RunSeconds(0.2);
    EXPECT_EQ(world().activeSceneIndex(), 4);
    EXPECT_EQ(Clicks(), clicks);
}

TEST_F(MenuTest, PlayAfterTheTutorialClicksAndOpensTheSelection) {
    Prefs::SetInt("Tutorial", 1);
    ToMenu();
    const int clicks = Clicks();
    menu->BtnPlay(nullptr);
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_FALSE(menu->dailMainMenu->activeSelf());
    EXPECT_TRUE(menu->dailLevelSelection->activeSelf());
    EXPECT_TRUE(menu->chlist->activeSelf());
    // Longer than the three seconds Play waits before it loads the tutorial, so a delayed load
    // would have happened by now.
    RunSeconds(4);
    EXPECT_EQ(world().activeSceneName(), "MainMenu");
}

// With nothing claimed the menu opens on the bonus panel. Day1 stores the claim, swaps the panels
// and adds 100 to an empty balance, which the cash label then shows.
TEST_F(MenuTest, TheFirstPanelFollowsTheFirstDailyReward) {
    ToMenu();
    EXPECT_TRUE(menu->bonus->activeSelf());
    EXPECT_FALSE(menu->dailMainMenu->activeSelf());
    menu->Day1();
    EXPECT_EQ(Prefs::GetInt("Claimreward"), 1);
    EXPECT_FALSE(menu->bonus->activeSelf());
    EXPECT_TRUE(menu->dailMainMenu->activeSelf());
    EXPECT_EQ(popup->ScoreText->text, "100");
}

// A purchase takes two calls: StoreCoins picks the pack and opens the confirmation, OnBuyYesBtn
// orders it, and the result is checked three frames later. The balance starts at 10, so a wrong
// grant and a wrong charge would both show. The successful run uses the same steps and gives 10 +
// 8000 = 8010.
TEST_F(MenuTest, AFailedOrCancelledPackPurchaseGrantsNothing) {
    ToMenu();
    Prefs::SetInt("vyk_PointHoard", 10);
    menu->OnBuyYesBtn();  // no pack chosen yet
    Frames(3);
    EXPECT_EQ(store().Completed("cp_1") + store().Completed("cp_2"), 0);
    for (auto outcome : {runtime::StoreOutcome::Fail, runtime::StoreOutcome::Cancel}) {
        store().SetOutcome(outcome);
        menu->StoreCoins("cp_3");
        EXPECT_TRUE(menu->STOREPOPUP->activeSelf());
        menu->OnBuyYesBtn();
        Frames(3);
        EXPECT_EQ(Cash(), 10);
    }
    store().SetOutcome(runtime::StoreOutcome::Succeed);
    menu->StoreCoins("cp_3");
    menu->OnBuyYesBtn();
    Frames(3);
    EXPECT_EQ(Cash(), 8010);
    EXPECT_EQ(popup->ScoreText->text, "8010");
    // An identifier outside the menu's packs sells nothing.
    menu->StoreCoins("cp_5");
    menu->OnBuyYesBtn();
    Frames(3);
    EXPECT_EQ(store().Completed("cp_5"), 0);
    EXPECT_EQ(menu->skuGlobal(), "cp_5");
}

TEST_F(MenuTest, AVideoClosedBeforeTheRewardLeavesTheQuestionOpen) {
    ToMenu();
    ads().SetViewer(runtime::Viewer::Close);
    menu->OnFreeCash();
    EXPECT_EQ(popup->headingText->text, "Confirmation");
    popup->positiveButton->Press();
    Frames(4);
    EXPECT_EQ(Cash(), 0);
    EXPECT_TRUE(popup->isOpen());
    popup->negativeButton->Press();
    EXPECT_FALSE(popup->isOpen());
}

struct PageNoCase {
    const char* name;
    // A plain function pointer, so the cases can use only lambdas that capture nothing. Both
    // objects are passed, as some questions are asked through the popup and others through the
    // menu.
    void (*ask)(CanvasMenu&, MainMenuPopUp&);
    const char* heading;
    int interstitials;
};

class PageQuestions : public MenuTest, public ::testing::WithParamInterface<PageNoCase> {
  protected:
    // Sums both networks, so the count does not depend on which of the two shows the ad.
    int Interstitials() {
        return Shown(AdNetwork::First, AdFormat::Interstitial) +
               Shown(AdNetwork::Second, AdFormat::Interstitial);
    }
};

// The popup's own page questions close on "No" with an interstitial; the menu's more-games
// question brings its own "Yes" and so has the plain "No" that only closes.
TEST_P(PageQuestions, NoClosesWithAnInterstitialOnlyForThePopupsOwnCallbacks) {
    const PageNoCase& c = GetParam();
    Prefs::SetInt("Tutorial", 1);
    ToMenu();
    Frames(3);
    const int before = Interstitials();
    c.ask(*menu, *popup);
    ASSERT_TRUE(popup->isOpen());
    EXPECT_EQ(popup->headingText->text, c.heading);
    popup->negativeButton->Press();
    EXPECT_FALSE(popup->isOpen());
    Frames(3);
    EXPECT_EQ(Interstitials() - before, c.interstitials);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageQuestions,
    ::testing::Values(
        PageNoCase{"PopupPrivacy", [](CanvasMenu&, MainMenuPopUp& p) { p.PrivcyPolicy(); },
                   "Privacy Policy", 1},
        PageNoCase{"PopupMoreGames", [](CanvasMenu&, MainMenuPopUp& p) { p.MoreGames(); },
                   "More Games", 1},
        PageNoCase{"PopupRate", [](CanvasMenu&, MainMenuPopUp& p) { p.Rateus(); }, "Rate Us", 1},
        PageNoCase{"MenuPrivacy", [](CanvasMenu& m, MainMenuPopUp&) { m.Privacy(); },
                   "Privacy Policy", 1},
        PageNoCase{"MenuRate", [](CanvasMenu& m, MainMenuPopUp&) { m.RateNow(); }, "Rate Us", 1},
        PageNoCase{"MenuMoreGames", [](CanvasMenu& m, MainMenuPopUp&) { m.MoreGames(); },
                   "More Games", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The running balance tells the two kinds apart: -1000 + 300 = -700 and -700 + 100 = -600 are
// stored as they are, while Day2 ends on 0. Day3 then adds 500 to 0, which gives the same result
// with or without a floor.
TEST_F(MenuTest, DirectAdditionsHaveNoFloorTheClampedOnesDo) {
    ToMenu();
    Prefs::SetInt("vyk_PointHoard", -1000);
    menu->DailyRewardBtn(300);
    EXPECT_EQ(Cash(), -700);
    menu->Day1();
    EXPECT_EQ(Cash(), -600);
    menu->Day2();  // -300 after adding: stored as 0
    EXPECT_EQ(Cash(), 0);
    menu->Day3();
    EXPECT_EQ(Cash(), 500);
}

}  // namespace
