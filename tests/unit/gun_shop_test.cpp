// The gun shop: the free rifle's labels and price, every step selecting the gun shown, the
// purchase marker after a failed purchase, buying at the edge of the cash with the gun granted
// once to the selected character, and a purchase without an item manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "combat/Characters.h"
#include "data/GameConfiguration.h"
#include "host/prefs.h"
#include "host/shooter.h"
#include "host/ui.h"
#include "host/weapons.h"
#include "menu/GamePlayGunSelection.h"
#include "menu/ShownItemMarker.h"
#include "world_fixture.h"

using namespace host;
using namespace vyk;
using vyktest::Child;

namespace {

// Builds a working gun shop out of bare objects, drives it by calling the shop directly, and reads
// the outcome from labels, active flags, stored keys and the item manager. Open must come first in
// each test: it stores the cash, creates the character with or without an item manager, then wires
// and activates the panel. From there a toggle step changes the gun shown and stores it as
// selected, while BuyGuns settles cash, ownership and the grant. The stored keys are the state
// shared between the shop and the checks, so some tests change the cash there without telling the
// shop.
Ref<Button> MakeButton(const Ref<GameObject>& parent, const std::string& name) {
    return Child(parent, name)->AddComponent<Button>();
}
Ref<Text> MakeText(const Ref<GameObject>& parent, const std::string& name) {
    return Child(parent, name)->AddComponent<Text>();
}

// The ids deliberately differ from the positions in the list: the pistol is index 1 but id 3.
// Ownership is stored by index and the grant by id, so mixing the two up fails a check.
struct GunData {
    const char* name;
    int price, damage, id;
};
// The free rifle first, as the shop opens on it.
const std::vector<GunData> kGuns = {
    {"Rifle", 500, 70, 11}, {"Pistol", 1000, 40, 3}, {"Shotgun", 2000, 90, 5}};

class GunShop : public vyktest::WorldTest {
  protected:
    void SetUp() override { world().Boot(); }

    void Open(int cash, bool itemManager = true) {
        GameConfiguration::SetIntegerGameKeyValue(GameConfiguration::gameCashKey, cash);
        auto characters = GameObject::Create("Characters");
        auto hero = Child(characters, "Hero");
        if (itemManager) {
            items = hero->AddComponent<ItemManager>();
            for (const auto& g : kGuns) items->itemListData.push_back({g.id, g.name, -1, 1});
            // Counts add events and not items, so a grant made twice shows up here as 2.
            items->onAddItem.AddListener([this](const Item&) { ++added; });
        }
        characters->AddComponent<Characters>();

        auto root = GameObject::Create("GunPanel");
        // Held inactive while the fields are wired and switched on only after the last gun is in
        // the list, so activation and the frame after it work on a complete shop.
        root->SetActive(false);
        shop = root->AddComponent<GamePlayGunSelection>();
        shop->toogleleft = MakeButton(root, "Left");
        // Starts disabled so that finding it enabled after a step to the right proves the shop
        // switched it on.
        shop->toogleleft->interactable = false;
        shop->toogleright = MakeButton(root, "Right");
        shop->next_btn = MakeButton(root, "Select");
        shop->purchase = MakeButton(root, "Buy");
        shop->Next = MakeButton(root, "Continue");
        shop->Pricetext = MakeText(root, "Price");
        shop->selectedtext = MakeText(root, "SelectLabel");
        shop->Totalscore = MakeText(root, "Cash");
        shop->ENOUGHCASHPANEL = Child(root, "NotEnoughCash");
        shop->ENOUGHCASHPANEL->SetActive(false);
        auto stage = Child(root, "Stage");
        for (const auto& g : kGuns) {
            GamePlayGunSelection::GamePlayGuns gun;
            gun.GunModel = Child(stage, g.name);
            gun.GunModel->SetActive(g.id == 11);
            gun.GunPrice = g.price;
            gun.Gunname = MakeText(gun.GunModel, "Name");
            gun.name = g.name;
            gun.price = MakeText(gun.GunModel, "PriceLabel");
            gun.GunDamageRate = g.damage;
            gun.damagerate = MakeText(gun.GunModel, "Damage");
            // A placeholder no gun would produce, so a correct damage label shows that the shop
            // wrote it.
            gun.damagerate->text = "unwritten";
            gun.id = g.id;
            shop->GunModels.push_back(gun);
        }
        root->SetActive(true);
        world().Frame();
    }
    int Cash() const {
        return GameConfiguration::GetIntegerGameKeyValue(GameConfiguration::gameCashKey);
    }
    // Takes the position in the list, not the gun's id, so the pistol is read from vyk_gunKey1.
    // Any value other than 1 counts as not owned.
    bool Owned(int i) const {
        return GameConfiguration::GetIntegerGameKeyValue(
                   GameConfiguration::IndexedName(GameConfiguration::gunKey, i)) == 1;
    }
    // The same base name without an index, which is a separate entry: vyk_gunKey is the marker,
    // while vyk_gunKey0 is the ownership of the first gun.
    int Marker() const {
        return GameConfiguration::GetIntegerGameKeyValue(GameConfiguration::gunKey);
    }
    int SelectedGun() const {
        return GameConfiguration::GetIntegerGameKeyValue(GameConfiguration::GunsSelected);
    }
    bool Shown(const Ref<Button>& b) const { return b->gameObject().activeSelf(); }
    const GamePlayGunSelection::GamePlayGuns& Gun(int i) const {
        return shop->GunModels[size_t(i)];
    }

