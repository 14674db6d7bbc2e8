/*
 * Runs a car showroom on top of the shared carousel: it labels the car at index, takes payment for
 * it, stores it as the choice and hands the view back to city play. A purchase goes through Pay,
 * then SetDrivable, ConfirmCharacter and Selected; a failed one raises the short-of-cash panel
 * instead. OnNext and Back restore the same gameplay objects and leave Triigger to re-enable the
 * entry collider later.
 */
#include "menu/FreeModeCars.h"

#include "data/GameConfiguration.h"
#include "host/physics.h"
#include "host/registry.h"
#include "host/vehicles.h"
#include "menu/MainMenuPopUp.h"
#include "play/GameManager.h"
#include "world/SiitingCar.h"

namespace vyk {

namespace {
// Switches the button's whole object, so it leaves the screen instead of merely ignoring clicks as
// with interactable; an unset button is skipped.
void ShowButton(const host::Ref<host::Button>& button, bool shown) {
    if (button) button->gameObject().SetActive(shown);
}
void SetBox(const host::Ref<host::GameObject>& object, bool enabled) {
    if (!object) return;
    if (auto box = object->GetComponent<host::BoxCollider>()) box->setEnabled(enabled);
}
}  // namespace

// Numbers the flag by CarId, not list position: a car at index 2 with CarId 7 uses number 7, so
// reordering stuntcar keeps each purchase with its car.
std::string FreeModeCars::BoughtKey(int item) const {
    return GameConfiguration::IndexedName(GameConfiguration::characterKey,
                                          stuntcar[size_t(item)].CarId);
}

std::string FreeModeCars::SelectionKey() const {
    return std::string(GameConfiguration::characterKey);
}

int FreeModeCars::RefreshedSelection() const {
    return GameConfiguration::GetIntegerGameKeyValue(GameConfiguration::characterSelected);
}

void FreeModeCars::OnStart() {
    _instance = host::Ref<FreeModeCars>(this);
    if (!stuntcar.empty()) {
        const Cars& first = stuntcar.front();
        const auto key =
            GameConfiguration::IndexedName(GameConfiguration::characterKey, first.CarId);
        // An owned first car starts with its controller off; the other cars are not touched here.
        if (GameConfiguration::GetIntegerGameKeyValue(key) == 1 && first.model)
            if (auto controller = first.model->GetComponent<host::CarController>())
                controller->setEnabled(false);
    }
    CarStats();
    ConfirmCharacter();
    Selected();
    host::Ref<FreeModeCars> self(this);
    Listen(purchase, [self] { self->BuyCharacters(); });
}

void FreeModeCars::CarStats() {
    // Must precede the indexing below; without a current item the labels keep their text.
    if (!HasItem()) return;
    const Cars& car = stuntcar[size_t(index)];
    if (car.Playername) car.Playername->text = car.CarName;
    if (Pricetext) Pricetext->text = " " + std::to_string(car.price);
    if (speedtext) speedtext->text = " " + std::to_string(car.speed);
}

// Switches the controller, the trigger object and its box collider together. The collider has its
// own enabled flag, so activating the object alone would not bring back a box that was disabled
// earlier.
void FreeModeCars::SetDrivable(const Cars& car, bool drivable) {
    if (car.model)
        if (auto controller = car.model->GetComponent<host::CarController>())
            controller->setEnabled(drivable);
    host::SetActive(car.DriveTrigger, drivable);
    SetBox(car.DriveTrigger, drivable);
}

void FreeModeCars::BuyCharacters() {
    if (!HasItem()) return;
    const Cars& car = stuntcar[size_t(index)];
    if (Pay()) {
        SetDrivable(car, true);
        ShowButton(Next, true);
        host::SetActive(car.cartext, false);
        ShowButton(purchase, false);
        ConfirmCharacter();
        Selected();
        return;
    }
    // Short of cash: the car stays on show but cannot be driven.
    host::SetActive(ENOUGHCASHPANEL, true);
    ShowButton(Next, true);
    if (enoughcash) enoughcash->text = " " + std::to_string(car.price);
    host::SetActive(car.cartext, true);
    SetDrivable(car, false);
    ShowButton(purchase, true);
}

void FreeModeCars::Selected() {
    // Owned or not, the car shows as chosen and can be bought (again).
    StoreSelection();
    if (selectedtext) selectedtext->text = "Selected";
    // next_btn and Next are two buttons: the first is disabled and hidden, the second is shown.
    if (next_btn) next_btn->interactable = false;
    ShowButton(next_btn, false);
    ShowButton(Next, true);
    ShowButton(purchase, true);
}

// Shared by both exits. Either singleton may be absent, in which case its objects are left alone.
void FreeModeCars::RestoreGameplay() {
    if (auto& seats = SiitingCar::instance.get()) {
        host::SetActive(seats->minimap, true);
        host::SetActive(seats->footcanvas, true);
    }
    if (auto& gm = GameManager::instance.get()) host::SetActive(gm->dailGamePlay, true);
}

void FreeModeCars::OnNext() {
    // The one step Back lacks: leaving this way stores the selection first.
    StoreSelection();
    host::SetActive(carpanel, false);
    host::SetActive(SiitingCar::SelectedCharacter(), true);
    RestoreGameplay();
    host::SetActive(shopcam, false);
    StartSequence(Triigger());
}

void FreeModeCars::Back() {
    RestoreGameplay();
    host::SetActive(SiitingCar::SelectedCharacter(), true);
    host::SetActive(shopcam, false);
    host::SetActive(carpanel, false);
    StartSequence(Triigger());
}

host::Sequence FreeModeCars::Triigger() {
    // The entry box is left as it is for 20 seconds, then enabled.
    co_await host::Wait(20.0f);
    SetBox(shoptrigger, true);
}

void FreeModeCars::Model() {
    ShowModel(true);
}

void FreeModeCars::OnVideoCompleted() {
    GameConfiguration::SetVariableIntegerGameKeyValue(GameConfiguration::gameCashKey,
                                                      FreeCashOffer().amount);
    if (MainMenuPopUp::instance) MainMenuPopUp::instance->UpdateText();
    if (MainMenuPopUp::instance) MainMenuPopUp::instance->NegativeButtonCallBack();
    Model();
}

}  // namespace vyk

VYK_REGISTER_AS(FreeModeCars, vyk::FreeModeCars, "FreeModeCars") {
    vyk::DescribeCarousel(type);
    VYK_FIELDS(type, stuntcar, speedtext, enoughcash, carpanel, shopcam, shoptrigger);
    VYK_HANDLERS(type, BuyCharacters, CarStats, OnNext, Back, Model);
    VYK_INSTANCE(type, _instance);
}
