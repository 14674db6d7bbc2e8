#pragma once
// A car parked for sale in the city: walking up to it offers it at its price; buying it records
// it as owned and arms its drive trigger; short of cash, the player is offered free cash for a
// rewarded video.
#include "host/object.h"
#include "host/statics.h"
#include "host/ui.h"

namespace vyk {

class CarSelection : public host::Component {
  public:
    int CarId = 0;
    int CarPrice = 0;
    host::Ref<host::GameObject> CarTrigger;
    host::Ref<host::GameObject> CarControll;
    host::Ref<host::GameObject> DriveTrigger;
    host::Ref<host::GameObject> triggerobject;
    host::Ref<host::Text> Totalscore;
    host::Ref<host::GameObject> txtobject;
    static inline host::Static<host::Ref<CarSelection>> _instance;

    void OnCreated() override;
    void OnStart() override;
    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerExit(host::Collider& other) override;
    void OnClickCarBuy();
    void OnFreeCash();
    void OnVideoCompleted();
    // The free cash a rewarded video earns (the street shop's and the free-roam offer's).
    static void EarnFreeCash();

  private:
    void SetController(bool on);
    void ArmDriveTrigger(bool on);
    std::string OwnershipKey() const;
};

}  // namespace vyk