    Ref<GamePlayGunSelection> shop;
    Ref<ItemManager> items;
    int added = 0;
};

// The label and the charge are independent: the text says FREE, yet buying takes 500 and leaves
// exactly 0. The label checks include the leading spaces, which the rifle's upper-case name does
// not have.
TEST_F(GunShop, TheFreeRifleIsLabelledFreeYetCostsItsPrice) {
    Open(500);
    EXPECT_EQ(GamePlayGunSelection::Instance.get(), shop);
    EXPECT_EQ(Gun(0).price->text, " FREE ");
    EXPECT_EQ(Gun(0).Gunname->text, "RIFLE");
    EXPECT_EQ(Gun(0).damagerate->text, " 70") << "the free rifle shows its damage too";
    shop->BuyGuns();
    EXPECT_EQ(Cash(), 0);
    EXPECT_TRUE(Owned(0));
    // The other guns show their own labels.
    shop->ToggleRight();
    EXPECT_EQ(Gun(1).price->text, " 1000");
    EXPECT_EQ(Gun(1).Gunname->text, " Pistol");
    EXPECT_EQ(Gun(1).damagerate->text, " 40");
}

TEST_F(GunShop, OneSharedDamageLabelShowsTheDamageOfTheGunShownTheFreeRifleToo) {
    Open(0);
    const Ref<Text> shared = Gun(0).damagerate;
    // With one label shared by all the guns, a text written once at opening would be overwritten
    // by later guns, so each step has to write the damage again. The steps visit indices 1, 2, 1
    // and 0.
    for (auto& gun : shop->GunModels) gun.damagerate = shared;
    const int steps[] = {+1, +1, -1, -1};
    const char* shown[] = {" 40", " 90", " 40", " 70"};
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i] > 0 ? shop->ToggleRight() : shop->ToggleLeft();
        EXPECT_EQ(shared->text, shown[i]) << "gun " << shop->index;
    }
}

