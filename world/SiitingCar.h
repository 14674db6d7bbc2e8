#pragma once
// Arranges the city for the chosen mode, holds the scene references that the world's other
// components reach through SiitingCar::instance, runs the gangster hunt's and the stunt run's
// countdowns, offers an ad popup in free roam, and serves the car for sale that the player last
// walked up to (its buy button and the cash packs).
#include <string>
#include <vector>

#include "host/object.h"
#include "host/sequence.h"
#include "host/statics.h"
#include "host/ui.h"
#include "host/vehicles.h"
#include "menu/BuyLook.h"
#include "world/CarSelection.h"

namespace vyk {

class SiitingCar : public host::Component {
  public:
    static inline host::Static<host::Ref<SiitingCar>> instance;
    host::Ref<host::GameObject> drivecam;
    host::Ref<host::GameObject> shooters;
    host::Ref<host::GameObject> tpscam;
    host::Ref<host::GameObject> pnWait;
    host::Ref<host::GameObject> drivecanvas;
    host::Ref<host::GameObject> characters;
    host::Ref<host::GameObject> characterpoint;
    host::Ref<host::GameObject> ecounter;
    host::Ref<host::GameObject> footcanvas;
    host::Ref<host::GameObject> minimap;
    host::Ref<host::GameObject> UberStartPoint;
    host::Ref<host::GameObject> UberEndPoint;
    host::Ref<host::GameObject> uberPickpoint;
    host::Ref<host::GameObject> TankCanvasNew;
    host::Ref<host::GameObject> tankcamnew;
    host::Ref<host::GameObject> freemodestartpoint;
    host::Ref<host::GameObject> City;
    std::vector<host::Ref<host::GameObject>> Modes;  // element k-1 holds mode k
    host::Ref<host::GameObject> Tank;
    host::Ref<host::GameObject> TankCam;
    host::Ref<host::GameObject> TankCanvas;
    host::Ref<host::GameObject> UberPanel;
    float m_leftTime = 0;     // the hunt's countdown, seconds
    float m_leftTimetwo = 0;  // the stunt run's countdown, seconds
    host::Ref<host::Button> CarBuyButton;
    host::Ref<host::Button> CarCashPack;
    host::Ref<host::Text> CarBuy;
    host::Ref<host::GameObject> addpop;
    host::Ref<host::GameObject> uberpassanger;
    host::Ref<host::GameObject> carselectst;
    host::Ref<host::CarController> playerCar;
    host::Ref<host::GameObject> currentCar;
    host::Ref<host::Text> m_text;

    void OnCreated() override;
    void OnEnabled() override;
    void OnStart() override;
    void OnUpdate() override;

    void AddPopup();
    // The offer's buttons: watch a rewarded video for the free cash, or close the offer.
    void AddPopWatch();
    void AddPopClose();

    // The seats: walking, driving a car, driving the tank.
    void CarSitting();
    void CarOut();
    void RCTankSitting();
    void RCTankOut();

    // The passenger job of free roam.
    void Uber();
    void UberAccept();
    void UberReject();

    // The car for sale.
    void ShowCarBuy(host::Ref<CarSelection> car);
    void Complete();
    void CarPaneloNoFF();
    void BuyCar();
    void StoreCoins(std::string sku);
    void BuyCashPack();
    void OnBuyYesBtn();
    void OnBuyCashPackSuccess(const std::string& sku, int amount);

    host::Ref<CarSelection> carselect;  // the car last offered for sale

    // The character the player controls (entry charSelected of the characters' list).
    static host::Ref<host::GameObject> SelectedCharacter();

    // The player on foot: a collider tagged "Player" that is no vehicle. A vehicle carries the
    // tag while the player drives it, so that the finish and failure volumes see it; the volumes
    // that offer a seat, a shop or a sale are for a player who walks up to them.
    static bool OnFoot(const host::Collider& other);
    // The tag of a vehicle as the player takes its seat ("Player") and leaves it ("Untagged").
    static void SetDriven(const host::Ref<host::GameObject>& vehicle, bool driven);

  private:
    host::Sequence ImageFading();
    host::Sequence CarOutImageFading();
    host::Sequence TankOutImageFading();
    host::Sequence Fade(host::Ref<host::GameObject> canvas, bool canvasOn);
    host::Sequence UberFade();
    void FollowOnMap(const host::Ref<host::GameObject>& target);
    void SetMapIcon(const host::Ref<host::GameObject>& vehicle, bool shown);
    void PlaceSelectedCharacterAt(const host::Ref<host::GameObject>& vehicle);

    int GetLeftMinutes() const;
    int GetLeftSeconds() const;
    int MinutesTwo() const;
    int GetLeftSecondstwo() const;
    float GetInitialTime() const;
    // One frame of a countdown; true on the frame that ends it.
    static bool Won();
    bool CountDown(float& left);
    void SetMode(size_t index, bool on);
    // The Enter control (E, or its pad) presses the seat button the player could touch now.
    void PressSeatButton();

    int Minutes = 0;
    int Seconds = 0;
    std::string SkuGlobal;
    BuyLook buyLook_;  // the car for sale's buy button against the cash
};

}  // namespace vyk
