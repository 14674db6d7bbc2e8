// The city arranged for each mode, the hunt's and the stunt run's countdowns, the free-roam ad
// offer, and the cars parked for sale with their cash packs.
#include <gtest/gtest.h>

#include "ads_fixture.h"
#include "data/GameConfiguration.h"
#include "data/Preferences.h"
#include "flow/GunSelection.h"
#include "host/physics.h"
#include "host/prefs.h"
#include "host/time.h"
#include "host/vehicles.h"
#include "menu/BuyLook.h"
#include "play/GameManager.h"
#include "popup_fixture.h"
#include "world/CarSelection.h"
#include "world/SiitingCar.h"

using namespace host;
using namespace vyk;
using runtime::AdNetwork;
using vyktest::Child;

namespace {

// Builds a small level by hand for each test: Level assembles the hierarchy, wires it to the
// set-up and the manager, and runs one frame, after which tests read the results through seats, gm
// and car. These point at the latest level built.
class ModeSetup : public vyktest::AdsTest {
  protected:
    // The popup is made after Start, when the start scene is in place, and the extra frame lets it
    // start before a level or a sale uses it.
    void SetUp() override {
        setup.loadScene = false;  // the level's objects stay in the start scene
        Start();
        popup = vyktest::MakePopup("Popup");
        world().Frame();
    }

    // The level scene for a mode: the manager, then the set-up, both started together.
    void Level(int mode, int level = 1) {
        // The mode and the level number are written before the root is activated, so they are in
        // place when the set-up starts. This object lies outside the level root, so destroying the
        // root leaves it behind.
        GameObject::Create("Modes")->AddComponent<GunSelection>()->GunIndex = mode;
        Preferences::Instance().setLevel(level);
        auto root = GameObject::Create("Level");
        // The root stays inactive while its children are wired, so that no component starts with
        // half of its references missing. Activating it at the end starts them all together.
        root->SetActive(false);
        // The set-up is created first: the engine's order still starts the manager before it.
        seats = Child(root, "SiitingCar")->AddComponent<SiitingCar>();
        gm = Child(root, "GameManager")->AddComponent<GameManager>();
        gm->gameMsgs = Child(root, "Briefing")->AddComponent<Text>();
        gm->conditiontext = Child(root, "Condition")->AddComponent<Text>();
        gm->timerbg = Child(root, "TimerBg");
        gm->dailGameOver = Hidden(root, "GameOverPanel");
        gm->dialLevelComplete = Hidden(root, "CompletePanel");
        // Element i is the root of mode i + 1. All four begin switched off, so an active one was
        // switched on by the set-up, and a mode without a root, such as 7, leaves all of them off.
        for (int i = 0; i < 4; ++i)
            seats->Modes.push_back(Hidden(root, "Mode" + std::to_string(i + 1)));
        seats->drivecam = Child(root, "DriveCam");
        seats->drivecanvas = Child(root, "DriveCanvas");
        seats->ecounter = Child(root, "Counter");
        seats->tpscam = Child(root, "TpsCam");
        seats->footcanvas = Child(root, "FootCanvas");
        seats->minimap = Child(root, "Minimap");
        seats->City = Child(root, "City");
        seats->carselectst = Hidden(root, "StuntStand");
        seats->characters = Child(root, "Characters");
        seats->characterpoint = Child(root, "HuntStart");
        seats->characterpoint->transform().setPosition({10, 0, 20});
        seats->freemodestartpoint = Child(root, "FreeStart");
        seats->freemodestartpoint->transform().setPosition({-5, 0, 7});
        seats->addpop = Hidden(root, "AdOffer");
        seats->m_text = Child(root, "Timer")->AddComponent<Text>();
        seats->CarBuyButton = Hidden(root, "BuyCar")->AddComponent<Button>();
        seats->CarCashPack = Hidden(root, "CashPack")->AddComponent<Button>();
        seats->CarBuy = Child(root, "Price")->AddComponent<Text>();
        carObject = Child(root, "Car");
        // The controller is not handed to the set-up here; seats->playerCar is expected to end up
        // pointing at it.
        car = carObject->AddComponent<CarController>();
        // Both times are copied at this point, so a test must set huntTime or stuntTime before it
        // calls Level; a later change has no effect on the running level.
        seats->m_leftTime = huntTime;
        seats->m_leftTimetwo = stuntTime;
        root->SetActive(true);
        world().Frame();
    }
    // For objects whose appearance is under test: starting inactive, they can only be found active
    // if the tested code, or the test itself, switched them on.
    static Ref<GameObject> Hidden(const Ref<GameObject>& parent, const std::string& name) {
        auto g = Child(parent, name);
        g->SetActive(false);
        return g;
    }
    // Compares whole lines, so a longer line that merely contains the text is not counted. This is
    // what lets a test prove that something happened exactly once.
    int LogCount(const std::string& line) {
        int n = 0;
        for (const auto& l : world().LogLines()) n += l == line;
        return n;
    }

