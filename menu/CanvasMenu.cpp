/*
 * Switches the main menu's panels and adds cash from purchases, daily rewards and rewarded videos.
 * OnCreated publishes the menu as `instance`; OnStart shows the stored cash, finds the audio
 * source for clicks and lets Reward choose the first panel. Buying takes two presses: StoreCoins
 * keeps the pack's sku in SkuGlobal, and OnBuyYesBtn looks up its cash and starts the purchase.
 * Cash is kept in GameConfiguration under gameCashKey, so a change is stored first and
 * MainMenuPopUp's text is refreshed after it.
 */
#include "menu/CanvasMenu.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "data/GameConfiguration.h"
#include "host/prefs.h"
#include "host/registry.h"
#include "host/scene.h"
#include "host/services.h"
#include "host/time.h"
#include "menu/MainMenuPopUp.h"
#include "monetization/AdsManager.h"

namespace vyk {

namespace {

// `sku` views a string literal, which lives as long as the program, so the table owns no memory.
struct CashPack {
    std::string_view sku;
    int cash;
};
// A sku must equal, letter for letter, the one handed to StoreCoins: "cp_2" leads to 4000 cash.
constexpr std::array<CashPack, 4> kCashPacks{{
    {"cp_1", 2000},
    {"cp_2", 4000},
    {"cp_3", 8000},
    {"cp_4", 20000},
}};

// Call it after the stored cash has changed. The popup may be absent; the new amount is then just
// kept in GameConfiguration.
void RefreshPopupCash() {
    if (MainMenuPopUp::instance) MainMenuPopUp::instance->UpdateText();
}

}  // namespace

// PlayClick and Day1 reach the menu through `instance`. A menu created later takes its place.
void CanvasMenu::OnCreated() {
    instance = host::Ref<CanvasMenu>(this);
}

void CanvasMenu::OnStart() {
    if (scoretext)
        scoretext->text = std::to_string(
            GameConfiguration::GetIntegerGameKeyValue(GameConfiguration::gameCashKey));
    // Replaces whatever the field held before. Without an AudioSource on the menu's own object it
    // ends up empty, and BtnSound stays silent.
    audioSourceOne = GetComponent<host::AudioSource>();
    // Ends any slowed or stopped time set before the menu started.
    host::Time::setTimeScale(1);
    Reward();
}

void CanvasMenu::Reward() {
    // Until the first daily reward was claimed every visit opens on the bonus panel.
    if (host::Prefs::GetInt("Claimreward") != 0)
        host::SetActive(dailMainMenu, true);
    else
        host::SetActive(bonus, true);
}

// ---- menu buttons ----------------------------------------------------------------------------

void CanvasMenu::BtnPlay(host::Ref<host::GameObject> /*ambulanceAnim*/) {
    // The ad call comes first on both paths. A Tutorial value of 0 then leads to LoadingScreen;
    // any other value opens level selection.
    AdsManager::ShowInterstitialIfAny();
    if (host::Prefs::GetInt("Tutorial") == 0) {
        // New players learn the controls first.
        StartSequence(LoadingScreen());
        return;
    }
    BtnSound();
    host::SetActive(dailMainMenu, false);
    host::SetActive(dailLevelSelection, true);
    host::SetActive(chlist, true);
}

// Runs as a sequence: it gives control back during the three-second wait, so the loading panel can
// be seen before the scene load begins.
host::Sequence CanvasMenu::LoadingScreen() {
    host::SetActive(loading, true);
    co_await host::Wait(3.0f);
    host::Scenes::Load(4);
}

void CanvasMenu::BtnExit(host::Ref<host::GameObject> /*ambulanceAnim*/) {
    BtnSound();
    host::SetActive(dailMainMenu, false);
    host::SetActive(dailExit, true);
}

void CanvasMenu::BtnExitYes() {
    BtnSound();
    host::App::Quit();
}

void CanvasMenu::BtnExitNo() {
    BtnSound();
    host::SetActive(dailMainMenu, true);
    host::SetActive(dailExit, false);
}

void CanvasMenu::BtnMainMenu() {
    BtnSound();
    host::SetActive(dailMainMenu, true);
    host::SetActive(dailLevelSelection, false);
}

// The switches act on this visit only; nothing is stored.
void CanvasMenu::SoundOn() {
    // The source and the listener are looked up separately, since the menu's object may have just
    // one of them. BtnSound plays through a source on this same object.
    if (auto source = GetComponent<host::AudioSource>()) source->setEnabled(true);
    if (auto listener = GetComponent<host::AudioListener>()) listener->setEnabled(true);
    host::SetActive(Soff, true);
    host::SetActive(Son, false);
}

void CanvasMenu::SoundOff() {
    if (auto source = GetComponent<host::AudioSource>()) source->setEnabled(false);
    if (auto listener = GetComponent<host::AudioListener>()) listener->setEnabled(false);
    host::SetActive(Son, true);
    host::SetActive(Soff, false);
}

void CanvasMenu::MusicOn() {
    // Acts on a source of the BGSound object, where SoundOn acts on the menu's own components. The
    // icons change even when BGSound is empty.
    if (BGSound)
        if (auto source = BGSound->GetComponent<host::AudioSource>()) source->setEnabled(true);
    host::SetActive(Moff, true);
    host::SetActive(Mon, false);
}

void CanvasMenu::MusicOff() {
    // Disables the source and not the BGSound object, so the object itself stays active.
    if (BGSound)
        if (auto source = BGSound->GetComponent<host::AudioSource>()) source->setEnabled(false);
    host::SetActive(Mon, true);
    host::SetActive(Moff, false);
}

void CanvasMenu::RateNow() {
    if (MainMenuPopUp::instance) MainMenuPopUp::instance->Rateus();
    BtnSound();
}

void CanvasMenu::MoreGames() {
    BtnSound();
    if (!MainMenuPopUp::instance) return;
    host::Ref<MainMenuPopUp> popup(MainMenuPopUp::instance);
    // The URL is read when the popup runs the callback, not now. The captured reference keeps to
    // the popup that was asked, even if `instance` has changed by then.
    popup->MoreGames([popup] { host::App::OpenURL(popup->moreGamesUrl); });
}

void CanvasMenu::Privacy() {
    if (MainMenuPopUp::instance) MainMenuPopUp::instance->PrivcyPolicy();
}

void CanvasMenu::Settings() {
    BtnSound();
}

void CanvasMenu::BtnSound() {
    if (audioSourceOne) audioSourceOne->PlayOneShot(buttonSound);
}

void CanvasMenu::PlayClick() {
    if (instance) instance->BtnSound();
}

// ---- panels and the cash store ---------------------------------------------------------------

void CanvasMenu::BonusPanel() {
    host::SetActive(bonus, true);
}

void CanvasMenu::CoinsStorePanel() {
    host::SetActive(storepanel, true);
}

// Hides both panels, whichever of them was open, before the main one returns.
void CanvasMenu::ExitStore() {
    host::SetActive(storepanel, false);
    host::SetActive(characterselection, false);
    host::SetActive(dailMainMenu, true);
}

void CanvasMenu::StoreCoins(std::string sku) {
    // Kept for OnBuyYesBtn, which takes no argument. Closing the popup leaves the value in place
    // until the next pack is chosen.
    SkuGlobal = std::move(sku);
    host::SetActive(STOREPOPUP, true);
}

void CanvasMenu::ExitstorePopup() {
    host::SetActive(STOREPOPUP, false);
}

void CanvasMenu::OnBuyYesBtn() {
    // Only the packs of the table are sold here; anything else (no pack chosen yet) does nothing.
    for (const CashPack& pack : kCashPacks)
        if (pack.sku == SkuGlobal) {
            // With SkuGlobal "cp_3" the third row matches and 8000 is passed on. Returning here
            // keeps it to one purchase per press.
            OnBuyCashPackSuccess(SkuGlobal, pack.cash);
            return;
        }
}

// Despite its name this starts the purchase; the callback adds the cash. `amount` is captured by
// value because the callback may run after this call has returned, and it uses no member of the
// menu.
void CanvasMenu::OnBuyCashPackSuccess(std::string sku, int amount) {
    if (!AdsManager::Instance) return;
    // The cash comes only with a completed purchase.
    AdsManager::Instance->PurchaseProduct(sku, [amount] {
        GameConfiguration::AddIntegerGameKeyValue(GameConfiguration::gameCashKey, amount);
        RefreshPopupCash();
    });
}

// The amount comes from the caller, unlike the fixed ones of Day1 to Day7.
void CanvasMenu::DailyRewardBtn(int coins) {
    GameConfiguration::AddIntegerGameKeyValue(GameConfiguration::gameCashKey, coins);
    RefreshPopupCash();
}

// ---- free cash by rewarded video -------------------------------------------------------------

void CanvasMenu::OnFreeCash() {
    if (!MainMenuPopUp::instance) return;
    host::Ref<MainMenuPopUp> popup(MainMenuPopUp::instance);
    // The callbacks run after this method has returned, so they capture references to the popup
    // and the menu.
    host::Ref<CanvasMenu> self(this);
    const bool ready =
        AdsManager::Instance && AdsManager::Instance->isAdmobRewardedVideoAvailable();
    if (ready) {
        // The question stays open while the video plays; the reward closes it.
        popup->SetPopUpDetails(
            "Confirmation", "Confirmation", "Yes", "No", "Watch Video Ad to Earn Free 500 Cash",
            [self] {
                // Tested again because the button is pressed some time after `ready` was worked
                // out.
                if (AdsManager::Instance)
                    AdsManager::Instance->showAdmobRewardedVideo(
                        [self] { self->OnVideoCompleted(); });
            },
            [popup] { popup->NegativeReward(); });
    } else {
        popup->SetPopUpDetails(
            "Not Available", "Sorry", "OK", "No",
            "Ad is not available right now please check your internet connection", nullptr,
            [popup] { popup->NegativeReward(); });
    }
}

// Credits the cash before looking for the popup, so the reward does not depend on one being
// loaded. The 500 has to match the amount promised in OnFreeCash's text.
void CanvasMenu::OnVideoCompleted() {
    GameConfiguration::SetVariableIntegerGameKeyValue(GameConfiguration::gameCashKey, 500);
    if (!MainMenuPopUp::instance) return;
    MainMenuPopUp::instance->UpdateText();
    MainMenuPopUp::instance->NegativeButtonCallBack();
}

// ---- the daily reward calendar's days -------------------------------------------------------

void CanvasMenu::AddDayCash(int amount) {
    // Shared by Day2 to Day7, which differ only in the amount and leave the panels alone.
    GameConfiguration::SetVariableIntegerGameKeyValue(GameConfiguration::gameCashKey, amount);
    RefreshPopupCash();
}

// Besides adding 100 cash, the first day sets the value that Reward reads and swaps the bonus
// panel for the main one at once. The panels changed are those of `instance`, not of `this`.
void CanvasMenu::Day1() {
    GameConfiguration::AddIntegerGameKeyValue(GameConfiguration::gameCashKey, 100);
    RefreshPopupCash();
    // From now on the menu opens on its main panel.
    host::Prefs::SetInt("Claimreward", 1);
    if (instance) {
        host::SetActive(instance->bonus, false);
        host::SetActive(instance->dailMainMenu, true);
    }
}

void CanvasMenu::Day2() {
    AddDayCash(300);
}
void CanvasMenu::Day3() {
    AddDayCash(500);
}
void CanvasMenu::Day4() {
    AddDayCash(1000);
}
void CanvasMenu::Day5() {
    AddDayCash(1500);
}
void CanvasMenu::Day6() {
    AddDayCash(2000);
}
void CanvasMenu::Day7() {
    AddDayCash(3000);
}

}  // namespace vyk

// The lists repeat member names of the class, so a rename there has to be made here too.
VYK_REGISTER_AS(CanvasMenu, vyk::CanvasMenu, "CanvasMenu") {
    VYK_FIELDS(type, dailMainMenu, dailExit, dailLevelSelection, loading, storymode, bonus, popup,
               storepanel, characterselection, STOREPOPUP, BGSound, audioSourceOne, audiosourcetwo,
               buttonSound, scoretext, Son, Soff, Mon, Moff, garage, chlist);
    VYK_HANDLERS(type, BtnPlay, BtnExit, BtnExitYes, BtnExitNo, BtnMainMenu, SoundOn, SoundOff,
                 MusicOn, MusicOff, RateNow, MoreGames, Privacy, Settings, BtnSound, BonusPanel,
                 CoinsStorePanel, ExitStore, StoreCoins, ExitstorePopup, OnBuyYesBtn,
                 DailyRewardBtn, OnFreeCash, OnVideoCompleted, Reward, Day1, Day2, Day3, Day4, Day5,
                 Day6, Day7);
    VYK_INSTANCE(type, instance);
}
