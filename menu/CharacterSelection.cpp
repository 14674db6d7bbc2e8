/*
 * Runs the character shop on top of the shared carousel, adding health and speed bars, a price on
 * the buy button and a customize button that follows ownership. The base class does the stepping,
 * paying and state refresh and calls back into the hooks here. From the shop the player moves on
 * to the mode screen, the customization stage, the store or the main menu by switching panels on
 * and off.
 */
#include "menu/CharacterSelection.h"

#include "host/registry.h"
#include "menu/CanvasMenu.h"

namespace vyk {

void CharacterSelection::OnCreated() {
    // The stored selection against the first item, before the full refresh of the first frame.
    const bool first = StoredSelection() == index;
    if (selectedtext) selectedtext->text = first ? "Selected" : "Select";
    host::SetActive(Next, first);
}

void CharacterSelection::OnStart() {
    host::Ref<CharacterSelection> self(this);
    // These go through Listen rather than straight to the button, so they are taken off again when
    // the shop is destroyed and no button calls a shop that is gone.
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
    // An owned character leaves the customize button as it is; AfterSelected is what turns it on.
    if (owned) return;
    host::SetActive(custmbutton, false);
    WriteBuyLabel();
}

void CharacterSelection::AfterSelected(bool owned, bool markerMatch) {
    // The customize button goes with a chosen character.
    host::SetActive(custmbutton, owned || markerMatch);
    if (!owned) WriteBuyLabel();
}

void CharacterSelection::OnNext() {
    StoreSelection();
    host::SetActive(Modescree, true);
    host::SetActive(characterselection, false);
}

void CharacterSelection::Customization() {
    // Browsing is dropped here: with character 3 on show and 1 stored, index goes back to 1. No
    // refresh runs, so the labels keep their old text until the next one.
    index = StoredSelection();
    host::SetActive(Characters, false);
    host::SetActive(PowerCharacters, true);
}

void CharacterSelection::back() {
    host::SetActive(characterselection, false);
    // The shop closes even when no main menu is registered.
    if (CanvasMenu::instance) host::SetActive(CanvasMenu::instance->dailMainMenu, true);
}

void CharacterSelection::Store() {
    host::SetActive(characterselection, false);
    host::SetActive(Storepanel, true);
}

}  // namespace vyk

VYK_REGISTER_AS(CharacterSelection, vyk::CharacterSelection, "CharacterSelection") {
    vyk::DescribeCarousel(type);
    VYK_FIELDS(type, characters, SelectedIndex, selected, CustomButton, Characters, customizepanel,
               custmbutton, Modescree, characterselection, PowerCharacters, Storepanel, speedSldr,
               healthSldr, score);
    VYK_HANDLERS(type, BuyCharacters, OnNext, Customization, back, Store, OK, PlayerStats);
}
