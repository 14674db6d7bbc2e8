// The carousel shop through the character and stunt car shops: buying at the edge of the cash,
// stepping at both ends, the labels of owned, selected and unowned items, shared flags.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/GameConfiguration.h"
#include "host/object.h"
#include "host/prefs.h"
#include "host/ui.h"
#include "menu/CanvasMenu.h"
#include "menu/CharacterSelection.h"
#include "menu/StuntCars.h"
#include "world_fixture.h"

using namespace host;
using namespace vyk;

namespace {

using vyktest::Child;
// The child Text is the button's label. BuyLabel() reads it through the button's object, so a
// button made without it would break that lookup.
Ref<Button> MakeButton(const Ref<GameObject>& parent, const std::string& name) {
    auto b = Child(parent, name)->AddComponent<Button>();
    Child(Ref<GameObject>(&b->gameObject()), "Label")->AddComponent<Text>();
    return b;
}
Ref<Text> MakeText(const Ref<GameObject>& parent, const std::string& name) {
    return Child(parent, name)->AddComponent<Text>();
}

void Bind(const Ref<Button>& b, const Ref<Component>& target, const char* handler) {
    b->bindings().push_back({target, handler, {}});
}

// The shop's common buttons and texts, as a scene lays them out, the arrows bound in the scene.
template <class Shop>
void Wire(Shop& s, const Ref<GameObject>& root) {
    s.toogleleft = MakeButton(root, "Left");
    s.toogleleft->interactable = false;  // the screen opens on item 0
    s.toogleright = MakeButton(root, "Right");
    Bind(s.toogleleft, Ref<Component>(&s), "ToggleLeft");
    Bind(s.toogleright, Ref<Component>(&s), "ToggleRight");
    // `next_btn` is the select button and `Next` the continue button; the two names are easy to
    // swap in the tests below.
    s.next_btn = MakeButton(root, "Select");
    s.purchase = MakeButton(root, "Buy");
    s.Next = MakeButton(root, "Continue");
    s.Pricetext = MakeText(root, "Price");
    s.selectedtext = MakeText(root, "SelectLabel");
    s.Totalscore = MakeText(root, "Cash");
    s.ENOUGHCASHPANEL = Child(root, "NotEnoughCash");
    s.ENOUGHCASHPANEL->SetActive(false);
}

// Item 0 is free. The buying cases are built around the 1500 of item 1, so changing that price
// changes their expected results. The length of the list also sets the number of characters.
const std::vector<int> kPrices = {0, 1500, 3000};

// Runs CharacterSelection in a world with three characters. Start() takes a hook for the stored
// preferences, and `shop` is not set until the scene builder has run during the boot.
class CarouselTest : public vyktest::WorldTest {
  protected:
    // A fresh install: the configuration writes the first-run defaults (item 0 owned).
    void Start(std::function<void()> prepare = {}, bool firstFrame = true) {
        Scene("Start", [this] {
            GameObject::Create("Config")->AddComponent<GameConfiguration>();
            auto root = GameObject::Create("Shop");
            auto stage = Child(root, "Stage");
            shop = root->AddComponent<CharacterSelection>();
            Wire(*shop, root);
            for (size_t i = 0; i < kPrices.size(); ++i) {
                CharacterSelection::Character c;
                c.model = Child(stage, "Fighter" + std::to_string(i));
                c.model->SetActive(i == 0);
                c.price = kPrices[i];
                c.health = 50 + int(i) * 10;
                c.speed = 40 + int(i) * 20;
                c.Playername = MakeText(c.model, "Name");
                c.name = "F" + std::to_string(i);
                shop->characters.push_back(c);
            }
            // The same button under a second field, which Wire() does not fill because it sets
            // only the fields common to both shops.
            shop->selected = shop->next_btn;
            shop->custmbutton = Child(root, "Customize");
            shop->custmbutton->SetActive(false);
            shop->healthSldr = Child(root, "Health")->AddComponent<Slider>();
            shop->speedSldr = Child(root, "Speed")->AddComponent<Slider>();
            shop->healthSldr->maxValue = shop->speedSldr->maxValue = 100;
        });
        // The hook has to run before the boot: the shop marks its first item against the stored
        // selection as it is created, so a later write would miss that.
        if (prepare) prepare();
        world().Boot();
        // Without this frame the labels stay as the shop set them on creation, which is the state
        // CarouselCreated looks at.
        if (firstFrame) world().RunFrames(1);
    }
    static int Int(const std::string& key) { return Prefs::GetInt(key); }
    bool Shown(const Ref<Button>& b) const { return b->gameObject().activeSelf(); }
    bool Shown(int item) const { return shop->characters[size_t(item)].model->activeSelf(); }
    std::string Label() const { return shop->selectedtext->text; }
    std::string BuyLabel() const {
        return shop->purchase->gameObject().GetComponentInChildren<Text>(true)->text;
    }

