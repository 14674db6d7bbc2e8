// The free-roam showroom: its entry volume, buying a car to drive away, leaving, and the volume
// shut for 20 s after the shop is left.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "city_fixture.h"
#include "data/CashReadout.h"
#include "host/vehicles.h"
#include "menu/FreeModeCars.h"
#include "popup_fixture.h"
#include "world/SelectCar.h"

using namespace host;
using namespace vyk;
using vyktest::Child;

namespace {

// Builds the shop inside the city: a door volume, the shop object with its panel, camera and
// texts, and four cars. The tests drive it by calling the door's OnTriggerEnter or the shop's
// button methods, then read the outcome from the objects' active state, the balance and the stored
// keys.
class Showroom : public vyktest::CityTest {
  protected:
    void Build() override {
        // Kept as a member because the reward test reads the new balance from its ScoreText.
        popup = vyktest::MakePopup("Popup");
        // The door comes first in the scene: it still finds the shop set up.
        auto volume = Child(level, "ShowroomDoor");
        door = volume->AddComponent<BoxCollider>();
        door->setTrigger(true);
        volume->AddComponent<SelectCar>();
        enter = volume->GetComponent<SelectCar>();
        auto shopObject = Child(level, "ShowroomShop");
        shop = shopObject->AddComponent<FreeModeCars>();
        shop->carpanel = Hidden("CarPanel");
        shop->shopcam = Child(level, "ShopCam");
        for (auto* b :
             {&shop->toogleleft, &shop->toogleright, &shop->next_btn, &shop->purchase, &shop->Next})
            *b = Child(shop->carpanel, "Button")->AddComponent<Button>();
        shop->Pricetext = Child(shop->carpanel, "Price")->AddComponent<Text>();
        shop->speedtext = Child(shop->carpanel, "Speed")->AddComponent<Text>();
        shop->selectedtext = Child(shop->carpanel, "Label")->AddComponent<Text>();
        shop->Totalscore = Child(shop->carpanel, "Cash")->AddComponent<Text>();
        // As in the city: the shop's cash text follows the balance.
        shop->Totalscore->gameObject().AddComponent<CashReadout>();
        shop->enoughcash = Child(shop->carpanel, "Short")->AddComponent<Text>();
        shop->ENOUGHCASHPANEL = Hidden("ShortPanel");
        // The index is also the car's place in the list. Car 0 is free, which gives the start text
        // " 0"; car 1 at 500 is the one the Buying cases pay for.
        const int prices[] = {0, 500, 900, 1500};
        for (int i = 0; i < 4; ++i) {
            FreeModeCars::Cars car;
            car.model = Child(level, "Car" + std::to_string(i));
            car.model->SetActive(i == 0);
            // The controller starts disabled, so that finding it enabled after a purchase proves
            // the purchase did it.
            car.model->AddComponent<CarController>()->setEnabled(false);
            car.price = prices[i];
            car.speed = 100 + i;
            car.CarName = "Car " + std::to_string(i);
            car.CarId = i;
            car.cartext = Hidden("NoCash" + std::to_string(i));
            // The drive trigger is switched off twice, as an object and as a collider; a purchase
            // has to turn on both before the car can be entered.
            car.DriveTrigger = Hidden("Drive" + std::to_string(i));
            car.DriveTrigger->AddComponent<BoxCollider>()->setEnabled(false);
            // The list gets a copy of this local. A test that changes a plain field, such as
            // CarId, must therefore go through shop->stuntcar.
            shop->stuntcar.push_back(car);
        }
        shop->shoptrigger = volume;
        // The door filters by layer, so without this the walk through the volume would open
        // nothing.
        player->setLayer(SelectCar::kPlayerLayer);
    }
    const FreeModeCars::Cars& Item(int i) const { return shop->stuntcar[size_t(i)]; }
    // Presses the right arrow until the index reaches the given place. It goes forward only: a
    // target at or below the current index presses nothing, and the targets must stay within the
    // four cars, 0 to 3.
    void Walk(int to) {
        while (shop->index < to) shop->ToggleRight();
    }
    // Needs both the panel and the camera. A false result can mean that just one of them is off,
    // so the leaving test checks the panel separately as well.
    bool Open() const { return shop->carpanel->activeSelf() && shop->shopcam->activeSelf(); }
    // The ownership flag of one car, kept under characterKey combined with the id. The same
    // characterKey without an id holds something else: the car last selected.
    int Flag(int carId) const {
        return GameConfiguration::GetIntegerGameKeyValue(
            GameConfiguration::IndexedName(GameConfiguration::characterKey, carId));
    }

