#pragma once
// The gun shop of the free-roam city: a carousel shop of guns whose refresh leaves every
// button's enabled state alone. Every step selects the gun shown; a bought gun goes straight
// into the selected character's item manager, its identifier stored under "Gun". No free cash
// and no popup; the gun shop volume opens and closes the panel.
#include <string>
#include <vector>

#include "data/GameConfiguration.h"
#include "host/object.h"
#include "host/registry.h"
#include "host/statics.h"
#include "host/ui.h"
#include "menu/CarouselShop.h"

namespace vyk {

class GamePlayGunSelection : public CarouselShop {
  public:
    struct GamePlayGuns {
        host::Ref<host::GameObject> GunModel;
        int GunPrice = 0;
        host::Ref<host::Text> Gunname;
        std::string name;
        host::Ref<host::Text> price;
        int GunDamageRate = 0;
        host::Ref<host::Text> damagerate;
        // The identifier in the shooter kit's item list; 11 is the free rifle.
        int id = 0;
        int amount = 1;              // held; a grant is always one
        bool addToEquipArea = true;  // held; a grant always goes to the equipment area

        static void Fields(host::RecordBuilder<GamePlayGuns>& r) {
            r.field("GunModel", &GamePlayGuns::GunModel)
                .field("GunPrice", &GamePlayGuns::GunPrice)
                .field("Gunname", &GamePlayGuns::Gunname)
                .field("name", &GamePlayGuns::name)
                .field("price", &GamePlayGuns::price)
                .field("GunDamageRate", &GamePlayGuns::GunDamageRate)
                .field("damagerate", &GamePlayGuns::damagerate)
                .field("id", &GamePlayGuns::id)
                .field("amount", &GamePlayGuns::amount)
                .field("addToEquipArea", &GamePlayGuns::addToEquipArea);
        }
    };

    // The identifier labelled as the free rifle.
    static constexpr int kRifleId = 11;
    // The plain key (no prefix) of the identifier of the last gun granted.
    static constexpr const char* kGrantedGunKey = "Gun";

    std::vector<GamePlayGuns> GunModels;
    static inline host::Static<host::Ref<GamePlayGunSelection>> Instance;

    void OnCreated() override;
    void OnStart() override;

    void BuyGuns();
    void Selected() override;
    void PlayerStats();
    void AddGunItem();

  protected:
    int ItemCount() const override { return int(GunModels.size()); }
    host::Ref<host::GameObject> ItemModel(int item) const override {
        return GunModels[size_t(item)].GunModel;
    }
    int ItemPrice(int item) const override { return GunModels[size_t(item)].GunPrice; }
    std::string OwnedKey(int item) const override {
        return GameConfiguration::IndexedName(GameConfiguration::gunKey, item);
    }
    std::string SelectionKey() const override {
        return std::string(GameConfiguration::GunsSelected);
    }
    // The purchase marker: 1 once any purchase was tried.
    std::string MarkerKey() const override { return std::string(GameConfiguration::gunKey); }
    bool RefreshTouchesEnabled() const override { return false; }
    FreeCash FreeCashOffer() const override { return {0, "", false}; }
    void StatsRefresh() override { PlayerStats(); }
    // The gun left behind stays shown.
    void LeaveItem() override { ShowModel(true); }
    void EnterItem() override;
};

}  // namespace vyk