    // Seconds for mode 2 and mode 4. The default of 0 keeps the countdown off in tests that are
    // not about time.
    float huntTime = 0, stuntTime = 0;
    Ref<MainMenuPopUp> popup;
    Ref<SiitingCar> seats;
    Ref<GameManager> gm;
    Ref<GameObject> carObject;
    Ref<CarController> car;
};

// Reads each object's own flag, in order, whatever the state of its parents, so the result
// compares directly with a list of expected flags.
std::vector<bool> ActiveOf(const std::vector<Ref<GameObject>>& objects) {
    std::vector<bool> on;
    for (const auto& o : objects) on.push_back(o->activeSelf());
    return on;
}

}  // namespace

// ---- the set-up by mode -----------------------------------------------------------------------

TEST_F(ModeSetup, EachModeSwitchesItsRootAndWritesItsBriefing) {
    struct Case {
        int mode;
        std::vector<bool> roots;
        const char* briefing;
    } cases[] = {
        {1, {true, false, false, false}, ""},
        {2,
         {false, true, false, false},
         "SOME GANGSTERS TRYING TO CAPTURED THE CITY FOLLOW THE MAP GO AND KILL THEM ONE BY ONE."},
        {3,
         {false, false, true, false},
         "GO STRAIGHT TO THE GUN SHOP BUY SOME WEAPONS AND ENJOY THE CITY "},
        {4, {false, false, false, true}, "TAKE YOUR CAR AND PERFORM SOME STUNTS."},
        {7, {false, false, false, false}, ""},
    };
    for (const auto& c : cases) {
        Level(c.mode);
        EXPECT_EQ(ActiveOf(seats->Modes), c.roots) << "mode " << c.mode;
        EXPECT_EQ(gm->gameMsgs->text, c.briefing) << "mode " << c.mode;
        EXPECT_EQ(SiitingCar::instance.get(), seats);
        EXPECT_EQ(seats->playerCar, car);
        // The repeating ad offer is scheduled in free roam alone, so no other mode may have the
        // call pending.
        EXPECT_EQ(seats->IsInvoking("AddPopup"), c.mode == 3) << c.mode;
        // The level root is reached as the parent of the set-up, since Level keeps no reference to
        // it. It goes at once, so that the next mode does not start beside the previous level.
        GameObject::DestroyImmediate(
            Ref<GameObject>(&seats->gameObject().transform().parent()->gameObject()));
    }
}

TEST_F(ModeSetup, TheHuntAndFreeRoamPlaceTheCharacters) {
    Level(2);
    EXPECT_EQ(seats->characters->transform().position(), Vector3(10, 0, 20));
    EXPECT_FALSE(seats->ecounter->activeSelf());
    EXPECT_FALSE(seats->drivecam->activeSelf());
    Level(3);
    EXPECT_EQ(seats->characters->transform().position(), Vector3(-5, 0, 7));
    EXPECT_FALSE(gm->timerbg->activeSelf());
}

// The cameras and the counter are created active. Off at level 2 therefore means that the set-up
// hid them, and on at level 3 means that it left them alone.
TEST_F(ModeSetup, StoryLevelTwoStartsOnFootOtherLevelsKeepTheScene) {
    Level(1, 2);
    EXPECT_FALSE(seats->drivecam->activeSelf());
    EXPECT_FALSE(seats->drivecanvas->activeSelf());
    EXPECT_FALSE(seats->ecounter->activeSelf());
    Level(1, 3);
    EXPECT_TRUE(seats->drivecam->activeSelf());
    EXPECT_TRUE(seats->ecounter->activeSelf());
    EXPECT_FALSE(seats->drivecanvas->activeSelf());  // always off at the start
}