TEST_F(GunShop, TheBuyButtonTurnsDullRedWhileTheCashIsShortOfThePriceAndStillExplains) {
    Open(1500);
    auto image = shop->purchase->gameObject().AddComponent<Image>();
    const Color green{0.24f, 0.54f, 0.23f, 1};
    image->color = green;
    struct Case {
        int step, cash;
        bool affordable;
    };
    // The rifle costs 500, the pistol 1000, the shotgun 2000.
    const Case cases[] = {{0, 1500, true}, {+1, 1500, true}, {+1, 1500, false},
                          {0, 2000, true}, {0, 1999, false}, {-1, 1999, true}};
    for (const auto& c : cases) {
        if (c.step > 0) shop->ToggleRight();
        if (c.step < 0) shop->ToggleLeft();
        GameConfiguration::SetIntegerGameKeyValue(GameConfiguration::gameCashKey, c.cash);
        // The cash was changed through its key alone, so the button has to pick it up during an
        // ordinary frame.
        world().Frame();
        EXPECT_EQ(image->color == green, c.affordable)
            << "gun " << shop->index << " with " << c.cash;
    }
    // Short of cash the press still goes through, to the not-enough-cash notice.
    shop->ToggleRight();
    world().Frame();
    // Makes sure the button really is tinted, with 1999 against a price of 2000, before testing
    // that the press still works.
    ASSERT_FALSE(image->color == green);
    shop->BuyGuns();
    EXPECT_TRUE(shop->ENOUGHCASHPANEL->activeSelf());
}

TEST_F(GunShop, TheRackMarkerStandsUnderTheGunShown) {
    Open(0);
    for (size_t i = 0; i < shop->GunModels.size(); ++i)
        shop->GunModels[i].GunModel->transform().setPosition({float(i) * 2, 3, 6});
    auto marker = GameObject::Create("Marker")->AddComponent<vyk::ShownItemMarker>();
    marker->shop = shop;
    marker->offset = {0, -0.5f, -0.1f};
    // The visited indices are 0, 1, 2, 1 and the guns stand 2 apart in x. The marker's place is
    // the gun's position plus the offset, so index 1 gives (2, 3, 6) + (0, -0.5, -0.1) = (2, 2.5,
    // 5.9).
    const int steps[] = {0, +1, +1, -1};
    const float xs[] = {0, 2, 4, 2};
    for (size_t i = 0; i < std::size(steps); ++i) {
        if (steps[i] > 0) shop->ToggleRight();
        if (steps[i] < 0) shop->ToggleLeft();
        world().Frame();
        EXPECT_EQ(marker->transform().position(), (Vector3{xs[i], 2.5f, 5.9f})) << shop->index;
    }
    // A camera kept in front of the item, looking at a point above it.
    auto camera = GameObject::Create("Camera")->AddComponent<vyk::ShownItemMarker>();
    camera->shop = shop;
    camera->offset = {0, 3, -10};
    camera->facesItem = true;
    camera->facePoint = {0, 1, 0};
    world().Frame();
    EXPECT_EQ(camera->transform().position(), (Vector3{2, 6, -4}));
    // The face point is relative to the gun, not to the camera: (2, 3, 6) + (0, 1, 0) = (2, 4, 6),
    // seen from the camera at (2, 6, -4).
    const Vector3 look = (Vector3{2, 4, 6} - Vector3{2, 6, -4}).normalized();
    EXPECT_NEAR(Vector3::Distance(camera->transform().forward(), look), 0, 1e-4f);
    // With the shop gone the marker stays where it was.
    GameObject::Destroy(Ref<GameObject>(&shop->gameObject()));
    // Two frames, so that the marker also updates once the shop is gone even if the removal waits
    // for the end of the first.
    world().Frame();
    world().Frame();
    EXPECT_EQ(marker->transform().position(), (Vector3{2, 2.5f, 5.9f}));
}

TEST_F(GunShop, SteppingOntoAnUnownedGunSelectsItAndLeavesThePreviousGunShown) {
    Open(0);
    // Disabled by hand so the later check can tell whether ConfirmCharacter touches it.
    shop->next_btn->interactable = false;
    shop->ToggleRight();
    EXPECT_EQ(shop->index, 1);
    EXPECT_EQ(SelectedGun(), 1);
    EXPECT_EQ(shop->selectedtext->text, "Select");
    EXPECT_FALSE(Shown(shop->Next));
    EXPECT_FALSE(shop->Next->interactable);
    EXPECT_FALSE(Shown(shop->next_btn));
    EXPECT_TRUE(Shown(shop->purchase));
    EXPECT_EQ(shop->Pricetext->text, " 1000");
    // A step activates the new model without hiding the one before, so both are active here.
    EXPECT_TRUE(Gun(0).GunModel->activeSelf());
    EXPECT_TRUE(Gun(1).GunModel->activeSelf());
    // The refresh leaves the select button's enabled state alone; the arrows follow the ends.
    shop->ConfirmCharacter();
    EXPECT_FALSE(shop->next_btn->interactable);
    EXPECT_TRUE(shop->toogleleft->interactable);
    // This reaches index 2, the last gun, where the right arrow is disabled.
    shop->ToggleRight();
    EXPECT_FALSE(shop->toogleright->interactable);
}

