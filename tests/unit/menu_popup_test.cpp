// The confirmation popup: run-time bindings replaced by every question, the preset questions,
// the pages the parameterless presets open, the cash display, one popup per scene.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/object.h"
#include "host/prefs.h"
#include "host/ui.h"
#include "menu/MainMenuPopUp.h"
#include "popup_fixture.h"
#include "world_fixture.h"

using namespace host;
using namespace vyk;

namespace {

using vyktest::Child;

// Runs the confirmation popup in a small booted world, with each test putting a question and then
// pressing the buttons as a player would. Start builds the scene and hands the tests the popup
// held in the static instance. Open and Label read back what is on screen, and the made list keeps
// every popup built. A question replaces the button listeners of the one before it, so most checks
// count callbacks or opened pages after a second question.
class PopupTest : public vyktest::WorldTest {
  protected:
    void Start(int popups = 1) {
        Scene("Start", [this, popups] {
            for (int i = 0; i < popups; ++i)
                made.push_back(vyktest::MakePopup("Popup" + std::to_string(i)));
            // The dialog is switched on before the world boots, so a closed popup after Start
            // shows that its own start-up closed it.
            made[0]->Dialog->SetActive(true);
        });
        // The cash is stored before Boot, because the popup is expected to show 1234 from its
        // start without a call to UpdateText.
        world().store().SetInt("vyk_PointHoard", 1234);
        world().Boot();
        world().RunFrames(1);
        popup = MainMenuPopUp::instance.get();
        ASSERT_TRUE(popup);
    }
    std::string Label(const Ref<Button>& b) const {
        return b->gameObject().GetComponentInChildren<Text>(true)->text;
    }
    bool Open() const { return popup->isOpen(); }