    Ref<CharacterSelection> shop;
};

// Item 0 is both owned and selected, so the select button is visible but disabled, continue is
// offered and the buy button is hidden. The name label carries a leading space.
TEST_F(CarouselTest, AFreshInstallShowsTheFirstItemOwnedAndSelected) {
    Start();
    EXPECT_EQ(Int("vyk_character0"), 1);
    EXPECT_EQ(Label(), "SELECTED");
    EXPECT_TRUE(Shown(shop->Next));
    EXPECT_TRUE(Shown(shop->next_btn));
    EXPECT_FALSE(shop->next_btn->interactable);
    EXPECT_FALSE(Shown(shop->purchase));
    EXPECT_FLOAT_EQ(shop->healthSldr->value(), 50);
    EXPECT_EQ(shop->characters[0].Playername->text, " F0");
}

struct BuyCase {
    const char* name;
    int cash;
    bool bought;
    int cashAfter;
};

class CarouselBuying : public CarouselTest, public ::testing::WithParamInterface<BuyCase> {};

// Steps to item 1, priced 1500, and tries to buy it. With 1500 the cash just covers it and 0
// remains; with 1499 nothing is charged, the owned flag stays 0 and the panel opens. A purchase
// marks the item owned without selecting it, hence the label SELECT.
TEST_P(CarouselBuying, ChargesOnlyWhenTheCashCoversThePrice) {
    const BuyCase& c = GetParam();
    Start([&] { world().store().SetInt("vyk_PointHoard", c.cash); });
    ASSERT_TRUE(shop->toogleright->Press());
    ASSERT_EQ(shop->index, 1);
    ASSERT_TRUE(shop->purchase->Press());
    EXPECT_EQ(Int("vyk_PointHoard"), c.cashAfter);
    EXPECT_EQ(Int("vyk_character1"), c.bought ? 1 : 0);
    EXPECT_EQ(shop->ENOUGHCASHPANEL->activeSelf(), !c.bought);
    // The model gives way to the panel when the cash is short.
    EXPECT_EQ(Shown(1), c.bought);
    if (c.bought) {
        EXPECT_EQ(shop->Totalscore->text, std::to_string(c.cashAfter));
        EXPECT_EQ(Label(), "SELECT");
        EXPECT_TRUE(Shown(shop->next_btn));
        EXPECT_FALSE(Shown(shop->purchase));
    } else {
        EXPECT_EQ(shop->Pricetext->text, " 1500");
        EXPECT_TRUE(Shown(shop->purchase));
        shop->OK();
        EXPECT_TRUE(Shown(1));
    }
}

INSTANTIATE_TEST_SUITE_P(Cash, CarouselBuying,
                         ::testing::Values(BuyCase{"Exact", 1500, true, 0},
                                           BuyCase{"More", 2000, true, 500},
                                           BuyCase{"OneShort", 1499, false, 1499},
                                           BuyCase{"None", 0, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StepCase {
    const char* name;
    // Replaces the disabled state that Wire() gives the left button, and so decides whether a step
    // left from item 0 is refused or wraps.
    bool leftEnabled;     // the left button's state when the screen opens
    std::string presses;  // L and R
    int index;
    bool left, right;  // interactable afterwards
};

class CarouselStepping : public CarouselTest, public ::testing::WithParamInterface<StepCase> {};

// Presses go through the buttons, so a disabled one swallows the step. "RRR" moves to 1, then 2,
// and the third press is refused, as arriving at item 2 from the left disabled the right button.
// With the left button enabled, "LR" goes from 0 round to 2 and back round to 0; wrapping disables
// neither button, so both end up interactable.
TEST_P(CarouselStepping, EndsAreLimitsOnlyWhileTheirButtonIsDisabled) {
    const StepCase& c = GetParam();
    Start();
    shop->toogleleft->interactable = c.leftEnabled;
    for (char p : c.presses) (p == 'L' ? shop->toogleleft : shop->toogleright)->Press();
    EXPECT_EQ(shop->index, c.index);
    EXPECT_EQ(shop->toogleleft->interactable, c.left);
    EXPECT_EQ(shop->toogleright->interactable, c.right);
    for (int i = 0; i < int(kPrices.size()); ++i) EXPECT_EQ(Shown(i), i == c.index) << i;
    if (c.index != 0) {
        EXPECT_EQ(shop->Pricetext->text, " " + std::to_string(kPrices[size_t(c.index)]));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, CarouselStepping,
    ::testing::Values(StepCase{"LeftRefusedOnTheFirst", false, "L", 0, false, true},
                      StepCase{"LeftWrapsWhenEnabled", true, "L", 2, true, true},
                      StepCase{"RightToTheLast", false, "RR", 2, true, false},
                      StepCase{"RightRefusedOnTheLast", false, "RRR", 2, true, false},
                      StepCase{"BackToTheFirst", false, "RL", 0, false, true},
                      StepCase{"WrapThenBack", true, "LR", 0, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct CreatedCase {
    const char* name;
    int storedSelection;
    const char* label;
    bool continueShown;
};

class CarouselCreated : public CarouselTest, public ::testing::WithParamInterface<CreatedCase> {};

// Before the first frame's full refresh, the shop marks item 0 against the stored selection
// with the mixed-case pair; the first frame's refresh then gives an owned item 0 its own labels.
TEST_P(CarouselCreated, TheFirstItemIsMarkedAgainstTheStoredSelection) {
    const CreatedCase& c = GetParam();
    Start([&] { world().store().SetInt("vyk_charSelected", c.storedSelection); }, false);
    EXPECT_EQ(Label(), c.label);
    EXPECT_EQ(Shown(shop->Next), c.continueShown);
    // With a stored selection of 2 the label goes from Select to SELECT here; the capitals show
    // that the refresh of an owned item wrote it.
    world().RunFrames(1);
    EXPECT_EQ(Label(), c.storedSelection == 0 ? "SELECTED" : "SELECT");
}

INSTANTIATE_TEST_SUITE_P(Selection, CarouselCreated,
                         ::testing::Values(CreatedCase{"FirstItem", 0, "Selected", true},
                                           CreatedCase{"AnotherItem", 2, "Select", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A fresh install cannot afford item 1, so the purchase opens the panel. The steps then go to 2, 1
// and 0, and the panel is gone at the end.
TEST_F(CarouselTest, ALeftStepOntoTheFirstItemHidesTheNotEnoughCashPanel) {
    Start();
    shop->toogleright->Press();
    shop->purchase->Press();
    ASSERT_TRUE(shop->ENOUGHCASHPANEL->activeSelf());
    shop->toogleright->Press();
    EXPECT_TRUE(shop->ENOUGHCASHPANEL->activeSelf());  // only item 0 closes it
    shop->toogleleft->Press();
    shop->toogleleft->Press();
    EXPECT_EQ(shop->index, 0);
    EXPECT_FALSE(shop->ENOUGHCASHPANEL->activeSelf());
}

// `vyk_character`, without a number, holds an item index, while `vyk_character2` is the owned flag
// of item 2; this test sets only the first. Item 2 is therefore marked Selected and gets the
// continue button, yet stays for sale at 3000.
TEST_F(CarouselTest, AnUnownedItemMatchingTheFreeRoamCarShowsSelected) {
    Start([&] { world().store().SetInt("vyk_character", 2); });
    shop->toogleright->Press();
    EXPECT_EQ(Label(), "Select");
    EXPECT_FALSE(Shown(shop->Next));
    EXPECT_TRUE(shop->next_btn->interactable);
    shop->toogleright->Press();
    EXPECT_EQ(Label(), "Selected");
    EXPECT_TRUE(Shown(shop->Next));
    EXPECT_FALSE(shop->next_btn->interactable);
    EXPECT_FALSE(Shown(shop->next_btn));
    EXPECT_TRUE(Shown(shop->purchase));
    // The buy button's own label has no leading space, unlike Pricetext.
    EXPECT_EQ(BuyLabel(), "3000");
    EXPECT_FALSE(shop->custmbutton->activeSelf());
    // Selecting it keeps it unowned but stores it, with the customize button of a chosen item.
    shop->Selected();
    EXPECT_EQ(Int("vyk_charSelected"), 2);
    EXPECT_EQ(Int("vyk_character2"), 0);
    EXPECT_TRUE(shop->custmbutton->activeSelf());
    EXPECT_TRUE(Shown(shop->purchase));
}

// Selecting does not depend on ownership: the index is stored, but the item stays for sale and
// gets neither the continue nor the customize button. Item 0 then shows SELECT, in capitals
// because it is owned, and not SELECTED because the stored selection is now 1.
TEST_F(CarouselTest, SelectingAnUnownedItemStoresItAndOffersItForSale) {
    Start();
    shop->toogleright->Press();
    shop->Selected();
    EXPECT_EQ(Int("vyk_charSelected"), 1);
    EXPECT_EQ(Label(), "Select");
    EXPECT_FALSE(Shown(shop->Next));
    EXPECT_FALSE(Shown(shop->next_btn));
    EXPECT_TRUE(Shown(shop->purchase));
    EXPECT_FALSE(shop->custmbutton->activeSelf());
    // Back on item 0, owned but no longer the selection.
    shop->toogleleft->Press();
    EXPECT_EQ(Label(), "SELECT");
    EXPECT_TRUE(shop->next_btn->interactable);
    EXPECT_FALSE(Shown(shop->Next));
}

TEST_F(CarouselTest, ContinueStoresTheShownItem) {
    Start([&] { world().store().SetInt("vyk_PointHoard", 5000); });
    shop->toogleright->Press();
    shop->toogleright->Press();
    shop->purchase->Press();
    shop->next_btn->Press();
    EXPECT_EQ(Label(), "SELECTED");
    EXPECT_TRUE(shop->custmbutton->activeSelf());
    EXPECT_TRUE(shop->Next->interactable);
    // Overwrites what the select button stored, so the 2 read below can only have come from the
    // continue button.
    world().store().SetInt("vyk_charSelected", 0);
    shop->Next->Press();
    EXPECT_EQ(Int("vyk_charSelected"), 2);
}

struct ExitCase {
    const char* name;
    void (CharacterSelection::*leave)();
    bool shopShown, menuShown, storeShown, stageShown, powersShown;
};

class CarouselExits : public CarouselTest, public ::testing::WithParamInterface<ExitCase> {};

// The ways out of the character shop other than continue.
TEST_P(CarouselExits, EachShowsItsOwnScreen) {
    const ExitCase& c = GetParam();
    // The stored selection is 2 while the step to the right below makes item 1 current. Because
    // the two differ, the final index shows whether an exit read the stored one.
    Start([&] { world().store().SetInt("vyk_charSelected", 2); });
    // The test hands the shop no reference to this menu, so the menu has to exist before the exit
    // is called; Back is the case that shows its main panel.
    auto menu = GameObject::Create("Menu")->AddComponent<CanvasMenu>();
    menu->dailMainMenu = GameObject::Create("MainMenu");
    menu->dailMainMenu->SetActive(false);
    // The shop's screen is its own object here, so hiding the screen switches the shop itself off.
    shop->characterselection = Ref<GameObject>(&shop->gameObject());
    shop->Storepanel = GameObject::Create("Store");
    shop->Storepanel->SetActive(false);
    shop->Characters = GameObject::Create("Stage");
    shop->PowerCharacters = GameObject::Create("Powers");
    shop->PowerCharacters->SetActive(false);
    shop->toogleright->Press();
    ((*shop).*c.leave)();
    EXPECT_EQ(shop->gameObject().activeSelf(), c.shopShown);
    EXPECT_EQ(menu->dailMainMenu->activeSelf(), c.menuShown);
    EXPECT_EQ(shop->Storepanel->activeSelf(), c.storeShown);
    EXPECT_EQ(shop->Characters->activeSelf(), c.stageShown);
    EXPECT_EQ(shop->PowerCharacters->activeSelf(), c.powersShown);
    // Only the powers view takes the stored selection as the current item.
    EXPECT_EQ(shop->index, c.powersShown ? 2 : 1);
}

// Back and Store both close the shop but leave the stage on; Customization keeps the shop open and
// swaps the stage for the powers view.
INSTANTIATE_TEST_SUITE_P(
    Ways, CarouselExits,
    ::testing::Values(ExitCase{"Back", &CharacterSelection::back, false, true, false, true, false},
                      ExitCase{"Store", &CharacterSelection::Store, false, false, true, true,
                               false},
                      ExitCase{"Customization", &CharacterSelection::Customization, true, false,
                               false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarouselTest, LeavingTheSceneLetsGoOfTheShop) {
    Scene("MainMenu", [] {});
    Start();
    // Its run-time listeners (continue, buy, select) hold the shop while the scene lasts, and
    // go with it.
    EXPECT_EQ(shop->Next->listenerCount() + shop->purchase->listenerCount() +
                  shop->next_btn->listenerCount(),
              3u);
    world().RequestLoad(1);
    world().RunFrames(2);
    // The Ref can still be followed after the scene is gone: alive() reports the shop as
    // destroyed, while its buttons remain readable and show that no listener is left on them.
    EXPECT_FALSE(shop.alive());
    EXPECT_EQ(shop->Next->listenerCount() + shop->purchase->listenerCount() +
                  shop->next_btn->listenerCount(),
              0u);
}

// ---- the stunt car shop shares the character flags ----------------------------------------------

class StuntCarTest : public vyktest::WorldTest {
  protected:
    // Keeps the order used in CarouselTest: the builder is only registered, then the cash is
    // stored, and the boot runs the builder with that cash in place.
    void Start() {
        Scene("Start", [this] {
            GameObject::Create("Config")->AddComponent<GameConfiguration>();
            auto root = GameObject::Create("Cars");
            cars = root->AddComponent<StuntCars>();
            Wire(*cars, root);
            cars->speedtext = MakeText(root, "Speed");
            cars->enoughcash = MakeText(root, "Need");
            for (int i = 0; i < 4; ++i) {
                StuntCars::Cars c;
                c.model = Child(root, "Car" + std::to_string(i));
                c.model->SetActive(i == 0);
                // Prices of 0, 1000, 2000 and 3000 against 2500 in cash: car 2 can be bought,
                // leaving 500, and car 3 then cannot.
                c.price = 1000 * i;
                c.speed = 60 + 10 * i;
                c.Playername = MakeText(c.model, "Name");
                c.CarName = i == 3 ? "" : "Car " + std::to_string(i);
                cars->stuntcar.push_back(c);
            }
            // Select and continue are bound by the scene here. CharacterSelection adds its own
            // listeners for them at run time, so its fixture binds only the arrows.
            Bind(cars->next_btn, cars, "Selected");
            Bind(cars->Next, cars, "OnNext");
            cars->stuntlevel = Child(root, "StuntLevels");
            cars->stuntlevel->SetActive(false);
        });
        world().store().SetInt("vyk_PointHoard", 2500);
        world().Boot();
        world().RunFrames(1);
    }
    Ref<StuntCars> cars;
};

// Follows one visit through the shop, each step relying on the one before. Buying and selecting
// car 2 write `vyk_character2` and `vyk_charSelected`, the same keys the character shop uses, so
// ownership and selection are shared by index between the two shops.
TEST_F(StuntCarTest, ACarBoughtAndChosenIsTheCharacterOfTheSameIndex) {
    Start();
    EXPECT_EQ(cars->stuntcar[0].Playername->text, "Car 0");
    EXPECT_EQ(cars->speedtext->text, " 60");
    cars->toogleright->Press();
    cars->toogleright->Press();
    EXPECT_EQ(cars->Pricetext->text, " 2000");
    cars->purchase->Press();
    EXPECT_EQ(Prefs::GetInt("vyk_character2"), 1);
    EXPECT_EQ(Prefs::GetInt("vyk_PointHoard"), 500);
    cars->next_btn->Press();
    EXPECT_EQ(Prefs::GetInt("vyk_charSelected"), 2);
    EXPECT_EQ(cars->selectedtext->text, "SELECTED");
    // Short of cash for the last car: the panel, its own price line, the car hidden.
    cars->toogleright->Press();
    EXPECT_EQ(cars->stuntcar[3].Playername->text, "");
    cars->purchase->Press();
    EXPECT_TRUE(cars->ENOUGHCASHPANEL->activeSelf());
    EXPECT_EQ(cars->enoughcash->text, " 3000");
    EXPECT_EQ(cars->Pricetext->text, " 3000");
    EXPECT_FALSE(cars->stuntcar[3].model->activeSelf());
    EXPECT_EQ(Prefs::GetInt("vyk_character3"), 0);
    // Back on the car it owns: continue stores it and the stunt level list follows.
    cars->toogleleft->Press();
    EXPECT_EQ(cars->selectedtext->text, "SELECTED");
    // Reset so that the 2 below proves a write by the continue button and not the earlier one by
    // the select button.
    Prefs::SetInt("vyk_charSelected", 0);
    ASSERT_TRUE(cars->Next->Press());
    EXPECT_EQ(Prefs::GetInt("vyk_charSelected"), 2);
    EXPECT_TRUE(cars->stuntlevel->activeSelf());
    EXPECT_FALSE(cars->gameObject().activeSelf());
}

}  // namespace
