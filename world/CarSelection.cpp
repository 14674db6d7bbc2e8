/*
 * Sells a parked car to a player on foot. Walking in hands this car to the shared SiitingCar
 * seats, which hold the buy button; walking out hides that button and the cash pack. OnClickCarBuy
 * either takes the price, records ownership and arms the drive trigger, or goes to OnFreeCash,
 * whose popup can start a rewarded video that ends in EarnFreeCash. Cash and ownership live in
 * GameConfiguration, not in the component.
 */
#include "world/CarSelection.h"

#include <string>

#include "data/GameConfiguration.h"
#include "host/physics.h"
#include "host/registry.h"
#include "host/services.h"
#include "host/vehicles.h"
#include "menu/MainMenuPopUp.h"
#include "monetization/AdsManager.h"
#include "world/SiitingCar.h"

namespace vyk {

namespace {
constexpr int kFreeCash = 500;

}  // namespace

void CarSelection::OnCreated() {
    _instance = host::Ref<CarSelection>(this);
}

void CarSelection::OnStart() {
    // Ownership only decides whether the controller starts off.
    if (GameConfiguration::GetIntegerGameKeyValue(OwnershipKey()) == 1) SetController(false);
}

void CarSelection::OnTriggerEnter(host::Collider& other) {
    if (!SiitingCar::OnFoot(other)) return;
    auto& seats = SiitingCar::instance;
    if (seats && seats->CarBuyButton) seats->CarBuyButton->gameObject().SetActive(true);
    // The buy button belongs to the seats and not to one car, so they must be told which car is on
    // offer.
    if (seats) seats->ShowCarBuy(host::Ref<CarSelection>(this));
    host::Log::Write(std::to_string(CarId));
}

void CarSelection::OnTriggerExit(host::Collider& other) {
    if (!SiitingCar::OnFoot(other)) return;
    auto& seats = SiitingCar::instance;
    if (!seats) return;
    if (seats->CarBuyButton) seats->CarBuyButton->gameObject().SetActive(false);
    if (seats->CarCashPack) seats->CarCashPack->gameObject().SetActive(false);
}

// The test is strict, so cash equal to the price is enough: at a price of 500, 500 buys the car
// and 499 leads to the free cash offer. The short branch returns before cash or ownership is
// touched.
void CarSelection::OnClickCarBuy() {
    const int cash = GameConfiguration::GetIntegerPrefsValue(GameConfiguration::gameCashKey);
    if (cash < CarPrice) {
        ArmDriveTrigger(false);
        host::SetActive(CarTrigger, true);
        host::Log::Write("on free cash");
        OnFreeCash();
        host::SetActive(txtobject, true);
        return;
    }
    if (auto& seats = SiitingCar::instance) {
        if (seats->CarBuyButton) seats->CarBuyButton->gameObject().SetActive(false);
        if (seats->CarCashPack) seats->CarCashPack->gameObject().SetActive(false);
    }
    // The amount is a change to the balance, not a new total, hence the minus sign. The label is
    // filled from a fresh read afterwards, so it shows what is left.
    GameConfiguration::SetVariableIntegerGameKeyValue(GameConfiguration::gameCashKey, -CarPrice);
    GameConfiguration::SetIntegerGameKeyValue(OwnershipKey(), 1);
    if (Totalscore)
        Totalscore->text = std::to_string(
            GameConfiguration::GetIntegerGameKeyValue(GameConfiguration::gameCashKey));
    SetController(true);
    host::SetActive(CarTrigger, false);
    host::SetActive(triggerobject, false);
    ArmDriveTrigger(true);
    host::SetActive(txtobject, false);
}

void CarSelection::OnFreeCash() {
    auto popup = MainMenuPopUp::instance.get();
    if (!popup) return;
    auto* ads = AdsManager::Instance.get().get();
    // A missing ads manager and a video that is not ready end in the same notice, whose accept
    // callback is empty.
    if (!ads || !ads->isAdmobRewardedVideoAvailable()) {
        popup->SetPopUpDetails(
            "Not Available", "Sorry", "OK", "No",
            "Ad is not available right now please check your internet connection", {},
            [popup] { popup->NegativeReward(); });
        return;
    }
    host::Ref<CarSelection> self(this);
    popup->SetPopUpDetails(
        "Confirmation", "Not Enough Cash", "Yes", "No", "Watch Video Ad to Earn Free 500 Cash",
        [self, popup] {
            host::Log::Write("kuch bi");
            if (AdsManager::Instance)
                AdsManager::Instance->showAdmobRewardedVideo([self] { self->OnVideoCompleted(); });
            popup->NegativeButtonCallBack();
        },
        [popup] { popup->NegativeButtonCallBack(); });
}

void CarSelection::OnVideoCompleted() {
    EarnFreeCash();
}

void CarSelection::EarnFreeCash() {
    GameConfiguration::SetVariableIntegerGameKeyValue(GameConfiguration::gameCashKey, kFreeCash);
    if (MainMenuPopUp::instance) MainMenuPopUp::instance->UpdateText();
}

void CarSelection::SetController(bool on) {
    if (!CarControll) return;
    if (auto controller = CarControll->GetComponent<host::CarController>())
        controller->setEnabled(on);
}

// Switches the object and its box collider together, because an active object with a disabled
// collider would still not notice the player.
void CarSelection::ArmDriveTrigger(bool on) {
    if (!DriveTrigger) return;
    DriveTrigger->SetActive(on);
    if (auto box = DriveTrigger->GetComponent<host::BoxCollider>()) box->setEnabled(on);
}

// The key depends on CarId alone, so cars with the same id share one ownership record.
std::string CarSelection::OwnershipKey() const {
    return GameConfiguration::IndexedName(GameConfiguration::characterKey, CarId);
}

}  // namespace vyk

VYK_REGISTER_AS(CarSelection, vyk::CarSelection, "CarSelection") {
    VYK_FIELDS(type, CarId, CarPrice, CarTrigger, CarControll, DriveTrigger, triggerobject,
               Totalscore, txtobject);
    VYK_HANDLERS(type, OnClickCarBuy, OnFreeCash, OnVideoCompleted);
    VYK_INSTANCE(type, _instance);
}
