#pragma once
// The character shop of the main menu: browse the playable characters, buy one with cash,
// select it and continue to the mode screen.
#include <string>
#include <vector>

#include "host/object.h"
#include "host/registry.h"
#include "host/ui.h"
#include "menu/CarouselShop.h"

namespace vyk {

class CharacterSelection : public CarouselShop {
  public:
    struct Character {
        host::Ref<host::GameObject> model;
        int price = 0;
        int health = 0;  // of 100
        int speed = 0;   // of 100
        host::Ref<host::Text> Playername;
        std::string name;

        static void Fields(host::RecordBuilder<Character>& r) {
            VYK_FIELDS(r, model, price, health, speed, Playername, name);
        }
    };

    std::vector<Character> characters;
    int SelectedIndex = 0;  // held, never read
    host::Ref<host::Button> selected;
    host::Ref<host::Button> CustomButton;        // held for the scene
    host::Ref<host::GameObject> Characters;      // the stage
    host::Ref<host::GameObject> customizepanel;  // held for the scene
    host::Ref<host::GameObject> custmbutton;
    host::Ref<host::GameObject> Modescree;
    host::Ref<host::GameObject> characterselection;
    host::Ref<host::GameObject> PowerCharacters;
    host::Ref<host::GameObject> Storepanel;
    host::Ref<host::Slider> speedSldr;
    host::Ref<host::Slider> healthSldr;
    int score = 1000;  // held, never read

    void OnCreated() override;
    void OnStart() override;

    void OnNext();
    void Customization();
    void back();
    void Store();
    void PlayerStats();

  protected:
    int ItemCount() const override { return int(characters.size()); }
    host::Ref<host::GameObject> ItemModel(int item) const override {
        return characters[size_t(item)].model;
    }
    int ItemPrice(int item) const override { return characters[size_t(item)].price; }
    FreeCash FreeCashOffer() const override {
        return {1000, " Watch Video Ad to Earn Free 1000 Cash", true};
    }
    void StatsRefresh() override { PlayerStats(); }
    void AfterRefresh(bool owned) override;
    void AfterSelected(bool owned, bool markerMatch) override;
    void EnterItem() override;

  private:
    void WriteBuyLabel();
};

}  // namespace vyk