TEST_F(ModeSetup, StuntsStartInTheCarWithoutTheCity) {
    Level(4);
    EXPECT_TRUE(seats->carselectst->activeSelf());
    EXPECT_TRUE(seats->drivecam->activeSelf());
    EXPECT_TRUE(seats->drivecanvas->activeSelf());
    for (const auto& off : {seats->characters, seats->tpscam, seats->ecounter, seats->City,
                            seats->footcanvas, seats->minimap})
        EXPECT_FALSE(off->activeSelf()) << off->name();
}

// ---- the countdowns ---------------------------------------------------------------------------

TEST_F(ModeSetup, TheHuntIsWonOnceOnItsLastSecond) {
    // With 75.5 s the text drops the fraction: 75 whole seconds read 1:15. After 74.3 s about 1.2
    // s remain and nothing is won; another 0.5 s leaves about 0.7 s, which reads 0:00 and already
    // wins.
    huntTime = 75.5f;
    Level(2);
    EXPECT_EQ(seats->m_text->text, "1:15");
    world().RunSeconds(74.3);
    EXPECT_FALSE(gm->isLC);
    world().RunSeconds(0.5);
    EXPECT_EQ(seats->m_text->text, "0:00");
    EXPECT_TRUE(gm->isLC);
    EXPECT_EQ(gm->conditiontext->text, "DEATH MATCH SUCCESSFULLY COMPLETED");
    // The completion panel comes some time after the win, so the test waits before it looks.
    world().RunSeconds(3);
    EXPECT_TRUE(gm->dialLevelComplete->activeSelf());
}

TEST_F(ModeSetup, TheStuntRunIsLostOnceWhenItsTimeRunsOut) {
    stuntTime = 3;
    Level(4);
    world().RunSeconds(3);
    EXPECT_EQ(gm->conditiontext->text, "TIME IS OUT");
    world().RunSeconds(1);
    EXPECT_TRUE(gm->dailGameOver->activeSelf());
    // Frames went on running after the time was up, so a loss repeated on each frame would show
    // here as more than one line.
    EXPECT_EQ(LogCount("Game Over"), 1);
}

// Zero means that there is no countdown, not one that has expired: the text stays empty and the
// hunt is not won.
TEST_F(ModeSetup, ACountdownOfZeroNeverRuns) {
    huntTime = 0;
    Level(2);
    world().RunSeconds(2);
    EXPECT_EQ(seats->m_text->text, "");
    EXPECT_FALSE(gm->isLC);
}

TEST_F(ModeSetup, ALongFrameThatJumpsPastZeroStillEndsTheRun) {
    stuntTime = 1.5f;
    Level(4);
    world().Frame();
    // One long frame takes the time from 0.5 past 0 without a frame inside the last second.
    seats->m_leftTimetwo = 0.5f;
    // Scales a single frame's game time by 100. At 60 frames a second that is about 1.67 s, more
    // than the 0.5 s left, so the time goes below zero in one step.
    Time::setTimeScale(100);
    world().Frame();
    Time::setTimeScale(1);
    EXPECT_EQ(gm->conditiontext->text, "TIME IS OUT");
}

// ---- the free-roam ad offer -------------------------------------------------------------------

TEST_F(ModeSetup, FreeRoamOffersTheAdPopupAtSixtySecondsThenEveryThreeMinutesWhenReady) {
    // The steps straddle the offers: 59.9 s is just before the first at 60 s and 60.1 s just
    // after. The next 180 s cover the one at 240 s, with no ad ready, and the last 180 s the one
    // at 420 s.
    Level(3);
    world().RunSeconds(59.9);
    EXPECT_FALSE(seats->addpop->activeSelf());
    world().RunSeconds(0.2);
    EXPECT_TRUE(seats->addpop->activeSelf());
    // Closed by hand, so that the next check can only see a newly opened offer.
    seats->addpop->SetActive(false);
    manager().isAdReady = false;
    world().RunSeconds(180);
    EXPECT_FALSE(seats->addpop->activeSelf());
    manager().isAdReady = true;
    world().RunSeconds(180);
    EXPECT_TRUE(seats->addpop->activeSelf());
}

// ---- a car for sale ---------------------------------------------------------------------------

