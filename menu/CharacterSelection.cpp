#include "menu/CharacterSelection.h"

#include "host/registry.h"
#include "menu/CanvasMenu.h"

namespace vyk {

namespace {
void Show(const host::Ref<host::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

void CharacterSelection::OnCreated() {
    // The stored selection against the first item, before the full refresh of the first frame.
    const bool first = StoredSelection() == index;
    if (selectedtext) selectedtext->text = first ? "Selected" : "Select";
    if (Next) Next->gameObject().SetActive(first);
}

void CharacterSelection::OnStart() {
    host::Ref<CharacterSelection> self(this);
    Listen(Next, [self] { self->OnNext(); });
    Listen(purchase, [self] { self->BuyCharacters(); });
    Listen(selected, [self] { self->Selected(); });
    ConfirmCharacter();
    PlayerStats();
    if (speedSldr) speedSldr->maxValue = 100;
    if (healthSldr) healthSldr->maxValue = 100;
}

void CharacterSelection::PlayerStats() {
    if (!HasItem()) return;
    const Character& c = characters[size_t(index)];
    if (healthSldr) healthSldr->setValue(float(c.health));
    if (speedSldr) speedSldr->setValue(float(c.speed));
    if (c.Playername) c.Playername->text = " " + c.name;
}

void CharacterSelection::EnterItem() {
    CarouselShop::EnterItem();
    if (Pricetext) Pricetext->text = " " + std::to_string(ItemPrice(index));
}

void CharacterSelection::WriteBuyLabel() {
    if (!purchase || !HasItem()) return;
    if (auto label = purchase->gameObject().GetComponentInChildren<host::Text>(true))
        label->text = std::to_string(ItemPrice(index));
}

void CharacterSelection::AfterRefresh(bool owned) {
    if (owned) return;
    Show(custmbutton, false);
    WriteBuyLabel();
}

void CharacterSelection::AfterSelected(bool owned, bool markerMatch) {
    // The customize button goes with a chosen character.
    Show(custmbutton, owned || markerMatch);
    if (!owned) WriteBuyLabel();
}

void CharacterSelection::OnNext() {
    StoreSelection();
    Show(Modescree, true);
    Show(characterselection, false);
}

void CharacterSelection::Customization() {
    index = StoredSelection();
    Show(Characters, false);
    Show(PowerCharacters, true);
}

void CharacterSelection::back() {
    Show(characterselection, false);
    if (CanvasMenu::instance) Show(CanvasMenu::instance->dailMainMenu, true);
}

void CharacterSelection::Store() {
    Show(characterselection, false);
    Show(Storepanel, true);
}

}  // namespace vyk

VYK_REGISTER_AS(CharacterSelection, vyk::CharacterSelection, "CharacterSelection") {
    using T = vyk::CharacterSelection;
    vyk::DescribeCarousel(type);
    type.field("characters", &T::characters)
        .field("SelectedIndex", &T::SelectedIndex)
        .field("selected", &T::selected)
        .field("CustomButton", &T::CustomButton)
        .field("Characters", &T::Characters)
        .field("customizepanel", &T::customizepanel)
        .field("custmbutton", &T::custmbutton)
        .field("Modescree", &T::Modescree)
        .field("characterselection", &T::characterselection)
        .field("PowerCharacters", &T::PowerCharacters)
        .field("Storepanel", &T::Storepanel)
        .field("speedSldr", &T::speedSldr)
        .field("healthSldr", &T::healthSldr)
        .field("score", &T::score)
        .handler("BuyCharacters", &T::BuyCharacters)
        .handler("OnNext", &T::OnNext)
        .handler("Customization", &T::Customization)
        .handler("back", &T::back)
        .handler("Store", &T::Store)
        .handler("OK", &T::OK)
        .handler("PlayerStats", &T::PlayerStats);
}