    Ref<MainMenuPopUp> popup;
    Ref<FreeModeCars> shop;
    Ref<BoxCollider> door;
    Ref<SelectCar> enter;
};

TEST_F(Showroom, StartsWithTheShopCameraOffAndTheFirstCarSelected) {
    EXPECT_EQ(FreeModeCars::_instance.get(), shop);
    EXPECT_FALSE(shop->shopcam->activeSelf());
    EXPECT_EQ(shop->selectedtext->text, "Selected");
    EXPECT_EQ(shop->Pricetext->text, " 0");
    EXPECT_EQ(shop->speedtext->text, " 100");
    EXPECT_TRUE(shop->purchase->gameObject().activeSelf());
    EXPECT_FALSE(shop->next_btn->gameObject().activeSelf());
}

TEST_F(Showroom, ThePlayersLayerOpensTheShopOnceInPlaceOfTheGameplayView) {
    auto stray = Child(level, "Stray")->AddComponent<CapsuleCollider>();
    stray->gameObject().setLayer(0);
    enter->OnTriggerEnter(*stray);
    EXPECT_FALSE(Open());
    EXPECT_TRUE(door->enabled());
    enter->OnTriggerEnter(*feet);
    EXPECT_TRUE(Open());
    EXPECT_TRUE(LogHas("8"));
    // The list holds addresses of the fixture's references, hence the double step (*off)-> to
    // reach the object.
    for (auto* off : {&hero, &seats->minimap, &seats->footcanvas, &gm->dailGamePlay})
        EXPECT_FALSE((*off)->activeSelf()) << (*off)->name();
    EXPECT_FALSE(door->enabled());
}

// The text is made stale by hand and no frame runs after the balance changes, so "1234" has to
// come from the opening itself.
TEST_F(Showroom, OpeningShowsTheCashOfNowNotOfTheSceneStart) {
    shop->Totalscore->text = "0";
    SetCash(1234);
    enter->OnTriggerEnter(*feet);
    EXPECT_EQ(shop->Totalscore->text, "1234");
}

// Leaving by continuing or by the back button: the view comes back, and the door opens again
// only after 20 s.
struct LeaveCase {
    const char* name;
    bool viaNext;
    // Whether this way out writes the car on show to characterKey.
    bool storesSelection;
};

class Leaving : public Showroom, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(Leaving, RestoresTheCityAndShutsTheDoorFor20Seconds) {
    const LeaveCase& c = GetParam();
    // Starts from 0 so the two ways differ: after walking to car 2, continuing stores 2 while
    // going back leaves 0.
    GameConfiguration::SetIntegerGameKeyValue(GameConfiguration::characterKey, 0);
    enter->OnTriggerEnter(*feet);
    Walk(2);
    if (c.viaNext)
        shop->OnNext();
    else
        shop->Back();
    EXPECT_FALSE(Open());
    EXPECT_FALSE(shop->carpanel->activeSelf());
    for (auto* on : {&hero, &seats->minimap, &seats->footcanvas, &gm->dailGamePlay})
        EXPECT_TRUE((*on)->activeSelf()) << (*on)->name();
    EXPECT_EQ(GameConfiguration::GetIntegerGameKeyValue(GameConfiguration::characterKey),
              c.storesSelection ? 2 : 0);
    // 19.9 s and then 0.2 s more bracket the 20 s limit with 0.1 s on either side, so the length
    // of a frame does not decide the result.
    world().RunSeconds(19.9);
    EXPECT_FALSE(door->enabled());
    world().RunSeconds(0.2);
    EXPECT_TRUE(door->enabled());
    enter->OnTriggerEnter(*feet);
    EXPECT_TRUE(Open());
}

INSTANTIATE_TEST_SUITE_P(Ways, Leaving,
                         ::testing::Values(LeaveCase{"Continue", true, true},
                                           LeaveCase{"Back", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Goes through the physics step instead of calling OnTriggerEnter, so the volume's collider itself
// has to keep the player out.
TEST_F(Showroom, TheDoorWalkedThroughAgainWithin20SecondsStaysShut) {
    // Kinematic, so that the body stays where setPosition puts it and does not fall.
    player->AddComponent<Rigidbody>()->isKinematic = true;
    player->transform().setPosition({0, -50, 0});
    door->setSize({4, 4, 4});
    // Frames spent 50 units below the door make the next move count as an entry.
    world().RunFrames(2);
    player->transform().setPosition({0, 0, 0});
    world().RunFrames(2);
    // If the first walk did not open the shop, the last check would pass without proving anything.
    ASSERT_TRUE(Open());
    shop->Back();
    player->transform().setPosition({0, -50, 0});
    // 5 s away and 1 s inside make 6 s, well short of 20.
    world().RunSeconds(5);
    player->transform().setPosition({0, 0, 0});
    world().RunSeconds(1);
    EXPECT_FALSE(Open());
}

// ---- buying ---------------------------------------------------------------------------------

struct BuyCase {
    const char* name;
    // The balance just before buying car 1, whose price is 500.
    int cash;
    bool bought;
    int cashAfter;
};

class Buying : public Showroom, public ::testing::WithParamInterface<BuyCase> {};

// With 500 the balance falls to 0 and the car gets its flag, controller and drive trigger; with
// 499 nothing is charged and the two notices of missing cash appear instead. The model stays
// visible either way.
TEST_P(Buying, AnExactPriceBuysADrivableCarOneShortLeavesItOnShowButUndrivable) {
    const BuyCase& c = GetParam();
    Walk(1);
    SetCash(c.cash);
    shop->BuyCharacters();
    const auto& car = Item(1);
    EXPECT_EQ(Cash(), c.cashAfter);
    EXPECT_EQ(Flag(1), c.bought ? 1 : 0);
    EXPECT_EQ(car.model->GetComponent<CarController>()->enabled(), c.bought);
    EXPECT_EQ(car.DriveTrigger->activeSelf(), c.bought);
    EXPECT_EQ(car.DriveTrigger->GetComponent<BoxCollider>()->enabled(), c.bought);
    EXPECT_EQ(car.cartext->activeSelf(), !c.bought);
    EXPECT_EQ(shop->ENOUGHCASHPANEL->activeSelf(), !c.bought);
    EXPECT_TRUE(car.model->activeSelf());
    // Owned or not, the car can be bought (again) and continued with.
    EXPECT_TRUE(shop->purchase->gameObject().activeSelf());
    EXPECT_TRUE(shop->Next->gameObject().activeSelf());
    if (c.bought) {
        EXPECT_EQ(shop->Totalscore->text, std::to_string(c.cashAfter));
        EXPECT_EQ(shop->selectedtext->text, "Selected");
        EXPECT_EQ(GameConfiguration::GetIntegerGameKeyValue(GameConfiguration::characterKey), 1);
    } else {
        // The text gives the whole price, not the 1 that is missing.
        EXPECT_EQ(shop->enoughcash->text, " 500");
    }
}

INSTANTIATE_TEST_SUITE_P(Cash, Buying,
                         ::testing::Values(BuyCase{"ExactPrice", 500, true, 0},
                                           BuyCase{"OneShort", 499, false, 499},
                                           BuyCase{"Plenty", 2000, true, 1500}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ownership does not stop a charge: 1200 becomes 700, then 200. The third try is short of 500, so
// the balance stays and the controller goes off while the flag remains 1.
TEST_F(Showroom, AnOwnedCarBoughtAgainIsChargedAgainAndStaysOwned) {
    Walk(1);
    SetCash(1200);
    shop->BuyCharacters();
    shop->BuyCharacters();
    EXPECT_EQ(Cash(), 200);
    EXPECT_EQ(Flag(1), 1);
    // A short purchase of an owned car takes its controller away, as for any car short of cash.
    shop->BuyCharacters();
    EXPECT_EQ(Flag(1), 1);
    EXPECT_FALSE(Item(1).model->GetComponent<CarController>()->enabled());
}

TEST_F(Showroom, ThePurchaseStoresTheCarsIdWhileTheRefreshReadsItsPlace) {
    // An id that differs from the place, 7 against 2, shows which of them the purchase writes
    // under.
    shop->stuntcar[2].CarId = 7;
    Walk(2);
    SetCash(900);
    shop->BuyCharacters();
    EXPECT_EQ(Flag(7), 1);
    EXPECT_EQ(Flag(2), 0);
}

// The reward is 1000, as 5 becoming 1005 shows. Added to INT_MAX - 10 it would overflow an int, so
// the balance has to stop at INT_MAX.
TEST_F(Showroom, TheRewardAddsFreeCashUpToTheLimitAndShowsTheCarAgain) {
    Walk(3);
    // Hidden by hand, so that the reward has to show it again.
    Item(3).model->SetActive(false);
    SetCash(INT_MAX - 10);
    shop->OnVideoCompleted();
    EXPECT_EQ(Cash(), INT_MAX);
    EXPECT_TRUE(Item(3).model->activeSelf());
    SetCash(5);
    shop->OnVideoCompleted();
    EXPECT_EQ(Cash(), 1005);
    EXPECT_EQ(popup->ScoreText->text, "1005");
}

}  // namespace

// Cars 1 and 2 are both owned and the two keys disagree on purpose: characterSelected names 1,
// characterKey names 2. Car 1 reads "SELECTED" with its button dead, so characterSelected decides.
TEST_F(Showroom, AnOwnedCarShowsSelectedByTheSelectedCharactersKeyNotTheCarSelection) {
    for (int id : {1, 2})
        GameConfiguration::SetIntegerGameKeyValue(
            GameConfiguration::IndexedName(GameConfiguration::characterKey, id), 1);
    GameConfiguration::SetIntegerGameKeyValue(GameConfiguration::characterSelected, 1);
    GameConfiguration::SetIntegerGameKeyValue(GameConfiguration::characterKey, 2);
    Walk(1);
    EXPECT_EQ(shop->selectedtext->text, "SELECTED");
    EXPECT_FALSE(shop->next_btn->interactable);
    Walk(2);
    EXPECT_EQ(shop->selectedtext->text, "SELECT");
    EXPECT_TRUE(shop->next_btn->interactable);
}
