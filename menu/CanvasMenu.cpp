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

struct CashPack {
    std::string_view sku;
    int cash;
};
constexpr std::array<CashPack, 4> kCashPacks{{
    {"cp_1", 2000},
    {"cp_2", 4000},
    {"cp_3", 8000},
    {"cp_4", 20000},
}};

void Show(const host::Ref<host::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
template <class C>
void ShowOwner(const host::Ref<C>& c, bool on) {
    if (c) c->gameObject().SetActive(on);
}

void RefreshPopupCash() {
    if (MainMenuPopUp::instance) MainMenuPopUp::instance->UpdateText();
}

}  // namespace

void CanvasMenu::OnCreated() {
    instance = host::Ref<CanvasMenu>(this);
}

void CanvasMenu::OnStart() {
    if (scoretext)
        scoretext->text = std::to_string(
            GameConfiguration::GetIntegerGameKeyValue(GameConfiguration::gameCashKey));
    audioSourceOne = GetComponent<host::AudioSource>();
    host::Time::setTimeScale(1);
    Reward();
}

void CanvasMenu::Reward() {
    // Until the first daily reward was claimed every visit opens on the bonus panel.
    if (host::Prefs::GetInt("Claimreward") != 0)
        Show(dailMainMenu, true);
    else
        Show(bonus, true);
}

// ---- menu buttons ----------------------------------------------------------------------------

void CanvasMenu::BtnPlay(host::Ref<host::GameObject> /*ambulanceAnim*/) {
    if (AdsManager::Instance) AdsManager::Instance->ShowInterstitial();
    if (host::Prefs::GetInt("Tutorial") == 0) {
        // New players learn the controls first.
        StartSequence(LoadingScreen());
        return;
    }
    BtnSound();
    Show(dailMainMenu, false);
    Show(dailLevelSelection, true);
    Show(chlist, true);
}

host::Sequence CanvasMenu::LoadingScreen() {
    Show(loading, true);
    co_await host::Wait(3.0f);
    host::Scenes::Load(4);
}

void CanvasMenu::BtnExit(host::Ref<host::GameObject> /*ambulanceAnim*/) {
    BtnSound();
    Show(dailMainMenu, false);
    Show(dailExit, true);
}

void CanvasMenu::BtnExitYes() {
    BtnSound();
    host::App::Quit();
}

void CanvasMenu::BtnExitNo() {
    BtnSound();
    Show(dailMainMenu, true);
    Show(dailExit, false);
}

void CanvasMenu::BtnMainMenu() {
    BtnSound();
    Show(dailMainMenu, true);
    Show(dailLevelSelection, false);
}

// The switches act on this visit only; nothing is stored.
void CanvasMenu::SoundOn() {
    if (auto source = GetComponent<host::AudioSource>()) source->setEnabled(true);
    if (auto listener = GetComponent<host::AudioListener>()) listener->setEnabled(true);
    ShowOwner(Soff, true);
    ShowOwner(Son, false);
}

void CanvasMenu::SoundOff() {
    if (auto source = GetComponent<host::AudioSource>()) source->setEnabled(false);
    if (auto listener = GetComponent<host::AudioListener>()) listener->setEnabled(false);
    ShowOwner(Son, true);
    ShowOwner(Soff, false);
}

void CanvasMenu::MusicOn() {
    if (BGSound)
        if (auto source = BGSound->GetComponent<host::AudioSource>()) source->setEnabled(true);
    ShowOwner(Moff, true);
    ShowOwner(Mon, false);
}

void CanvasMenu::MusicOff() {
    if (BGSound)
        if (auto source = BGSound->GetComponent<host::AudioSource>()) source->setEnabled(false);
    ShowOwner(Mon, true);
    ShowOwner(Moff, false);
}

void CanvasMenu::RateNow() {
    if (MainMenuPopUp::instance) MainMenuPopUp::instance->Rateus();
    BtnSound();
}

