#include "world/SiitingCar.h"

#include <cmath>
#include <cstdio>

#include "combat/Characters.h"
#include "data/GameConfiguration.h"
#include "data/Preferences.h"
#include "flow/GunSelection.h"
#include "host/minimap.h"
#include "host/physics.h"
#include "host/registry.h"
#include "host/services.h"
#include "host/time.h"
#include "menu/MainMenuPopUp.h"
#include "monetization/AdsManager.h"
#include "play/GameManager.h"
#include "world/CarSelection.h"
#include "world/DriveTank.h"
#include "world/DriveVehicle.h"

namespace vyk {

namespace {

int Mode() {
    return GunSelection::instance.get() ? GunSelection::instance.get()->GunIndex : 0;
}

void SetShown(const host::Ref<host::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

void SetButtonShown(const host::Ref<host::Button>& button, bool shown) {
    if (button) button->gameObject().SetActive(shown);
}

void Brief(const char* text) {
    if (GameManager::instance && GameManager::instance->gameMsgs)
        GameManager::instance->gameMsgs->text = text;
}

void PlaceAt(const host::Ref<host::GameObject>& object, const host::Ref<host::GameObject>& point) {
    if (object && point) object->transform().setPosition(point->transform().position());
}

struct CashPack {
    const char* sku;
    int cash;
};
constexpr CashPack kCashPacks[] = {
    {"cp_1", 2000}, {"cp_2", 4000}, {"cp_3", 8000}, {"cp_4", 20000}, {"cp_5", 30000},
};

}  // namespace

void SiitingCar::OnCreated() {
    host::Ref<SiitingCar> self(this);
    if (CarBuyButton) CarBuyButton->AddListener([self] { self->BuyCar(); });
    if (CarCashPack) CarCashPack->AddListener([self] { self->BuyCashPack(); });
}

void SiitingCar::OnEnabled() {
    // The passenger job is offered once per enabling.
    Invoke("Uber", 140);
}

void SiitingCar::OnStart() {
    instance = host::Ref<SiitingCar>(this);
    SetShown(drivecanvas, false);
    playerCar = host::GameObject::FindObjectOfType<host::CarController>();
    switch (Mode()) {
        case 1:
            SetMode(0, true);
            SetMode(1, false);
            SetMode(2, false);
            if (Preferences::Instance().Level() == 2) {
                SetShown(drivecam, false);
                SetShown(drivecanvas, false);
                SetShown(ecounter, false);
            }
            break;
        case 2:
            SetMode(0, false);
            SetMode(1, true);
            SetMode(2, false);
            PlaceAt(characters, characterpoint);
            Brief(
                "SOME GANGSTERS TRYING TO CAPTURED THE CITY FOLLOW THE MAP GO AND KILL THEM ONE "
                "BY ONE.");
            SetShown(ecounter, false);
            SetShown(drivecam, false);
            break;
        case 3:
            SetMode(0, false);
            SetMode(1, false);
            SetMode(2, true);
            Brief("GO STRAIGHT TO THE GUN SHOP BUY SOME WEAPONS AND ENJOY THE CITY ");
            PlaceAt(characters, freemodestartpoint);
            SetShown(ecounter, false);
            if (GameManager::instance) SetShown(GameManager::instance->timerbg, false);
            InvokeRepeating("AddPopup", 60, 180);
            break;
        case 4:
            Brief("TAKE YOUR CAR AND PERFORM SOME STUNTS.");
            SetMode(0, false);
            SetMode(1, false);
            SetMode(2, false);
            SetMode(3, true);
            SetShown(carselectst, true);
            SetShown(characters, false);
            SetShown(tpscam, false);
            SetShown(drivecam, true);
            SetShown(drivecanvas, true);
            SetShown(ecounter, false);
            SetShown(City, false);
            SetShown(footcanvas, false);
            SetShown(minimap, false);
            break;
        default:
            break;
    }
}

void SiitingCar::OnUpdate() {
    const int mode = Mode();
    if (mode == 2 && m_leftTime > 0 && CountDown(m_leftTime)) {
        // The hunt survived to its end is won.
        if (GameManager::instance) {
            GameManager::instance->LevelComplete();
            if (GameManager::instance->conditiontext)
                GameManager::instance->conditiontext->text = "DEATH MATCH SUCCESSFULLY COMPLETED";
        }
    } else if (mode == 4 && m_leftTimetwo > 0 && CountDown(m_leftTimetwo)) {
        if (GameManager::instance) {
            GameManager::instance->GameOver();
            if (GameManager::instance->conditiontext)
                GameManager::instance->conditiontext->text = "TIME IS OUT";
        }
    }
}

bool SiitingCar::CountDown(float& left) {
    left -= host::Time::deltaTime();
    Minutes = static_cast<int>(std::floor(left / 60));
    Seconds = static_cast<int>(std::floor(std::fmod(left, 60.0f)));
    if (left > 0 && m_text) {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%d:%02d", Minutes, Seconds);
        m_text->text = shown;
    }
    // The last second ends the level; so does a long frame that takes the time past 0 at once.
    if (left > 0 && (Minutes != 0 || Seconds != 0)) return false;
    // The level ends once: the countdown is counted no more.
    left = 0;
    return true;
}

void SiitingCar::AddPopup() {
    if (Mode() == 3 && AdsManager::Instance && AdsManager::Instance->isAdReady)
        SetShown(addpop, true);
}

int SiitingCar::GetLeftMinutes() const {
    return static_cast<int>(std::floor(m_leftTime / 60));
}

int SiitingCar::GetLeftSeconds() const {
    return static_cast<int>(std::floor(std::fmod(m_leftTime, 60.0f)));
}

int SiitingCar::MinutesTwo() const {
    return static_cast<int>(std::floor(m_leftTimetwo / 60));
}

int SiitingCar::GetLeftSecondstwo() const {
    return static_cast<int>(std::floor(std::fmod(m_leftTimetwo, 60.0f)));
}

float SiitingCar::GetInitialTime() const {
    return static_cast<float>(Seconds + Minutes * 60);
}

void SiitingCar::SetMode(size_t index, bool on) {
    if (index < Modes.size()) SetShown(Modes[index], on);
}

// ---- the seats -------------------------------------------------------------------------------

void SiitingCar::CarSitting() {
    FollowOnMap(currentCar);
    playerCar = currentCar ? currentCar->GetComponent<host::CarController>() : nullptr;
    SetShown(shooters, false);
    SetShown(footcanvas, false);
    SetShown(drivecam, true);
    SetShown(tpscam, false);
    StartSequence(ImageFading());
    if (currentCar)
        if (auto body = currentCar->GetComponent<host::Rigidbody>()) body->isKinematic = false;
    auto& entry = DriveVehicle::Instance;
    if (entry) {
        SetShown(entry->button, false);
        SetShown(entry->Caroutbutton, true);
    }
    if (playerCar) playerCar->setEnabled(true);
    if (entry) SetShown(entry->AimCanvas, false);
    if (host::CarCamera::Instance) host::CarCamera::Instance->playerCar = playerCar;
    SetMapIcon(currentCar, false);
}

void SiitingCar::CarOut() {
    FollowOnMap(SelectedCharacter());
    if (currentCar)
        if (auto controller = currentCar->GetComponent<host::CarController>())
            controller->setEnabled(false);
    SetShown(shooters, true);
    SetShown(footcanvas, true);
    SetShown(drivecam, false);
    SetShown(tpscam, true);
    StartSequence(CarOutImageFading());
    // The car stays parked where it stopped.
    if (currentCar)
        if (auto body = currentCar->GetComponent<host::Rigidbody>()) body->isKinematic = true;
    PlaceSelectedCharacterAt(currentCar);
    if (auto& entry = DriveVehicle::Instance) {
        SetShown(entry->Caroutbutton, false);
        SetShown(entry->AimCanvas, true);
    }
    SetMapIcon(currentCar, true);
}

void SiitingCar::RCTankSitting() {
    SetShown(TankCam, true);
    FollowOnMap(Tank);
    SetShown(shooters, false);
    SetShown(footcanvas, false);
    SetShown(drivecam, false);
    SetShown(tpscam, false);
    if (Tank)
        if (auto body = Tank->GetComponent<host::Rigidbody>()) body->isKinematic = false;
    auto& entry = DriveTank::_instnce;
    if (entry) SetShown(entry->Aimcanvas, false);
    SetShown(TankCanvas, true);
    if (Tank)
        if (auto controller = Tank->GetComponent<host::TankController>())
            controller->setEnabled(true);
    if (entry) {
        if (entry->TankIn) entry->TankIn->gameObject().SetActive(false);
        if (entry->TankOut) entry->TankOut->gameObject().SetActive(true);
    }
    SetMapIcon(Tank, false);
}

void SiitingCar::RCTankOut() {
    SetShown(TankCam, false);
    FollowOnMap(SelectedCharacter());
    if (Tank)
        if (auto controller = Tank->GetComponent<host::TankController>())
            controller->setEnabled(false);
    SetShown(shooters, true);
    SetShown(footcanvas, true);
    SetShown(drivecam, false);
    SetShown(tpscam, true);
    StartSequence(TankOutImageFading());
    // Unlike a car, the tank stays under physics.
    PlaceSelectedCharacterAt(Tank);
    if (auto& entry = DriveTank::_instnce) {
        if (entry->TankOut) entry->TankOut->gameObject().SetActive(false);
        SetShown(entry->Aimcanvas, true);
    }
    SetMapIcon(Tank, true);
}

host::Sequence SiitingCar::ImageFading() {
    return Fade(drivecanvas, true);
}

host::Sequence SiitingCar::CarOutImageFading() {
    return Fade(drivecanvas, false);
}

host::Sequence SiitingCar::TankOutImageFading() {
    return Fade(TankCanvas, false);
}

host::Sequence SiitingCar::Fade(host::Ref<host::GameObject> canvas, bool canvasOn) {
    // Only the image's alpha changes: the fade image itself is never switched.
    host::Ref<host::Image> image = pnWait ? pnWait->GetComponent<host::Image>() : nullptr;
    if (image) image->CrossFadeAlpha(1, 0, true);
    SetShown(canvas, canvasOn);
    co_await host::Wait(0.5f);
    if (image) image->CrossFadeAlpha(0, 2, true);
}

void SiitingCar::FollowOnMap(const host::Ref<host::GameObject>& target) {
    if (auto map = host::Minimap::Find()) map->SetTarget(target);
}

void SiitingCar::SetMapIcon(const host::Ref<host::GameObject>& vehicle, bool shown) {
    if (!vehicle) return;
    auto item = vehicle->GetComponent<host::MapItem>();
    if (!item) return;
    if (shown)
        item->CreateIcon();
    else
        item->DestroyIcon();
}

void SiitingCar::PlaceSelectedCharacterAt(const host::Ref<host::GameObject>& vehicle) {
    auto character = SelectedCharacter();
    if (!character || !vehicle || vehicle->transform().childCount() == 0) return;
    character->transform().setPosition(vehicle->transform().GetChild(0).position());
}

host::Ref<host::GameObject> SiitingCar::SelectedCharacter() {
    return Characters::_instance ? Characters::_instance->Selected() : nullptr;
}

// ---- the passenger job -----------------------------------------------------------------------

void SiitingCar::Uber() {
    const int mode = Mode();
    if (mode != 3) return;
    host::Log::Write(std::to_string(mode));
    // Offered only to a player on foot; anyone else misses it for this enabling.
    auto character = SelectedCharacter();
    const bool walking =
        shooters && shooters->activeInHierarchy() && character && character->activeInHierarchy();
    SetShown(UberPanel, walking);
}

void SiitingCar::UberAccept() {
    PlaceAt(SelectedCharacter(), UberStartPoint);
    SetShown(uberPickpoint, true);
    SetShown(UberStartPoint, true);
    SetShown(uberpassanger, true);
    StartSequence(UberFade());
    SetShown(UberPanel, false);
}

void SiitingCar::UberReject() {
    SetShown(UberPanel, false);
}

host::Sequence SiitingCar::UberFade() {
    host::Ref<GameManager> gm = GameManager::instance;
    host::Ref<host::Image> image = gm ? gm->pnWait : nullptr;
    if (image) image->CrossFadeAlpha(1, 0, true);
    co_await host::Wait(0.3f);
    if (image) image->CrossFadeAlpha(0, 2, true);
    if (gm) SetShown(gm->msnPanel, true);
    if (gm && gm->gameMsgs)
        gm->gameMsgs->text =
            "pick the passenger from pickup point and take to the destination point safely. ";
}

// ---- the car for sale ------------------------------------------------------------------------

void SiitingCar::ShowCarBuy(host::Ref<CarSelection> car) {
    carselect = car;
    SetButtonShown(CarBuyButton, true);
    if (CarBuy && car) CarBuy->text = std::to_string(car->CarPrice);
}

void SiitingCar::Complete() {
    if (CarSelection::_instance) CarSelection::_instance->OnVideoCompleted();
}

void SiitingCar::CarPaneloNoFF() {
    SetButtonShown(CarBuyButton, false);
}

void SiitingCar::BuyCar() {
    if (carselect) carselect->OnClickCarBuy();
}

void SiitingCar::StoreCoins(std::string sku) {
    SkuGlobal = std::move(sku);
}

void SiitingCar::BuyCashPack() {
    if (MainMenuPopUp::instance) {
        host::Ref<SiitingCar> self(this);
        host::Ref<MainMenuPopUp> popup = MainMenuPopUp::instance;
        // The text is the free-cash question's, as the game has always shown it.
        popup->SetPopUpDetails(
            "Confirmation", "Car Cash Packs", "Yes", "No", "Watch Video Ad to Earn Free 500 Cash",
            [self] { self->OnBuyYesBtn(); }, [popup] { popup->NegativeButtonCallBack(); });
    }
    if (carselect) SetShown(carselect->DriveTrigger, true);
    host::Log::Write("Mainpopcashpack");
}

void SiitingCar::OnBuyYesBtn() {
    host::Log::Write("CashPack");
    for (const auto& pack : kCashPacks) {
        if (SkuGlobal == pack.sku) {
            OnBuyCashPackSuccess(SkuGlobal, pack.cash);
            return;
        }
    }
}

void SiitingCar::OnBuyCashPackSuccess(const std::string& sku, int amount) {
    if (!AdsManager::Instance) return;
    AdsManager::Instance->PurchaseProduct(sku, [amount] {
        // Saturates at the 32-bit limit like every other addition of cash.
        GameConfiguration::AddIntegerGameKeyValue(GameConfiguration::gameCashKey, amount);
        if (MainMenuPopUp::instance) MainMenuPopUp::instance->UpdateText();
    });
}

}  // namespace vyk

VYK_REGISTER_AS(SiitingCar, vyk::SiitingCar, "SiitingCar") {
    using T = vyk::SiitingCar;
    // After the level manager's start, so that the mode's briefing is the one shown.
    type.priority(10)
        .field("drivecam", &T::drivecam)
        .field("shooters", &T::shooters)
        .field("tpscam", &T::tpscam)
        .field("pnWait", &T::pnWait)
        .field("drivecanvas", &T::drivecanvas)
        .field("characters", &T::characters)
        .field("characterpoint", &T::characterpoint)
        .field("ecounter", &T::ecounter)
        .field("footcanvas", &T::footcanvas)
        .field("minimap", &T::minimap)
        .field("UberStartPoint", &T::UberStartPoint)
        .field("UberEndPoint", &T::UberEndPoint)
        .field("uberPickpoint", &T::uberPickpoint)
        .field("TankCanvasNew", &T::TankCanvasNew)
        .field("tankcamnew", &T::tankcamnew)
        .field("freemodestartpoint", &T::freemodestartpoint)
        .field("City", &T::City)
        .field("Modes", &T::Modes)
        .field("Tank", &T::Tank)
        .field("TankCam", &T::TankCam)
        .field("TankCanvas", &T::TankCanvas)
        .field("UberPanel", &T::UberPanel)
        .field("m_leftTime", &T::m_leftTime)
        .field("m_leftTimetwo", &T::m_leftTimetwo)
        .field("CarBuyButton", &T::CarBuyButton)
        .field("CarCashPack", &T::CarCashPack)
        .field("CarBuy", &T::CarBuy)
        .field("addpop", &T::addpop)
        .field("uberpassanger", &T::uberpassanger)
        .field("carselectst", &T::carselectst)
        .field("playerCar", &T::playerCar)
        .field("currentCar", &T::currentCar)
        .field("m_text", &T::m_text)
        .handler("AddPopup", &T::AddPopup)
        .handler("Uber", &T::Uber)
        .handler("UberAccept", &T::UberAccept)
        .handler("UberReject", &T::UberReject)
        .handler("CarSitting", &T::CarSitting)
        .handler("CarOut", &T::CarOut)
        .handler("RCTankSitting", &T::RCTankSitting)
        .handler("RCTankOut", &T::RCTankOut)
        .handler("Complete", &T::Complete)
        .handler("CarPaneloNoFF", &T::CarPaneloNoFF)
        .handler("BuyCar", &T::BuyCar)
        .handler("StoreCoins", &T::StoreCoins)
        .handler("BuyCashPack", &T::BuyCashPack)
        .handler("OnBuyYesBtn", &T::OnBuyYesBtn)
        .instance("instance", T::instance);
}
