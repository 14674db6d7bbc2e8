/*
 * Switches scene objects on and off to suit the mode, and again whenever the player changes seat.
 * OnStart lays the mode out once; OnUpdate then turns the Enter control into a press of a seat
 * button and runs the mode's clock, whose end goes to GameManager. The seat methods come in pairs,
 * one taking a vehicle over and the other handing control back to the selected character. The sale
 * methods depend on order: ShowCarBuy sets the car that BuyCar uses, and StoreCoins sets the sku
 * that OnBuyYesBtn looks up. Most references are tested first, so an unset one just skips its
 * step.
 */
#include "world/SiitingCar.h"

#include <cmath>
#include <cstdio>

#include "combat/Characters.h"
#include "data/GameConfiguration.h"
#include "data/Preferences.h"
#include "flow/GunSelection.h"
#include "host/controls.h"
#include "host/input.h"
#include "host/minimap.h"
#include "host/physics.h"
#include "host/registry.h"
#include "host/services.h"
#include "host/time.h"
#include "host/vehicles.h"
#include "menu/MainMenuPopUp.h"
#include "monetization/AdsManager.h"
#include "play/GameManager.h"
#include "world/CarSelection.h"
#include "world/DriveTank.h"
#include "world/DriveVehicle.h"
#include "world/HelicopterInOut.h"

