#pragma once
// The free-roam car showroom: a carousel shop in the city whose cars, once bought, can be driven
// away. Its entry volume swaps the gameplay view for the shop panel and camera; continuing or
// leaving swaps it back, and the volume opens again 20 s later.
#include <string>
#include <vector>

#include "host/object.h"
#include "host/registry.h"
#include "host/sequence.h"
#include "host/statics.h"
#include "host/ui.h"
#include "menu/CarouselShop.h"

namespace vyk {

class FreeModeCars : public CarouselShop {
  public:
    struct Cars {
        host::Ref<host::GameObject> model;  // carries the car's controller
        int price = 0;
        int speed = 0;
        host::Ref<host::Text> Playername;
        std::string CarName;
        int CarId = 0;                             // its ownership flag's number
        host::Ref<host::GameObject> cartext;       // shown when the cash was short
        host::Ref<host::GameObject> DriveTrigger;  // the car's entry volume

        static void Fields(host::RecordBuilder<Cars>& r) {
            r.field("model", &Cars::model)
                .field("price", &Cars::price)
                .field("speed", &Cars::speed)
                .field("Playername", &Cars::Playername)
                .field("CarName", &Cars::CarName)
                .field("CarId", &Cars::CarId)
                .field("cartext", &Cars::cartext)
                .field("DriveTrigger", &Cars::DriveTrigger);
        }
    };

    static inline host::Static<host::Ref<FreeModeCars>> _instance;
    std::vector<Cars> stuntcar;
    host::Ref<host::Text> speedtext;
    host::Ref<host::Text> enoughcash;
    host::Ref<host::GameObject> carpanel;
    host::Ref<host::GameObject> shopcam;
    host::Ref<host::GameObject> shoptrigger;  // its box collider is the showroom's entry

    void OnStart() override;

    void BuyCharacters() override;
    void Selected() override;
    void OnVideoCompleted() override;
    void CarStats();
    void OnNext();
    void Back();
    // Shows the current car.
    void Model();

  protected:
    int ItemCount() const override { return int(stuntcar.size()); }
    host::Ref<host::GameObject> ItemModel(int item) const override {
        return stuntcar[size_t(item)].model;
    }
    int ItemPrice(int item) const override { return stuntcar[size_t(item)].price; }
    // Bought by car id, though the refresh reads the flag by index.
    std::string BoughtKey(int item) const override;
    // The free-roam car selection.
    std::string SelectionKey() const override;
    // The refresh of an owned car compares the selected character's key, as every carousel
    // shop's refresh does; the car selection is only the one for cars not owned.
    int RefreshedSelection() const override;
    FreeCash FreeCashOffer() const override {
        return {1000, " Watch Video Ad to Earn Free 1000 Cash", false};
    }
    void StatsRefresh() override { CarStats(); }

  private:
    host::Sequence Triigger();
    // Back to the city: the map, the controls, the gameplay panel and the player.
    void RestoreGameplay();
    void SetDrivable(const Cars& car, bool drivable);
};

}  // namespace vyk