class CarSale : public ModeSetup {
  protected:
    // The level comes first because the sale works through its set-up and its car. The sale object
    // is also wired while inactive, then given a frame to start.
    void SetUp() override {
        ModeSetup::SetUp();
        Level(3);
        auto sale = GameObject::Create("SaleCar");
        sale->SetActive(false);
        forSale = sale->AddComponent<CarSelection>();
        forSale->CarId = 7;
        forSale->CarPrice = 1500;
        forSale->CarControll = carObject;
        forSale->CarTrigger = Hidden(sale, "Sale");
        forSale->triggerobject = Child(sale, "Marker");
        forSale->txtobject = Hidden(sale, "Short");
        forSale->DriveTrigger = Hidden(sale, "Drive");
        // The drive trigger has two separate switches, its object and its collider. Both start
        // off, and the tests check them separately because some paths change only one.
        driveBox = forSale->DriveTrigger->AddComponent<BoxCollider>();
        driveBox->setTrigger(true);
        driveBox->setEnabled(false);
        forSale->Totalscore = Child(sale, "Cash")->AddComponent<Text>();
        sale->SetActive(true);
        world().Frame();
        player = GameObject::Create("Player");
        player->setTag("Player");
        playerBox = player->AddComponent<BoxCollider>();
    }
    void Cash(int c) {
        GameConfiguration::SetIntegerGameKeyValue(GameConfiguration::gameCashKey, c);
    }
    int Cash() const {
        return GameConfiguration::GetIntegerGameKeyValue(GameConfiguration::gameCashKey);
    }
    // Calls the handler directly with the player's collider, so the objects' positions and the
    // physics step play no part.
    void WalkUp() { forSale->OnTriggerEnter(*playerBox); }

    Ref<CarSelection> forSale;
    Ref<BoxCollider> driveBox, playerBox;
    Ref<GameObject> player;
};

TEST_F(CarSale, WalkingUpOffersThePriceAndLeavingHidesTheButtons) {
    WalkUp();
    EXPECT_TRUE(seats->CarBuyButton->gameObject().activeSelf());
    EXPECT_EQ(seats->CarBuy->text, "1500");
    // The set-up remembers the car that was walked up to; BuyCar takes no argument and acts on
    // this one.
    EXPECT_EQ(seats->carselect, forSale);
    EXPECT_TRUE(LogHas("7"));
    seats->CarCashPack->gameObject().SetActive(true);
    forSale->OnTriggerExit(*playerBox);
    EXPECT_FALSE(seats->CarBuyButton->gameObject().activeSelf());
    EXPECT_FALSE(seats->CarCashPack->gameObject().activeSelf());
}

TEST_F(CarSale, TheBuyButtonTurnsDullRedWhileTheCashIsShortOfThePrice) {
    auto image = seats->CarBuyButton->gameObject().AddComponent<Image>();
    const Color amber{0.95f, 0.69f, 0.12f, 1};
    image->color = amber;
    WalkUp();
    // The order matters: 1500 is the exact price and still affordable, 1499 is the first amount
    // short, and 20000 after the red cases proves that the button's own colour comes back.
    const struct {
        int cash;
        bool affordable;
    } cases[] = {{1500, true}, {1499, false}, {0, false}, {20000, true}};
    for (const auto& c : cases) {
        Cash(c.cash);
        world().Frame();
        EXPECT_EQ(image->color == amber, c.affordable) << c.cash;
        EXPECT_EQ(image->color == vyk::BuyLook::kShort, !c.affordable) << c.cash;
    }
}

TEST_F(CarSale, ExactlyThePriceBuysTheCarAndLeavesNothing) {
    Cash(1500);
    // Switched off beforehand, so that finding it enabled later is the purchase's doing.
    car->setEnabled(false);
    WalkUp();
    ASSERT_TRUE(seats->CarBuyButton->Press());
    EXPECT_EQ(Cash(), 0);
    // The key ends in the CarId, 7, and the value 1 marks the car as owned.
    EXPECT_EQ(Prefs::GetInt("vyk_character7"), 1);
    EXPECT_TRUE(car->enabled());
    EXPECT_TRUE(forSale->DriveTrigger->activeSelf());
    EXPECT_TRUE(driveBox->enabled());
    EXPECT_FALSE(forSale->triggerobject->activeSelf());
    EXPECT_FALSE(seats->CarBuyButton->gameObject().activeSelf());
    EXPECT_EQ(forSale->Totalscore->text, "0");
}