void CanvasMenu::MoreGames() {
    BtnSound();
    if (!MainMenuPopUp::instance) return;
    host::Ref<MainMenuPopUp> popup(MainMenuPopUp::instance);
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

// ---- panels and the cash store ---------------------------------------------------------------

void CanvasMenu::BonusPanel() {
    Show(bonus, true);
}

void CanvasMenu::CoinsStorePanel() {
    Show(storepanel, true);
}

void CanvasMenu::ExitStore() {
    Show(storepanel, false);
    Show(characterselection, false);
    Show(dailMainMenu, true);
}

void CanvasMenu::StoreCoins(std::string sku) {
    SkuGlobal = std::move(sku);
    Show(STOREPOPUP, true);
}

void CanvasMenu::ExitstorePopup() {
    Show(STOREPOPUP, false);
}

void CanvasMenu::OnBuyYesBtn() {
    // Only the packs of the table are sold here; anything else (no pack chosen yet) does nothing.
    for (const CashPack& pack : kCashPacks)
        if (pack.sku == SkuGlobal) {
            OnBuyCashPackSuccess(SkuGlobal, pack.cash);
            return;
        }
}

void CanvasMenu::OnBuyCashPackSuccess(std::string sku, int amount) {
    if (!AdsManager::Instance) return;
    // The cash comes only with a completed purchase.
    AdsManager::Instance->PurchaseProduct(sku, [amount] {
        GameConfiguration::AddIntegerGameKeyValue(GameConfiguration::gameCashKey, amount);
        RefreshPopupCash();
    });
}

void CanvasMenu::DailyRewardBtn(int coins) {
    GameConfiguration::AddIntegerGameKeyValue(GameConfiguration::gameCashKey, coins);
    RefreshPopupCash();
}

// ---- free cash by rewarded video -------------------------------------------------------------

void CanvasMenu::OnFreeCash() {
    if (!MainMenuPopUp::instance) return;
    host::Ref<MainMenuPopUp> popup(MainMenuPopUp::instance);
    host::Ref<CanvasMenu> self(this);
    const bool ready =
        AdsManager::Instance && AdsManager::Instance->isAdmobRewardedVideoAvailable();
    if (ready) {
        // The question stays open while the video plays; the reward closes it.
        popup->SetPopUpDetails(
            "Confirmation", "Confirmation", "Yes", "No", "Watch Video Ad to Earn Free 500 Cash",
            [self] {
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

void CanvasMenu::OnVideoCompleted() {
    GameConfiguration::SetVariableIntegerGameKeyValue(GameConfiguration::gameCashKey, 500);
    if (!MainMenuPopUp::instance) return;
    MainMenuPopUp::instance->UpdateText();
    MainMenuPopUp::instance->NegativeButtonCallBack();
}

// ---- the daily reward calendar's days -------------------------------------------------------

void CanvasMenu::AddDayCash(int amount) {
    GameConfiguration::SetVariableIntegerGameKeyValue(GameConfiguration::gameCashKey, amount);
    RefreshPopupCash();
}

void CanvasMenu::Day1() {
    GameConfiguration::AddIntegerGameKeyValue(GameConfiguration::gameCashKey, 100);
    RefreshPopupCash();
    // From now on the menu opens on its main panel.
    host::Prefs::SetInt("Claimreward", 1);
    if (instance) {
        Show(instance->bonus, false);
        Show(instance->dailMainMenu, true);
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

VYK_REGISTER_AS(CanvasMenu, vyk::CanvasMenu, "CanvasMenu") {
    using T = vyk::CanvasMenu;
    type.field("dailMainMenu", &T::dailMainMenu)
        .field("dailExit", &T::dailExit)
        .field("dailLevelSelection", &T::dailLevelSelection)
        .field("loading", &T::loading)
        .field("storymode", &T::storymode)
        .field("bonus", &T::bonus)
        .field("popup", &T::popup)
        .field("storepanel", &T::storepanel)
        .field("characterselection", &T::characterselection)
        .field("STOREPOPUP", &T::STOREPOPUP)
        .field("BGSound", &T::BGSound)
        .field("audioSourceOne", &T::audioSourceOne)
        .field("audiosourcetwo", &T::audiosourcetwo)
        .field("buttonSound", &T::buttonSound)
        .field("scoretext", &T::scoretext)
        .field("Son", &T::Son)
        .field("Soff", &T::Soff)
        .field("Mon", &T::Mon)
        .field("Moff", &T::Moff)
        .field("garage", &T::garage)
        .field("chlist", &T::chlist)
        .handler("BtnPlay", &T::BtnPlay)
        .handler("BtnExit", &T::BtnExit)
        .handler("BtnExitYes", &T::BtnExitYes)
        .handler("BtnExitNo", &T::BtnExitNo)
        .handler("BtnMainMenu", &T::BtnMainMenu)
        .handler("SoundOn", &T::SoundOn)
        .handler("SoundOff", &T::SoundOff)
        .handler("MusicOn", &T::MusicOn)
        .handler("MusicOff", &T::MusicOff)
        .handler("RateNow", &T::RateNow)
        .handler("MoreGames", &T::MoreGames)
        .handler("Privacy", &T::Privacy)
        .handler("Settings", &T::Settings)
        .handler("BtnSound", &T::BtnSound)
        .handler("BonusPanel", &T::BonusPanel)
        .handler("CoinsStorePanel", &T::CoinsStorePanel)
        .handler("ExitStore", &T::ExitStore)
        .handler("StoreCoins", &T::StoreCoins)
        .handler("ExitstorePopup", &T::ExitstorePopup)
        .handler("OnBuyYesBtn", &T::OnBuyYesBtn)
        .handler("DailyRewardBtn", &T::DailyRewardBtn)
        .handler("OnFreeCash", &T::OnFreeCash)
        .handler("OnVideoCompleted", &T::OnVideoCompleted)
        .handler("Reward", &T::Reward)
        .handler("Day1", &T::Day1)
        .handler("Day2", &T::Day2)
        .handler("Day3", &T::Day3)
        .handler("Day4", &T::Day4)
        .handler("Day5", &T::Day5)
        .handler("Day6", &T::Day6)
        .handler("Day7", &T::Day7)
        .instance("instance", T::instance);
}
