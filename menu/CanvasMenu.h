#pragma once
// The main menu: the first panel (bonus or menu), the menu buttons, the cash store with its
// packs, the daily reward days, free cash by rewarded video, and the button click that the other
// menu screens play through `CanvasMenu::instance`.
#include <string>

#include "host/audio.h"
#include "host/object.h"
#include "host/sequence.h"
#include "host/statics.h"
#include "host/ui.h"

namespace vyk {

class CanvasMenu : public host::Component {
  public:
    host::Ref<host::GameObject> dailMainMenu;
    host::Ref<host::GameObject> dailExit;
    host::Ref<host::GameObject> dailLevelSelection;
    host::Ref<host::GameObject> loading;
    host::Ref<host::GameObject> storymode;
    host::Ref<host::GameObject> bonus;
    host::Ref<host::GameObject> popup;  // held for the scene
    host::Ref<host::GameObject> storepanel;
    host::Ref<host::GameObject> characterselection;
    host::Ref<host::GameObject> STOREPOPUP;
    host::Ref<host::GameObject> BGSound;
    host::Ref<host::AudioSource> audioSourceOne;  // taken from the menu's own object
    host::Ref<host::AudioSource> audiosourcetwo;  // held for the scene
    host::AudioClip buttonSound;
    host::Ref<host::Text> scoretext;
    host::Ref<host::Image> Son;   // shown while sound is off
    host::Ref<host::Image> Soff;  // shown while sound is on
    host::Ref<host::Image> Mon;
    host::Ref<host::Image> Moff;
    host::Ref<host::GameObject> garage;  // held for the scene
    host::Ref<host::GameObject> chlist;
    static inline host::Static<host::Ref<CanvasMenu>> instance;

    void OnCreated() override;
    void OnStart() override;

    // Menu buttons.
    void BtnPlay(host::Ref<host::GameObject> ambulanceAnim);
    void BtnExit(host::Ref<host::GameObject> ambulanceAnim);
    void BtnExitYes();
    void BtnExitNo();
    void BtnMainMenu();
    void SoundOn();
    void SoundOff();
    void MusicOn();
    void MusicOff();
    void RateNow();
    void MoreGames();
    void Privacy();
    void Settings();
    // The menu click, for every menu screen.
    void BtnSound();
    // The menu click from anywhere: nothing when no main menu is loaded.
    static void PlayClick();

    // Panels and the cash store.
    void BonusPanel();
    void CoinsStorePanel();
    void ExitStore();
    void StoreCoins(std::string sku);
    void ExitstorePopup();
    void OnBuyYesBtn();
    void OnBuyCashPackSuccess(std::string sku, int amount);
    void DailyRewardBtn(int coins);

    // Free cash by rewarded video.
    void OnFreeCash();
    void OnVideoCompleted();

    // The daily reward calendar's days.
    void Day1();
    void Day2();
    void Day3();
    void Day4();
    void Day5();
    void Day6();
    void Day7();

    // The first panel: the main menu once the first daily reward was claimed, else the bonus.
    void Reward();

    const std::string& skuGlobal() const { return SkuGlobal; }

  private:
    host::Sequence LoadingScreen();
    void AddDayCash(int amount);

    std::string SkuGlobal;
};

}  // namespace vyk