TEST_F(CarSale, OneCashShortDisarmsTheCarAndOffersAVideo) {
    Cash(1499);
    // Armed by hand first, so that the failed purchase has something to disarm.
    forSale->DriveTrigger->SetActive(true);
    driveBox->setEnabled(true);
    WalkUp();
    seats->BuyCar();
    EXPECT_EQ(Cash(), 1499);
    EXPECT_FALSE(forSale->DriveTrigger->activeSelf());
    EXPECT_FALSE(driveBox->enabled());
    EXPECT_TRUE(forSale->CarTrigger->activeSelf());
    EXPECT_TRUE(forSale->txtobject->activeSelf());
    EXPECT_EQ(popup->headingText->text, "Not Enough Cash");
    EXPECT_EQ(popup->instructionText->text, "Watch Video Ad to Earn Free 500 Cash");
    ASSERT_TRUE(popup->positiveButton->Press());
    // The reward arrives over the following frames: 1499 + 500 = 1999, which then covers the price
    // and leaves 499.
    world().RunFrames(3);
    EXPECT_EQ(Cash(), 1999);
    EXPECT_TRUE(LogHas("kuch bi"));
    // Now it is enough.
    seats->BuyCar();
    EXPECT_EQ(Cash(), 499);
}

TEST_F(CarSale, WithoutAVideoTheOfferSaysItIsNotAvailable) {
    for (auto n : {AdNetwork::First, AdNetwork::Second})
        ads().SetFill(n, ads::AdFormat::Rewarded, false);
    // Refusing new fills is not enough while a video may already be loaded. Showing one uses it
    // up, and the assertion below confirms that none is left.
    manager().showAdmobRewardedVideo([] {});
    world().RunFrames(3);
    ASSERT_FALSE(manager().isAdmobRewardedVideoAvailable());
    Cash(10);
    WalkUp();
    seats->BuyCar();
    EXPECT_EQ(popup->headingText->text, "Sorry");
    EXPECT_EQ(popup->instructionText->text,
              "Ad is not available right now please check your internet connection");
    ASSERT_TRUE(popup->positiveButton->Press());
    EXPECT_FALSE(popup->isOpen());
    EXPECT_EQ(Cash(), 10);
}

TEST_F(CarSale, AnOwnedCarIsOfferedAndChargedAgainButStartsWithItsControllerOff) {
    Prefs::SetInt("vyk_character7", 1);
    car->setEnabled(true);
    // The start has already run in SetUp, before the ownership key was written, so it is called
    // again to read it.
    forSale->OnStart();
    EXPECT_FALSE(car->enabled());
    Cash(3000);
    WalkUp();
    seats->BuyCar();
    EXPECT_EQ(Cash(), 1500);
}

TEST_F(CarSale, ACashPackIsAskedForBoughtAndGrantedWithoutOverflow) {
    WalkUp();
    // Only names the pack; the purchase waits for the answer to the popup's question.
    seats->StoreCoins("cp_5");
    seats->CarCashPack->gameObject().SetActive(true);
    ASSERT_TRUE(seats->CarCashPack->Press());
    EXPECT_EQ(popup->headingText->text, "Car Cash Packs");
    // The question re-arms the last car's drive trigger, not its collider.
    EXPECT_TRUE(forSale->DriveTrigger->activeSelf());
    EXPECT_FALSE(driveBox->enabled());
    EXPECT_TRUE(LogHas("Mainpopcashpack"));
    // Ten below the largest int: the pack's cash would pass the limit, so the balance must stop at
    // 2147483647 rather than wrap to a negative number.
    Cash(2147483647 - 10);
    ASSERT_TRUE(popup->positiveButton->Press());
    EXPECT_TRUE(popup->isOpen());  // the purchase does not close the question
    world().RunFrames(3);
    EXPECT_EQ(store().Completed("cp_5"), 1);
    EXPECT_EQ(Cash(), 2147483647);
    EXPECT_TRUE(LogHas("CashPack"));
}

TEST_F(CarSale, AnUnknownOrMissingPackBuysNothing) {
    // An empty name, an unknown pack and a known one in the wrong case: names must match exactly,
    // so CP_1 must not buy cp_1.
    for (const char* sku : {"", "cp_9", "CP_1"}) {
        seats->StoreCoins(sku);
        seats->OnBuyYesBtn();
    }
    world().RunFrames(3);
    for (const char* sku : {"cp_1", "cp_5"}) EXPECT_EQ(store().Paid(sku), 0) << sku;
}
