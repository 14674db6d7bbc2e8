#pragma once
// The stunt car shop of the main menu. A chosen car is stored as the selected character index
// (car i and character i share one ownership flag and one selection), and the stunt level list
// follows.
#include <string>
#include <vector>

#include "host/object.h"
#include "host/registry.h"
#include "host/ui.h"
#include "menu/CarouselShop.h"

namespace vyk {

class StuntCars : public CarouselShop {
  public:
    struct Cars {
        host::Ref<host::GameObject> model;
        int price = 0;
        int speed = 0;
        host::Ref<host::Text> Playername;
        std::string CarName;

        static void Fields(host::RecordBuilder<Cars>& r) {
            VYK_FIELDS(r, model, price, speed, Playername, CarName);
        }
    };

    std::vector<Cars> stuntcar;
    host::Ref<host::Text> speedtext;
    host::Ref<host::Text> enoughcash;
    host::Ref<host::GameObject> ModeSelection;
    host::Ref<host::GameObject> carpanel;
    host::Ref<host::GameObject> stuntlevel;

    void OnCreated() override;
    void OnStart() override;

    void CarStats();
    void OnNext();
    void Back();

  protected:
    int ItemCount() const override { return int(stuntcar.size()); }
    host::Ref<host::GameObject> ItemModel(int item) const override {
        return stuntcar[size_t(item)].model;
    }
    int ItemPrice(int item) const override { return stuntcar[size_t(item)].price; }
    FreeCash FreeCashOffer() const override {
        return {200, " Watch Video Ad to Earn Free 200 Cash", true};
    }
    void StatsRefresh() override { CarStats(); }
    void ShowShortOfCash() override;
};

}  // namespace vyk
