#pragma once
// The one manager of the level scene: the HUD and the in-game panels, the briefing, pause and
// settings, the control scheme, the story countdown, the end of a level as game over or level
// complete, and the ways out (next level, replay, main menu).
#include <functional>
#include <string>
#include <vector>

#include "host/audio.h"
#include "host/object.h"
#include "host/sequence.h"
#include "host/statics.h"
#include "host/ui.h"

namespace vyk {

class GameManager : public host::Component {
  public:
    host::Ref<host::GameObject> dailPause;
    host::Ref<host::GameObject> dailGamePlay;
    host::Ref<host::GameObject> dailGameOver;
    host::Ref<host::GameObject> dialLevelComplete;
    host::Ref<host::Image> pnWait;
    host::Ref<host::GameObject> pnSetting;
    host::Ref<host::GameObject> nextBtn;
    host::Ref<host::GameObject> timerbg;
    host::Ref<host::GameObject> msnPanel;
    host::Ref<host::Text> gameMsgs;
    host::Ref<host::Text> conditiontext;
    float currentHealth = 1;
    float totalHealth = 1;
    std::vector<std::string> Msg;
    std::vector<std::string> stuntMsg;
    host::AudioClip horn;
    host::AudioClip siren;
    host::AudioClip btnSound;
    host::AudioClip checkoint;
    host::AudioClip WaterSplash;
    host::Ref<host::GameObject> AudioListner;
    host::Ref<host::AudioSource> _audiosrc;
    host::Ref<host::GameObject> minimap;
    bool isLC = false;
    int Minutes = 0;
    int Seconds = 0;
    host::Ref<host::Text> m_text;
    std::vector<float> m_leftTime;
    // The time scale the control-scheme panel was opened at, which closing it puts back.
    float m_settingTimeScale = 1;
    // Set in OnCreated, so a later manager replaces an earlier one; test it before use, as it can
    // be empty.
    static inline host::Static<host::Ref<GameManager>> instance;

    void OnCreated() override;
    void OnStart() override;
    void OnUpdate() override;

    void ShowMsnBriefing();
    void HideMsnBriefingNow();
    void KilledPerson();
    void BtnPause();
    void BtnResume();
    void SettingBtn();
    void SettingClose();
    void Steering();
    void Arrows();
    void Accelrometer();
    void DamagingCar(float damage);
    void GameOver();
    void LevelComplete();
    void NextBtn();
    void BtnReplay();
    void BtnMainMenu();
    void SirenPlay(host::Ref<host::GameObject> button);
    void HornPlay(host::Ref<host::GameObject> button);
    void PopPlay();
    void CheckPlay();
    void WaterkPlay();
    void DelayedCall(std::function<void()> action, float time);

  private:
    host::Sequence WaitGameOver();
    host::Sequence WaitLevelComplete();
    host::Sequence Delayed(std::function<void()> action, float time);
    void SetListener(bool on);
    void SetControlScheme(int setting);
    void HideLargeBanner();
    void ShowWaitCover();
    void PlayOnce(const host::AudioClip& clip);
    void StoryCountdown();
    void PlayPlayerAnimation();
    static void SetMobileController(int setting);
};

}  // namespace vyk