TEST_F(GunShop, AFailedPurchaseSetsTheMarkerAndGunOneShowsSelected) {
    // One short of the pistol's 1000, the closest amount that must still be refused.
    Open(999);
    shop->ToggleRight();
    shop->BuyGuns();
    EXPECT_TRUE(shop->ENOUGHCASHPANEL->activeSelf());
    EXPECT_TRUE(Shown(shop->purchase));
    EXPECT_TRUE(Gun(1).GunModel->activeSelf());
    EXPECT_EQ(Marker(), 1);
    EXPECT_EQ(Cash(), 999);
    EXPECT_FALSE(Owned(1));
    // Tests for the key itself, since a refused purchase must record no grant at all, not merely a
    // different id.
    EXPECT_FALSE(Prefs::HasKey(GamePlayGunSelection::kGrantedGunKey));
    shop->ConfirmCharacter();
    EXPECT_EQ(shop->selectedtext->text, "Selected");
    EXPECT_TRUE(Shown(shop->Next));
    shop->Selected();
    EXPECT_TRUE(shop->Next->interactable);
}

// A price equal to the cash is accepted, and everything follows from the one BuyGuns call with no
// frame in between: cash, ownership, labels, buttons and grant. The label is compared by case, as
// SELECTED here differs from the Selected that ConfirmCharacter writes.
TEST_F(GunShop, ExactCashBuysTheGunAndGrantsItOnceToTheSelectedCharacter) {
    Open(1000);
    shop->ToggleRight();
    shop->BuyGuns();
    EXPECT_EQ(Cash(), 0);
    EXPECT_TRUE(Owned(1));
    EXPECT_EQ(shop->Totalscore->text, "0");
    EXPECT_FALSE(Shown(shop->purchase));
    EXPECT_TRUE(Shown(shop->next_btn));
    EXPECT_EQ(shop->selectedtext->text, "SELECTED");
    EXPECT_TRUE(Shown(shop->Next));
    EXPECT_EQ(Marker(), 1);
    // The recorded grant is the pistol's id, 3, and not its index, 1.
    EXPECT_EQ(Prefs::GetInt(GamePlayGunSelection::kGrantedGunKey, -1), 3);
    EXPECT_EQ(added, 1);
    ASSERT_TRUE(items->ContainsItem(3));
    EXPECT_EQ(items->ItemAmount(3), 1);
    EXPECT_FALSE(items->GetItem(3)->equipped);
    const auto& area = items->equipArea();
    // Being placed in the equip area is separate from being equipped: the pistol's id is listed
    // here while its equipped flag stays false.
    EXPECT_NE(std::find(area.begin(), area.end(), 3), area.end());
}

TEST_F(GunShop, WithoutAnItemManagerThePurchaseIsPaidAndNothingGranted) {
    Open(2500, false);
    shop->ToggleLeft();  // a left step from the first gun wraps to the last
    // The sums below hold only for the shotgun, 2500 - 2000 = 500, so the test stops if the wrap
    // did not reach it.
    ASSERT_EQ(shop->index, 2);
    shop->BuyGuns();
    EXPECT_EQ(Cash(), 500);
    EXPECT_TRUE(Owned(2));
    // The grant is recorded only when an item manager took the gun; payment and ownership do not
    // depend on one.
    EXPECT_FALSE(Prefs::HasKey(GamePlayGunSelection::kGrantedGunKey));
}

}  // namespace
