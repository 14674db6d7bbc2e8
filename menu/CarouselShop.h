#pragma once
// The carousel shop: one item shown at a time, stepped with left and right buttons, bought with
// cash, selected and continued from; free cash by rewarded video. The character shop, the car
// shops and the gun shop are this shop with their own items, keys, texts and extras.
//
// Buttons are "shown" and "hidden" through their objects and "enabled" and "disabled" through
// their interactable state.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/object.h"
#include "host/registry.h"
#include "host/ui.h"
#include "menu/BuyLook.h"

namespace vyk {

class CarouselShop : public host::Component {
  public:
    host::Ref<host::Button> toogleleft;
    host::Ref<host::Button> toogleright;
    host::Ref<host::Button> next_btn;  // select
    host::Ref<host::Button> purchase;  // buy
    host::Ref<host::Button> Next;      // continue
    host::Ref<host::Text> Pricetext;
    host::Ref<host::Text> selectedtext;
    host::Ref<host::Text> Totalscore;
    host::Ref<host::GameObject> ENOUGHCASHPANEL;
    // The item shown; set only by the shop (readable by scripts).
    int index = 0;
    bool val_select = true;  // held, never read

    void ToggleLeft();
    void ToggleRight();
    // The state refresh, after every change of index, purchase or selection.
    void ConfirmCharacter();
    // Buying the shown item: character and stunt-car form.
    virtual void BuyCharacters();
    // Selecting the shown item: character and stunt-car form.
    virtual void Selected();
    void OnFreeCash();
    virtual void OnVideoCompleted();
    // The "No" of the free-cash question: close and show the item again.
    void NegativeCallBack();
    // Shows the current item's model.
    void OK();

    bool Owned(int item) const;
    // The model of the item shown; empty when there is none.
    host::Ref<host::GameObject> ShownModel() const {
        return HasItem() ? ItemModel(index) : host::Ref<host::GameObject>();
    }

    void OnDestroyed() override;
    // Keeps the buy button's look in step with the cash (below).
    void OnUpdate() override;

  protected:
    // ---- what each shop supplies
    virtual int ItemCount() const = 0;
    virtual host::Ref<host::GameObject> ItemModel(int item) const = 0;
    virtual int ItemPrice(int item) const = 0;
    // The ownership flag that the state refresh reads.
    virtual std::string OwnedKey(int item) const;
    // The ownership flag that a purchase writes (the free-roam cars use their car id).
    virtual std::string BoughtKey(int item) const { return OwnedKey(item); }
    // Where the selection is stored, and the value compared for items not owned.
    virtual std::string SelectionKey() const;
    virtual std::string MarkerKey() const;
    // The stored selection that the state refresh compares with an owned item's index.
    virtual int RefreshedSelection() const { return StoredSelection(); }
    // The gun shop's refresh leaves every button's enabled state alone.
    virtual bool RefreshTouchesEnabled() const { return true; }
    struct FreeCash {
        int amount;
        std::string instruction;
        bool hideModel;
    };
    virtual FreeCash FreeCashOffer() const = 0;

    // ---- hooks
    // The stats refresh.
    virtual void StatsRefresh() {}
    // Runs at the end of every state refresh.
    virtual void AfterRefresh(bool /*owned*/) {}
    // Extras at the end of Selected; markerMatch tells an unowned item shown as "Selected".
    virtual void AfterSelected(bool /*owned*/, bool /*markerMatch*/) {}
    // Leaving and entering an item while stepping.
    virtual void LeaveItem() { ShowModel(false); }
    virtual void EnterItem();
    // The price line of the not-enough-cash case.
    virtual void ShowShortOfCash();

    // ---- building blocks
    bool HasItem() const { return index >= 0 && index < ItemCount(); }
    void ShowModel(bool on) const;
    int Cash() const;
    // Pays for the shown item when the cash is enough (equal is enough): subtracts the price,
    // marks it bought and shows the new cash. False, and nothing stored, when short.
    bool Pay();
    void StoreSelection() const;
    int StoredSelection() const;
    // The not-owned half of the state refresh (label, continue, select enabled); true when
    // the item matches the stored marker and shows as "Selected".
    bool NotOwnedState();

    // A run-time listener of one of the shop's buttons, removed again when the shop goes.
    void Listen(const host::Ref<host::Button>& button, std::function<void()> fn);

  private:
    void Step(int by);
    BuyLook buyLook_;
    std::vector<std::pair<host::Ref<host::Button>, host::ListenerId>> listeners_;
};

// Registers the fields and handlers every carousel shop shares.
template <class T>
void DescribeCarousel(host::TypeBuilder<T>& type) {
    VYK_FIELDS(type, toogleleft, toogleright, next_btn, purchase, Next, Pricetext, selectedtext,
               Totalscore, ENOUGHCASHPANEL, index);
    VYK_HANDLERS(type, ToggleLeft, ToggleRight, ConfirmCharacter, Selected, OnFreeCash,
                 NegativeCallBack);
}

}  // namespace vyk
