/*
 * Moves a shop through its items one at a time, keeping models, labels and buttons in line with
 * stored values, and handles buying, selecting and rewarded cash. The shared state is index;
 * ownership, selection and cash are read back from GameConfiguration at each use. A step hides the
 * old model, moves index, then has EnterItem show the new one and run ConfirmCharacter, which a
 * purchase runs too, while Selected sets the controls itself. Derived shops change items, prices,
 * keys and extras through the virtual methods these paths call.
 */
#include "menu/CarouselShop.h"

#include "data/GameConfiguration.h"
#include "menu/MainMenuPopUp.h"
#include "monetization/AdsManager.h"

namespace vyk {

namespace {
// Changes only whether the button takes presses, not whether it is visible. An empty reference is
// skipped, so a scene may leave a button out.
void Enable(const host::Ref<host::Button>& b, bool on) {
    if (b) b->interactable = on;
}
void SetText(const host::Ref<host::Text>& t, const std::string& s) {
    if (t) t->text = s;
}
}  // namespace

std::string CarouselShop::OwnedKey(int item) const {
    return GameConfiguration::IndexedName(GameConfiguration::characterKey, item);
}

std::string CarouselShop::SelectionKey() const {
    return std::string(GameConfiguration::characterSelected);
}

// The bare key holds one value for the whole shop, whereas OwnedKey builds a key for each item
// from the same name.
std::string CarouselShop::MarkerKey() const {
    return std::string(GameConfiguration::characterKey);
}

// Only a stored 1 counts as owned; any other value leaves the item for sale.
bool CarouselShop::Owned(int item) const {
    return GameConfiguration::GetIntegerGameKeyValue(OwnedKey(item)) == 1;
}

int CarouselShop::Cash() const {
    return GameConfiguration::GetIntegerGameKeyValue(GameConfiguration::gameCashKey);
}

void CarouselShop::StoreSelection() const {
    GameConfiguration::SetIntegerGameKeyValue(SelectionKey(), index);
}

int CarouselShop::StoredSelection() const {
    return GameConfiguration::GetIntegerGameKeyValue(SelectionKey());
}

void CarouselShop::ShowModel(bool on) const {
    if (!HasItem()) return;
    if (auto model = ItemModel(index)) model->SetActive(on);
}

// The id is kept beside its button because OnDestroyed needs both to remove the listener.
void CarouselShop::Listen(const host::Ref<host::Button>& button, std::function<void()> fn) {
    if (button) listeners_.emplace_back(button, button->AddListener(std::move(fn)));
}

void CarouselShop::OnDestroyed() {
    // The listeners hold the shop; letting go of them frees it with its scene.
    for (auto& [button, id] : listeners_) button->RemoveListener(id);
    listeners_.clear();
}

void CarouselShop::OK() {
    ShowModel(true);
}

// ---- state refresh ---------------------------------------------------------------------------

bool CarouselShop::NotOwnedState() {
    // An unowned item that matches the free-roam car selection (or the gun shop's purchase
    // marker) shows as chosen; the mixed-case labels mark items not owned.
    const bool match = GameConfiguration::GetIntegerGameKeyValue(MarkerKey()) == index;
    const bool touch = RefreshTouchesEnabled();
    if (match) {
        SetText(selectedtext, "Selected");
        host::SetActive(Next, true);
        if (touch) Enable(next_btn, false);
    } else {
        SetText(selectedtext, "Select");
        if (touch) Enable(next_btn, true);
        host::SetActive(Next, false);
    }
    return match;
}

// Owned items show the select button and unowned ones the buy button, never both. An owned item is
// compared with RefreshedSelection, an unowned one with the value under MarkerKey.
void CarouselShop::ConfirmCharacter() {
    val_select = false;
    const bool owned = Owned(index);
    if (owned) {
        host::SetActive(next_btn, true);
        host::SetActive(purchase, false);
        const bool touch = RefreshTouchesEnabled();
        if (RefreshedSelection() == index) {
            SetText(selectedtext, "SELECTED");
            if (touch) Enable(next_btn, false);
            host::SetActive(Next, true);
        } else {
            SetText(selectedtext, "SELECT");
            if (touch) Enable(next_btn, true);
            host::SetActive(Next, false);
        }
    } else {
        NotOwnedState();
        host::SetActive(next_btn, false);
        host::SetActive(purchase, true);
    }
    // Runs last, so a shop's extras can override what the refresh has just set.
    AfterRefresh(owned);
}

// ---- stepping --------------------------------------------------------------------------------

void CarouselShop::ToggleLeft() {
    Step(-1);
}

void CarouselShop::ToggleRight() {
    Step(+1);
}

void CarouselShop::EnterItem() {
    ShowModel(true);
    StatsRefresh();
    ConfirmCharacter();
}

void CarouselShop::Step(int by) {
    const int n = ItemCount();
    if (n == 0) return;
    // Must come before index moves: the default LeaveItem hides the model at the current index,
    // which would otherwise be the new item's.
    LeaveItem();
    // Both ends wrap; the end buttons below make them limits when the scene starts with the
    // left button disabled.
    index += by;
    // With 4 items, a step right from 3 gives 4, which becomes 0; a step left from 0 gives -1,
    // which becomes 3.
    if (index < 0)
        index = n - 1;
    else if (index >= n)
        index = 0;
    EnterItem();
    if (by < 0) {
        if (index == 0) Enable(toogleleft, false);
        Enable(toogleright, true);
        if (index == 0 && ENOUGHCASHPANEL) ENOUGHCASHPANEL->SetActive(false);
    } else {
        // With 4 items, stepping right from 2 lands on 3 and disables the right button. The
        // opposite button is enabled after every step, since there is now an item to go back to.
        if (index == n - 1) Enable(toogleright, false);
        Enable(toogleleft, true);
    }
}

// ---- buying and selecting --------------------------------------------------------------------

void CarouselShop::OnUpdate() {
    // The buy button reads as out of reach while the cash is short of the shown item's price.
    if (HasItem()) buyLook_.Show(purchase, Cash() >= ItemPrice(index));
}

bool CarouselShop::Pay() {
    if (!HasItem()) return false;
    const int price = ItemPrice(index);
    // Checked before anything is written, so a refusal changes nothing. With 500 cash, a price of
    // 500 passes and leaves 0.
    if (Cash() < price) return false;
    GameConfiguration::SetVariableIntegerGameKeyValue(GameConfiguration::gameCashKey, -price);
    // Written under BoughtKey, which a shop may make different from the OwnedKey that the refresh
    // reads.
    GameConfiguration::SetIntegerGameKeyValue(BoughtKey(index), 1);
    SetText(Totalscore, std::to_string(Cash()));
    return true;
}

void CarouselShop::ShowShortOfCash() {
    SetText(Pricetext, " " + std::to_string(ItemPrice(index)));
}

void CarouselShop::BuyCharacters() {
    if (Pay()) {
        ConfirmCharacter();
        return;
    }
    // Pay also returns false when there is no item, and then there is no price to show, so the
    // panel stays as it is.
    if (!HasItem()) return;
    host::SetActive(ENOUGHCASHPANEL, true);
    ShowShortOfCash();
    // The panel covers the stage; OK shows the model again.
    ShowModel(false);
}

void CarouselShop::Selected() {
    // Stored before the refresh below: in a shop whose MarkerKey equals its SelectionKey,
    // NotOwnedState then already finds this index and reports a match.
    StoreSelection();
    host::SetActive(Next, true);
    const bool owned = Owned(index);
    bool match = false;
    if (owned) {
        host::SetActive(next_btn, true);
        host::SetActive(purchase, false);
        Enable(Next, true);
        SetText(selectedtext, "SELECTED");
        // The owned case sets enabled states directly, without asking RefreshTouchesEnabled as
        // ConfirmCharacter does.
        Enable(next_btn, false);
        host::SetActive(Next, true);
    } else {
        // The selection stays stored even for an item not owned.
        match = NotOwnedState();
        host::SetActive(next_btn, false);
        host::SetActive(purchase, true);
    }
    AfterSelected(owned, match);
}

// ---- free cash by rewarded video -------------------------------------------------------------

void CarouselShop::OnFreeCash() {
    const FreeCash offer = FreeCashOffer();
    if (offer.hideModel) ShowModel(false);
    if (!MainMenuPopUp::instance) return;
    host::Ref<MainMenuPopUp> popup(MainMenuPopUp::instance);
    // The callbacks run after this method has returned, so they capture a Ref to the shop instead
    // of a bare this.
    host::Ref<CarouselShop> self(this);
    if (AdsManager::Instance && AdsManager::Instance->isAdmobRewardedVideoAvailable()) {
        popup->SetPopUpDetails(
            "Confirmation", "Confirmation", "Yes", "No", offer.instruction,
            [self] {
                // Tested again because the answer comes later than the availability check above.
                if (AdsManager::Instance)
                    AdsManager::Instance->showAdmobRewardedVideo(
                        [self] { self->OnVideoCompleted(); });
            },
            [self] { self->NegativeCallBack(); });
    } else {
        // Either button only closes the notice; the model comes back on the next step or OK.
        popup->SetPopUpDetails(
            "Not Available", "Sorry", "OK", "",
            "Ad is not available right now please check your internet connection");
    }
}

void CarouselShop::OnVideoCompleted() {
    // The amount is asked for anew when the video ends, and is added to the cash: 200 with an
    // offer of 500 becomes 700. The popup's text is updated only after that.
    GameConfiguration::SetVariableIntegerGameKeyValue(GameConfiguration::gameCashKey,
                                                      FreeCashOffer().amount);
    if (MainMenuPopUp::instance) MainMenuPopUp::instance->UpdateText();
    OK();
    if (MainMenuPopUp::instance) MainMenuPopUp::instance->NegativeButtonCallBack();
}

void CarouselShop::NegativeCallBack() {
    if (MainMenuPopUp::instance) MainMenuPopUp::instance->NegativeReward();
    // Shows the model whether or not the offer had hidden it; showing one already visible does no
    // harm.
    ShowModel(true);
}

}  // namespace vyk