namespace vyk {

namespace {

// Replaces the text in GameManager's message field; with no manager or no such field the message
// is dropped.
void Brief(const char* text) {
    if (GameManager::instance && GameManager::instance->gameMsgs)
        GameManager::instance->gameMsgs->text = text;
}

// Copies the position only, so the object keeps its own rotation. If either one is unset, nothing
// moves.
void PlaceAt(const host::Ref<host::GameObject>& object, const host::Ref<host::GameObject>& point) {
    if (object && point) object->transform().setPosition(point->transform().position());
}

struct CashPack {
    const char* sku;
    int cash;
};
// The sku is both the key that OnBuyYesBtn searches for and the string handed to PurchaseProduct,
// so it must stay the same in both uses. The cash is what that purchase adds: "cp_3" gives 8000.
constexpr CashPack kCashPacks[] = {
    {"cp_1", 2000}, {"cp_2", 4000}, {"cp_3", 8000}, {"cp_4", 20000}, {"cp_5", 30000},
};

}  // namespace

void SiitingCar::OnCreated() {
    host::Ref<SiitingCar> self(this);
    if (CarBuyButton) CarBuyButton->AddListener([self] { self->BuyCar(); });
    if (CarCashPack) CarCashPack->AddListener([self] { self->BuyCashPack(); });
}

// Invoke takes the method's name as a string, so renaming Uber means changing this text too.
void SiitingCar::OnEnabled() {
    // The passenger job is offered once per enabling.
    Invoke("Uber", 140);
}

void SiitingCar::OnStart() {
    instance = host::Ref<SiitingCar>(this);
    host::SetActive(drivecanvas, false);
    // A first guess from whatever car the scene holds; CarSitting replaces it with the controller
    // of the car actually entered.
    playerCar = host::GameObject::FindObjectOfType<host::CarController>();
    // Modes count from 1 but SetMode takes an index from 0, so mode 1 switches index 0. An
    // unlisted mode leaves the scene as it was, apart from the driving canvas hidden above.
    switch (GunSelection::Mode()) {
        case 1:
            SetMode(0, true);
            SetMode(1, false);
            SetMode(2, false);
            // Level 2 of this mode also starts without the driving camera and the enemy counter;
            // the other levels keep the state the scene gave them.
            if (Preferences::Instance().Level() == 2) {
                host::SetActive(drivecam, false);
                host::SetActive(drivecanvas, false);
                host::SetActive(ecounter, false);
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
            host::SetActive(ecounter, false);
            host::SetActive(drivecam, false);
            break;
        case 3:
            SetMode(0, false);
            SetMode(1, false);
            SetMode(2, true);
            Brief("GO STRAIGHT TO THE GUN SHOP BUY SOME WEAPONS AND ENJOY THE CITY ");
            PlaceAt(characters, freemodestartpoint);
            host::SetActive(ecounter, false);
            if (GameManager::instance) host::SetActive(GameManager::instance->timerbg, false);
            // Asks for the first offer after 60 seconds and for repeats 180 apart, so at about 60,
            // 240 and 420. AddPopup decides each time whether anything is shown.
            InvokeRepeating("AddPopup", 60, 180);
            break;
        case 4:
            Brief("TAKE YOUR CAR AND PERFORM SOME STUNTS.");
            SetMode(0, false);
            SetMode(1, false);
            SetMode(2, false);
            // Only this case touches index 3; the other modes leave that element in whatever state
            // the scene has it.
            SetMode(3, true);
            host::SetActive(carselectst, true);
            // The stunt run begins in the car, so the walking character, its camera and its canvas
            // go off and the driving ones come on. This has to follow the hiding of drivecanvas at
            // the top of OnStart, or the canvas would end up off.
            host::SetActive(characters, false);
            host::SetActive(tpscam, false);
            host::SetActive(drivecam, true);
            host::SetActive(drivecanvas, true);
            host::SetActive(ecounter, false);
            host::SetActive(City, false);
            host::SetActive(footcanvas, false);
            host::SetActive(minimap, false);
            break;
        default:
            break;
    }
}

void SiitingCar::OnUpdate() {
    if (host::Input::ButtonDown(host::Controls::Enter)) PressSeatButton();
    // The look is refreshed only while the button is visible, comparing the stored cash with the
    // price on each frame so that cash earned meanwhile counts at once. Cash equal to the price is
    // enough.
    if (carselect && CarBuyButton && CarBuyButton->gameObject().activeInHierarchy())
        buyLook_.Show(CarBuyButton, GameConfiguration::GetIntegerGameKeyValue(
                                        GameConfiguration::gameCashKey) >= carselect->CarPrice);
    const int mode = GunSelection::Mode();
    // CountDown stands last in the condition because it changes the clock: the tests before it
    // must stop it from running in another mode or after the end.
    if (mode == 2 && m_leftTime > 0 && CountDown(m_leftTime)) {
        // The hunt survived to its end is won.
        if (GameManager::instance) {
            // The condition text is written after the call, so it replaces anything the call
            // itself puts there. The stunt run's branch keeps the same order.
            GameManager::instance->LevelComplete();
            if (GameManager::instance->conditiontext)
                GameManager::instance->conditiontext->text = "DEATH MATCH SUCCESSFULLY COMPLETED";
        }
    } else if (mode == 4 && m_leftTimetwo > 0 && !Won() && CountDown(m_leftTimetwo)) {
        if (GameManager::instance) {
            GameManager::instance->GameOver();
            if (GameManager::instance->conditiontext)
                GameManager::instance->conditiontext->text = "TIME IS OUT";
        }
    }
}

namespace {

// A seat button and the vehicle it puts the player in (none for a way out).
struct SeatButton {
    host::Ref<host::Button> button;
    host::Ref<host::GameObject> vehicle;
};

host::Ref<host::Button> ButtonOn(const host::Ref<host::GameObject>& object) {
    return object ? object->GetComponent<host::Button>() : nullptr;
}

// Shown, pressable and not under anything else at its centre: a button a finger could press.
bool Reachable(const host::Ref<host::Button>& button) {
    // An empty refusal means that the button accepts a press.
    if (!button || !button->PressRefusal().empty()) return false;
    auto rect = button->GetComponent<host::UiRect>();
    if (!rect) return false;
    // The rectangle and the hit test must use the same screen size, or the centre computed from
    // one would miss in the other. The size is a fixed layout, not the real window.
    const host::Vector2 screen{1920, 1080};
    const host::Rect r = rect->ScreenRect(screen);
    return host::Ui::ButtonAt(r.center(), screen) == button;
}

}  // namespace

// Gathers the car's, the tank's and the helicopters' buttons, drops those that can't be reached,
// and presses at most one. Going through the button runs the same listeners as a touch, so this
// method changes no seat state itself.
void SiitingCar::PressSeatButton() {
    std::vector<SeatButton> ways;
    if (auto& drive = DriveVehicle::Instance.get()) {
        ways.push_back({ButtonOn(drive->Caroutbutton), nullptr});
        ways.push_back({ButtonOn(drive->button), currentCar});
    }
    if (auto& tank = DriveTank::_instnce.get()) {
        ways.push_back({tank->TankOut, nullptr});
        ways.push_back({tank->TankIn, Tank});
    }
    // Helicopters are searched for on each press since there may be several, and each entry
    // carries its own object for the distance test.
    for (const auto& heli : host::GameObject::FindObjectsOfType<HelicopterInOut>()) {
        ways.push_back({heli->Oout, nullptr});
        ways.push_back({heli->iIn, host::Ref<host::GameObject>(&heli->gameObject())});
    }
    // A way out first (only the seat the player is in shows one); else the nearest vehicle.
    const host::Ref<host::GameObject> player = SelectedCharacter();
    // Points into the vector, so nothing may be added to ways once the search has begun.
    const SeatButton* best = nullptr;
    float bestDistance = 0;
    for (const SeatButton& way : ways) {
        if (!Reachable(way.button)) continue;
        if (!way.vehicle) {
            best = &way;
            break;
        }
        // With a car 6 units away and a tank 4 away, both reachable, the tank wins. A tie keeps
        // the earlier entry, and without a selected character all distances are 0, so the first
        // reachable one is taken.
        const float d = player ? host::Vector3::Distance(player->transform().position(),
                                                         way.vehicle->transform().position())
                               : 0.0f;
        if (!best || d < bestDistance) best = &way, bestDistance = d;
    }
    if (best) best->button->Press();
}

bool SiitingCar::Won() {
    // A stunt run that reached its finish is over: its clock no longer turns it into game over.
    return GameManager::instance && GameManager::instance->isLC;
}

// Takes one frame's time off the given clock, shows the rest, and returns true once it has run
// out. For 65.4 seconds left, Minutes is 1, Seconds is 5 and the text reads "1:05".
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

// Readiness is checked at the moment of each repeat: an ad that isn't loaded skips this turn, and
// the next repeat tries again.
void SiitingCar::AddPopup() {
    if (GunSelection::Mode() == 3 && AdsManager::Instance && AdsManager::Instance->isAdReady)
        host::SetActive(addpop, true);
}

// The offer closes first, whether or not there is an ads manager. The cash comes only from the
// callback passed to ShowRewarded.
void SiitingCar::AddPopWatch() {
    host::SetActive(addpop, false);
    if (AdsManager::Instance)
        AdsManager::Instance->ShowRewarded([] { CarSelection::EarnFreeCash(); });
}

void SiitingCar::AddPopClose() {
    host::SetActive(addpop, false);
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

// An index past the end is ignored, so a scene may list fewer modes than OnStart names.
void SiitingCar::SetMode(size_t index, bool on) {
    if (index < Modes.size()) host::SetActive(Modes[index], on);
}

// ---- the seats -------------------------------------------------------------------------------

bool SiitingCar::OnFoot(const host::Collider& other) {
    // The vehicle controllers are looked up on the collider's own object, the same one whose tag
    // is read.
    const auto& object = other.gameObject();
    if (object.tag() != "Player") return false;
    return !object.GetComponent<host::CarController>() &&
           !object.GetComponent<host::TankController>() &&
           !object.GetComponent<host::HelicopterController>();
}

void SiitingCar::SetDriven(const host::Ref<host::GameObject>& vehicle, bool driven) {
    if (vehicle) vehicle->setTag(driven ? "Player" : "Untagged");
}

// Hands control from the character to currentCar, which must be set beforehand; without it the
// cameras and canvases still change.
void SiitingCar::CarSitting() {
    FollowOnMap(currentCar);
    SetDriven(currentCar, true);
    playerCar = currentCar ? currentCar->GetComponent<host::CarController>() : nullptr;
    host::SetActive(shooters, false);
    host::SetActive(footcanvas, false);
    host::SetActive(drivecam, true);
    host::SetActive(tpscam, false);
    StartSequence(ImageFading());
    // CarOut leaves the body kinematic, so it has to be released here or physics forces couldn't
    // move the car.
    if (currentCar)
        if (auto body = currentCar->GetComponent<host::Rigidbody>()) body->isKinematic = false;
    auto& entry = DriveVehicle::Instance;
    if (entry) {
        host::SetActive(entry->button, false);
        host::SetActive(entry->Caroutbutton, true);
    }
    if (playerCar) playerCar->setEnabled(true);
    if (entry) host::SetActive(entry->AimCanvas, false);
    // Uses the playerCar read from currentCar above, so that assignment must come first.
    if (host::CarCamera::Instance) host::CarCamera::Instance->playerCar = playerCar;
    SetMapIcon(currentCar, false);
}

void SiitingCar::CarOut() {
    FollowOnMap(SelectedCharacter());
    SetDriven(currentCar, false);
    if (currentCar)
        if (auto controller = currentCar->GetComponent<host::CarController>())
            controller->setEnabled(false);
    host::SetActive(shooters, true);
    host::SetActive(footcanvas, true);
    host::SetActive(drivecam, false);
    host::SetActive(tpscam, true);
    StartSequence(CarOutImageFading());
    // The car stays parked where it stopped.
    if (currentCar)
        if (auto body = currentCar->GetComponent<host::Rigidbody>()) body->isKinematic = true;
    // The character is moved beside the car, since the car may have been driven far from where it
    // was entered.
    PlaceSelectedCharacterAt(currentCar);
    if (auto& entry = DriveVehicle::Instance) {
        host::SetActive(entry->Caroutbutton, false);
        host::SetActive(entry->AimCanvas, true);
    }
    SetMapIcon(currentCar, true);
}

// The tank's counterpart of CarSitting, with its own camera and canvas. It starts no fade:
// TankCanvas is switched on directly, while the way out hides it through TankOutImageFading.
void SiitingCar::RCTankSitting() {
    host::SetActive(TankCam, true);
    SetDriven(Tank, true);
    FollowOnMap(Tank);
    host::SetActive(shooters, false);
    host::SetActive(footcanvas, false);
    host::SetActive(drivecam, false);
    host::SetActive(tpscam, false);
    if (Tank)
        if (auto body = Tank->GetComponent<host::Rigidbody>()) body->isKinematic = false;
    auto& entry = DriveTank::_instnce;
    if (entry) host::SetActive(entry->Aimcanvas, false);
    host::SetActive(TankCanvas, true);
    if (Tank)
        if (auto controller = Tank->GetComponent<host::TankController>())
            controller->setEnabled(true);
    if (entry) {
        if (entry->TankIn) entry->TankIn->gameObject().SetActive(false);
        if (entry->TankOut) entry->TankOut->gameObject().SetActive(true);
    }
    SetMapIcon(Tank, false);
}

// Turns both the tank's camera and the driving camera off, leaving the walking camera as the view.
void SiitingCar::RCTankOut() {
    host::SetActive(TankCam, false);
    SetDriven(Tank, false);
    FollowOnMap(SelectedCharacter());
    if (Tank)
        if (auto controller = Tank->GetComponent<host::TankController>())
            controller->setEnabled(false);
    host::SetActive(shooters, true);
    host::SetActive(footcanvas, true);
    host::SetActive(drivecam, false);
    host::SetActive(tpscam, true);
    StartSequence(TankOutImageFading());
    // Unlike a car, the tank stays under physics.
    PlaceSelectedCharacterAt(Tank);
    if (auto& entry = DriveTank::_instnce) {
        if (entry->TankOut) entry->TankOut->gameObject().SetActive(false);
        host::SetActive(entry->Aimcanvas, true);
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

// Covers the screen at once, switches the canvas behind the cover, holds for 0.5 seconds and
// clears over 2, about 2.5 seconds in all. The canvas is taken by value because a coroutine keeps
// its own copy of such a parameter, while a reference could outlive the caller's argument.
host::Sequence SiitingCar::Fade(host::Ref<host::GameObject> canvas, bool canvasOn) {
    // Only the image's alpha changes: the fade image itself is never switched.
    host::Ref<host::Image> image = pnWait ? pnWait->GetComponent<host::Image>() : nullptr;
    if (image) image->CrossFadeAlpha(1, 0, true);
    host::SetActive(canvas, canvasOn);
    co_await host::Wait(0.5f);
    if (image) image->CrossFadeAlpha(0, 2, true);
}

void SiitingCar::FollowOnMap(const host::Ref<host::GameObject>& target) {
    if (auto map = host::Minimap::Find()) map->SetTarget(target);
}

// A vehicle loses its map icon while it is driven, when the map follows it as the target, and gets
// it back when it is left.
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
    // The first child marks where the player gets out, so reordering a vehicle's children moves
    // that spot. The childCount test above guards this access.
    character->transform().setPosition(vehicle->transform().GetChild(0).position());
}

host::Ref<host::GameObject> SiitingCar::SelectedCharacter() {
    return Characters::_instance ? Characters::_instance->Selected() : nullptr;
}

// ---- the passenger job -----------------------------------------------------------------------

void SiitingCar::Uber() {
    const int mode = GunSelection::Mode();
    if (mode != 3) return;
    host::Log::Write(std::to_string(mode));
    // Offered only to a player on foot; anyone else misses it for this enabling.
    auto character = SelectedCharacter();
    // Both seat methods switch shooters off, so its state tells walking from driving. If the
    // player is in the car when the call comes, walking is false and the panel is hidden.
    const bool walking =
        shooters && shooters->activeInHierarchy() && character && character->activeInHierarchy();
    host::SetActive(UberPanel, walking);
}

// Moves the player to the start point and shows the job's markers and passenger, while UberFade
// covers the change and then gives the instructions.
void SiitingCar::UberAccept() {
    PlaceAt(SelectedCharacter(), UberStartPoint);
    host::SetActive(uberPickpoint, true);
    host::SetActive(UberStartPoint, true);
    host::SetActive(uberpassanger, true);
    StartSequence(UberFade());
    host::SetActive(UberPanel, false);
}

void SiitingCar::UberReject() {
    host::SetActive(UberPanel, false);
}

// Fades GameManager's own image, not the pnWait used for the seats. The mission panel and its text
// follow the 0.3 second wait, while the cover is already clearing.
host::Sequence SiitingCar::UberFade() {
    host::Ref<GameManager> gm = GameManager::instance;
    host::Ref<host::Image> image = gm ? gm->pnWait : nullptr;
    if (image) image->CrossFadeAlpha(1, 0, true);
    co_await host::Wait(0.3f);
    if (image) image->CrossFadeAlpha(0, 2, true);
    if (gm) host::SetActive(gm->msnPanel, true);
    if (gm && gm->gameMsgs)
        gm->gameMsgs->text =
            "pick the passenger from pickup point and take to the destination point safely. ";
}

// ---- the car for sale ------------------------------------------------------------------------

void SiitingCar::ShowCarBuy(host::Ref<CarSelection> car) {
    carselect = car;
    host::SetActive(CarBuyButton, true);
    if (CarBuy && car) CarBuy->text = std::to_string(car->CarPrice);
}

void SiitingCar::Complete() {
    if (CarSelection::_instance) CarSelection::_instance->OnVideoCompleted();
}

// Hides the button only: carselect stays set, so the car last offered is still the one that BuyCar
// and BuyCashPack act on.
void SiitingCar::CarPaneloNoFF() {
    host::SetActive(CarBuyButton, false);
}

void SiitingCar::BuyCar() {
    if (carselect) carselect->OnClickCarBuy();
}

void SiitingCar::StoreCoins(std::string sku) {
    SkuGlobal = std::move(sku);
}

// Only asks the question; the purchase begins in OnBuyYesBtn if the player agrees. The car's
// DriveTrigger is switched on without waiting for the answer, and even when there is no popup.
void SiitingCar::BuyCashPack() {
    if (MainMenuPopUp::instance) {
        host::Ref<SiitingCar> self(this);
        host::Ref<MainMenuPopUp> popup = MainMenuPopUp::instance;
        // The text is the free-cash question's, as the game has always shown it.
        popup->SetPopUpDetails(
            "Confirmation", "Car Cash Packs", "Yes", "No", "Watch Video Ad to Earn Free 500 Cash",
            [self] { self->OnBuyYesBtn(); }, [popup] { popup->NegativeButtonCallBack(); });
    }
    if (carselect) host::SetActive(carselect->DriveTrigger, true);
    host::Log::Write("Mainpopcashpack");
}

void SiitingCar::OnBuyYesBtn() {
    host::Log::Write("CashPack");
    // A sku that matches no row, including the empty one before StoreCoins is called, ends the
    // loop without a purchase.
    for (const auto& pack : kCashPacks) {
        if (SkuGlobal == pack.sku) {
            OnBuyCashPackSuccess(SkuGlobal, pack.cash);
            return;
        }
    }
}

// Starts the purchase; the cash is added only when the callback runs. The callback holds the
// amount by value and uses nothing of this component.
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
    // After the level manager's start, so that the mode's briefing is the one shown.
    type.priority(10);
    VYK_FIELDS(type, drivecam, shooters, tpscam, pnWait, drivecanvas, characters, characterpoint,
               ecounter, footcanvas, minimap, UberStartPoint, UberEndPoint, uberPickpoint,
               TankCanvasNew, tankcamnew, freemodestartpoint, City, Modes, Tank, TankCam,
               TankCanvas, UberPanel, m_leftTime, m_leftTimetwo, CarBuyButton, CarCashPack, CarBuy,
               addpop, uberpassanger, carselectst, playerCar, currentCar, m_text);
    // Includes Uber and AddPopup, which OnEnabled and OnStart schedule by name.
    VYK_HANDLERS(type, AddPopup, AddPopWatch, AddPopClose, Uber, UberAccept, UberReject, CarSitting,
                 CarOut, RCTankSitting, RCTankOut, Complete, CarPaneloNoFF, BuyCar, StoreCoins,
                 BuyCashPack, OnBuyYesBtn);
    VYK_INSTANCE(type, instance);
}