    // These are counting references: a test that checks refCount has to clear the list first.
    std::vector<Ref<MainMenuPopUp>> made;
    Ref<MainMenuPopUp> popup;
};

TEST_F(PopupTest, StartsClosedWithTheCashShownAndClosesOnEitherButton) {
    Start();
    EXPECT_FALSE(Open());
    EXPECT_EQ(popup->ScoreText->text, "1234");
    // Changing the stored cash is followed by UpdateText, which reads the value again; 0 is shown
    // as a digit and not as an empty text.
    Prefs::SetInt("vyk_PointHoard", 0);
    popup->UpdateText();
    EXPECT_EQ(popup->ScoreText->text, "0");
    for (auto* b : {&popup->positiveButton, &popup->negativeButton}) {
        // The previous press closed the dialog, so it is opened again by hand to let each button
        // prove that it closes by itself.
        popup->Dialog->SetActive(true);
        ASSERT_TRUE((*b)->Press());
        EXPECT_FALSE(Open());
    }
}

TEST_F(PopupTest, AnEarlierQuestionsCallbackDoesNotAnswerALaterOne) {
    Start();
    int aNo = 0, aYes = 0;
    popup->SetPopUpDetails(
        "A", "Question A", "Yes", "No", "First?", [&] { ++aYes; }, [&] { ++aNo; });
    // The second question passes no callbacks. Its buttons then fall back to closing the popup,
    // which is why both counters of question A must stay at 0.
    popup->SetPopUpDetails("B", "Question B", "Sure", "Never", "Second?");
    EXPECT_EQ(popup->gameObject().name(), "B");
    EXPECT_EQ(popup->headingText->text, "Question B");
    EXPECT_EQ(popup->instructionText->text, "Second?");
    EXPECT_EQ(Label(popup->positiveButton), "Sure");
    EXPECT_EQ(Label(popup->negativeButton), "Never");
    // One listener per button means that the second question replaced the first one's binding.
    // Adding to it would give 2.
    EXPECT_EQ(popup->positiveButton->listenerCount(), 1u);
    EXPECT_EQ(popup->negativeButton->listenerCount(), 1u);
    popup->negativeButton->Press();
    EXPECT_FALSE(Open());
    EXPECT_EQ(aNo, 0);
    // Opening the dialog directly asks nothing new, so the yes button still carries the second
    // question's binding.
    popup->Dialog->SetActive(true);
    popup->positiveButton->Press();
    EXPECT_EQ(aYes, 0);
    EXPECT_FALSE(Open());
}

TEST_F(PopupTest, ACallbackThatDoesNotCloseLeavesThePopupOpen) {
    Start();
    int yes = 0;
    // Only the yes callback is given, so yes runs it and does not close, while no keeps the
    // closing default.
    popup->SetPopUpDetails("Q", "Q", "Yes", "", "Keep going?", [&] { ++yes; });
    EXPECT_EQ(Label(popup->negativeButton), "");
    // An empty label blanks the text but does not hide the button, which must stay usable as the
    // way out.
    EXPECT_TRUE(popup->negativeButton->gameObject().activeInHierarchy());
    popup->positiveButton->Press();
    popup->positiveButton->Press();
    // The callback is not used up by a press: two presses give two runs.
    EXPECT_EQ(yes, 2);
    EXPECT_TRUE(Open());
    popup->negativeButton->Press();
    EXPECT_FALSE(Open());
}

TEST_F(PopupTest, SceneBindingsOutliveTheRunTimeOnes) {
    Start();
    int scene = 0;
    popup->ResetPopup();
    EXPECT_EQ(popup->positiveButton->listenerCount(), 0u);
    // A run-time listener added by someone else goes with the next question too.
    popup->positiveButton->AddListener([&] { ++scene; });
    popup->SetPopUpDetails("Q", "Q", "Yes", "No", "?");
    popup->positiveButton->Press();
    EXPECT_EQ(scene, 0);
}

// One preset question. The heading is also the name expected on the popup's object, and the texts
// are compared character by character, so leading spaces and spelling count.
struct PresetCase {
    const char* name;
    void (MainMenuPopUp::*ask)(MainMenuPopUp::Callback);
    const char* heading;
    const char* instruction;
};

class PopupPresets : public PopupTest, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(PopupPresets, AskWithTheirTextsAndRunTheCallbackOnYesOnly) {
    const PresetCase& c = GetParam();
    Start();
    int yes = 0;
    (popup.get()->*c.ask)([&] { ++yes; });
    EXPECT_TRUE(Open());
    EXPECT_EQ(popup->gameObject().name(), c.heading);
    EXPECT_EQ(popup->headingText->text, c.heading);
    EXPECT_EQ(popup->instructionText->text, c.instruction);
    EXPECT_EQ(Label(popup->positiveButton), "Yes");
    EXPECT_EQ(Label(popup->negativeButton), "No");
    // No closes without running the callback, so the question is asked afresh before yes is tried.
    popup->negativeButton->Press();
    EXPECT_FALSE(Open());
    EXPECT_EQ(yes, 0);
    (popup.get()->*c.ask)([&] { ++yes; });
    popup->positiveButton->Press();
    EXPECT_EQ(yes, 1);
    // A preset does not close the popup on yes; that is left to the callback, and this one only
    // counts.
    EXPECT_TRUE(Open());
}

using P = MainMenuPopUp;
// The casts name the overload that takes a callback, since three presets also have a parameterless
// form, used in PageCase. The separate name field gives a unique test name without spaces, which
// the heading cannot: "Watch Ad" occurs twice.
INSTANTIATE_TEST_SUITE_P(
    Questions, PopupPresets,
    ::testing::Values(
        PresetCase{"RemoveAds", &P::RemoveAds, "Remove Ads",
                   "Do you want to purchase Ads free version ?"},
        PresetCase{"UnlockAll", &P::UnlockAll, "Unlock All",
                   "Do you want to Unlock all levels and characters ?"},
        PresetCase{"PrivcyPolicy", static_cast<void (P::*)(P::Callback)>(&P::PrivcyPolicy),
                   "Privacy Policy", "Do you want to review our Privcy Policy ?"},
        PresetCase{"MoreGames", static_cast<void (P::*)(P::Callback)>(&P::MoreGames), "More Games",
                   "Do you want to try more games from our store ?"},
        PresetCase{"Rateus", static_cast<void (P::*)(P::Callback)>(&P::Rateus), "Rate Us",
                   " Share your valuable feedback with us ?"},
        PresetCase{"Exit", &P::Exit, "Exit", " Sure! you want to quit ?"},
        PresetCase{"WatchVideo", &P::WatchVideo, "Watch Ad",
                   "Watch ad to get extra cash to Unlock all levels and characters ?"},
        PresetCase{"DoubleReward", &P::DoubleReward, "Double Reward",
                   "You want to watch ad to double your reward ?"},
        PresetCase{"FreeGrenades", &P::FreeGrenades, "Watch Ad",
                   "You want to watch ad to get free Grenades ?"}),
    [](const auto& info) { return std::string(info.param.name); });

// A preset without a callback, whose yes answer opens the given address.
struct PageCase {
    const char* name;
    void (MainMenuPopUp::*ask)();
    const char* url;
};

class PopupPages : public PopupTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PopupPages, YesOpensTheScenesAddressAndStaysOpen) {
    const PageCase& c = GetParam();
    Start();
    (popup.get()->*c.ask)();
    popup->positiveButton->Press();
    EXPECT_TRUE(Open());
    // Asked again: the same answer, once per press.
    (popup.get()->*c.ask)();
    popup->positiveButton->Press();
    // Two questions with one press each give two addresses. If the second question had kept the
    // first one's listener, the second press would open two pages and the total would be 3.
    EXPECT_EQ(world().OpenedUrls(), (std::vector<std::string>{c.url, c.url}));
    popup->negativeButton->Press();
    EXPECT_FALSE(Open());
    EXPECT_EQ(world().OpenedUrls().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, PopupPages,
    ::testing::Values(PageCase{"Privacy", &P::PrivcyPolicy, "https://example.com/privacy"},
                      PageCase{"MoreGames", &P::MoreGames, "https://example.com/apps"},
                      PageCase{"Rate", &P::Rateus, "https://example.com/details?id=com.vyk.game"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopupTest, LeavingTheSceneLetsGoOfThePopupAndItsCallbacks) {
    Scene("MainMenu", [] {});
    Start();
    // A question is asked before leaving, so there are bound listeners for the scene change to
    // release.
    popup->PrivcyPolicy();
    world().RequestLoad(1);
    world().RunFrames(2);
    // The popup is destroyed but the counted reference still keeps its memory, so its buttons and
    // count can be read below.
    EXPECT_FALSE(popup.alive());
    made.clear();
    // No listener keeps the popup: only this test's reference and the static instance are left.
    EXPECT_EQ(popup->positiveButton->listenerCount() + popup->negativeButton->listenerCount(), 0u);
    EXPECT_EQ(popup->refCount(), 2u);
}

// With two popups in one scene the first keeps the static instance and the second is gone after
// the extra frame. The survivor must also have closed its dialog as usual.
TEST_F(PopupTest, ASecondPopupRemovesItself) {
    Start(2);
    world().RunFrames(1);
    EXPECT_EQ(MainMenuPopUp::instance.get(), made[0]);
    EXPECT_TRUE(made[0].alive());
    EXPECT_FALSE(made[1].alive());
    EXPECT_FALSE(made[0]->Dialog->activeSelf());
}

}  // namespace
