#include "menu/GamePlayGunSelection.h"

#include "combat/Characters.h"
#include "host/prefs.h"
#include "host/shooter.h"

namespace vyk {

namespace {
void Show(const host::Ref<host::Button>& b, bool on) {
    if (b) b->gameObject().SetActive(on);
}
void Enable(const host::Ref<host::Button>& b, bool on) {
    if (b) b->interactable = on;
}
void SetText(const host::Ref<host::Text>& t, const std::string& s) {
    if (t) t->text = s;
}
}  // namespace

void GamePlayGunSelection::OnCreated() {
    Instance = host::Ref<GamePlayGunSelection>(this);
}

void GamePlayGunSelection::OnStart() {
    PlayerStats();
    ConfirmCharacter();
}

void GamePlayGunSelection::PlayerStats() {
    val_select = false;
    if (!HasItem()) return;
    const GamePlayGuns& gun = GunModels[size_t(index)];
    // Every gun shows its damage, the free rifle too: the guns share one label, which would
    // otherwise keep the damage of the gun shown before it (or stay blank).
    SetText(gun.damagerate, " " + std::to_string(gun.GunDamageRate));
    if (gun.id == kRifleId) {
        SetText(gun.price, " FREE ");
        SetText(gun.Gunname, "RIFLE");
        return;
    }
    SetText(gun.price, " " + std::to_string(gun.GunPrice));
    SetText(gun.Gunname, " " + gun.name);
}

void GamePlayGunSelection::EnterItem() {
    // Every step stores the gun shown as the selected gun, owned or not.
    ConfirmCharacter();
    // This runs after the refresh so that its button states and label are the ones that remain.
    Selected();
    PlayerStats();
    ShowModel(true);
    SetText(Pricetext, " " + std::to_string(ItemPrice(index)));
}

void GamePlayGunSelection::Selected() {
    val_select = false;
    StoreSelection();
    Show(Next, true);
    // Ownership is tested before the marker, so an owned gun gets the select button and loses the
    // buy button whatever the marker holds.
    if (Owned(index)) {
        Show(next_btn, true);
        Show(purchase, false);
        Enable(Next, true);
        SetText(selectedtext, "SELECTED");
        Show(Next, true);
    } else if (GameConfiguration::GetIntegerGameKeyValue(MarkerKey()) == index) {
        // The select and buy buttons stay as they are.
        SetText(selectedtext, "Selected");
        Show(Next, true);
        Enable(Next, true);
    } else {
        SetText(selectedtext, "Select");
        Show(Next, false);
        Enable(Next, false);
        Show(next_btn, false);
        Show(purchase, true);
    }
}

void GamePlayGunSelection::BuyGuns() {
    if (Pay()) {
        Show(purchase, false);
        ConfirmCharacter();
        Selected();
        // The grant comes last, once payment is stored; it reads the same index that Pay charged
        // for.
        AddGunItem();
    } else if (HasItem()) {
        // The gun stays shown behind the panel.
        if (ENOUGHCASHPANEL) ENOUGHCASHPANEL->SetActive(true);
        Show(purchase, true);
    }
    // The marker is set by every attempt, bought or not.
    GameConfiguration::SetIntegerGameKeyValue(MarkerKey(), 1);
}

void GamePlayGunSelection::AddGunItem() {
    if (!HasItem()) return;
    const host::Ref<Characters> characters = Characters::_instance.get();
    // The chain runs from the character list to the selected character to its item manager. A
    // break at any point returns before the granted-gun key is written, so the key changes only
    // when there is a manager to receive the gun.
    if (!characters.alive()) return;
    const host::Ref<host::GameObject> character = characters->Selected();
    if (!character.alive()) return;
    const host::Ref<host::ItemManager> items = character->GetComponent<host::ItemManager>();
    if (!items.alive()) return;
    const int id = GunModels[size_t(index)].id;
    host::ItemReference ref;
    ref.id = id;
    ref.amount = 1;
    // The gun is put in the equipment area but not drawn, so the character keeps the weapon in
    // hand.
    ref.autoEquip = false;
    ref.addToEquipArea = true;
    host::Prefs::SetInt(kGrantedGunKey, id);
    items->AddItem(ref, false);
}

}  // namespace vyk

VYK_REGISTER_AS(GamePlayGunSelection, vyk::GamePlayGunSelection, "GamePlayGunSelection") {
    VYK_FIELDS(type, GunModels, index, ENOUGHCASHPANEL, toogleleft, toogleright, next_btn, purchase,
               Next, Totalscore, Pricetext, selectedtext);
    VYK_HANDLERS(type, ToggleLeft, ToggleRight, BuyGuns, Selected, ConfirmCharacter, PlayerStats,
                 AddGunItem);
    VYK_INSTANCE(type, Instance);
}
