/*
 * Runs a level from start to exit by switching panels, the time scale and the audio listener.
 * OnCreated publishes the object in instance, through which trigger volumes and the death hook
 * report the outcome; OnStart then sets up the scene and OnUpdate drives the story countdown.
 * GameOver and LevelComplete each start a sequence that shows its panel after a short wait, and
 * the button handlers store progress or load the next scene. Mode 1 takes its level from Level()
 * and mode 4 from Stuntlevels(); isLC stops the countdown after a completed level or a timeout.
 */
#include "play/GameManager.h"

#include <cmath>
#include <cstdio>

#include "data/Preferences.h"
#include "flow/GunSelection.h"
#include "host/registry.h"
#include "host/scene.h"
#include "host/services.h"
#include "host/shooter.h"
#include "host/time.h"
#include "host/vehicles.h"
#include "monetization/AdsManager.h"
#include "play/LevelManager.h"
#include "play/StuntLevelManager.h"

namespace vyk {

namespace {

// The entry of a 1-based level in a per-level list, or null past its end.
template <class T>
T* LevelEntry(std::vector<T>& list, int level) {
    // Level 0 gives index -1 and so null too. The result points into the list itself, which lets
    // StoryCountdown take time off the stored entry.
    const int i = level - 1;
    return i >= 0 && i < static_cast<int>(list.size()) ? &list[i] : nullptr;
}

// The player's death ends the level: the heads-up display's death handler calls this.
const auto kPlayerDeath =
    host::ShooterHud::SetDeathHook([](host::ShooterHud&, const host::Ref<host::GameObject>&) {
        if (!GameManager::instance) return;
        GameManager::instance->GameOver();
        // GameOver only starts a sequence, so this text is in place before the panel appears half
        // a second later.
        if (GameManager::instance->conditiontext)
            GameManager::instance->conditiontext->text = "YOU ARE DEAD!";
    });

}  // namespace

void GameManager::OnCreated() {
    instance = host::Ref<GameManager>(this);
}

void GameManager::OnStart() {
    host::SetActive(minimap, true);
    if (pnWait) pnWait->CrossFadeAlpha(1, 0, true);
    // Game over leaves the scale at 0 and BtnReplay loads the scene without changing it, so the
    // start puts it back.
    host::Time::setTimeScale(1);
    if (pnWait) pnWait->CrossFadeAlpha(0, 2, true);
    host::SetActive(dailGamePlay, true);
    currentHealth = 1;
    totalHealth = 1;
    ShowMsnBriefing();
}

void GameManager::OnUpdate() {
    StoryCountdown();
}

void GameManager::ShowMsnBriefing() {
    host::SetActive(msnPanel, true);
    if (!gameMsgs) return;
    // Cleared first: a mode other than 1 or 4, or a level past its list, then shows an empty panel
    // instead of old text.
    gameMsgs->text.clear();
    const int mode = GunSelection::Mode();
    if (mode == 1) {
        if (auto* msg = LevelEntry(Msg, Preferences::Instance().Level())) gameMsgs->text = *msg;
    } else if (mode == 4) {
        if (auto* msg = LevelEntry(stuntMsg, Preferences::Instance().Stuntlevels()))
            gameMsgs->text = *msg;
    }
}

void GameManager::HideMsnBriefingNow() {
    host::SetActive(msnPanel, false);
}

void GameManager::KilledPerson() {
    host::SetActive(msnPanel, true);
    if (gameMsgs) gameMsgs->text = "Oh no.. You hit a person";
}

void GameManager::BtnPause() {
    host::Time::setTimeScale(0);
    host::SetActive(dailPause, true);
    host::SetActive(dailGamePlay, false);
    SetListener(false);
    AdsManager::ShowInterstitialIfAny();
}

void GameManager::BtnResume() {
    host::Time::setTimeScale(1);
    host::SetActive(dailGamePlay, true);
    host::SetActive(dailPause, false);
    SetListener(true);
    HideLargeBanner();
}

void GameManager::SettingBtn() {
    AdsManager::ShowInterstitialIfAny();
    // Opened again while open, the slowed scale is not the one to go back to.
    if (!pnSetting || !pnSetting->activeSelf()) m_settingTimeScale = host::Time::timeScale();
    // From scale 1, the first press stores 1 and slows to 0.1; a second press keeps the stored 1,
    // so SettingClose returns to full speed.
    host::Time::setTimeScale(0.1f);
    host::SetActive(pnSetting, true);
}

void GameManager::SettingClose() {
    // Closed without picking a scheme: the scheme stays, the game goes on as before it opened
    // (still paused when opened from the pause panel).
    if (!pnSetting || !pnSetting->activeSelf()) return;
    host::SetActive(pnSetting, false);
    host::Time::setTimeScale(m_settingTimeScale);
}

void GameManager::Steering() {
    SetControlScheme(2);
}

void GameManager::Arrows() {
    SetControlScheme(0);
}

void GameManager::Accelrometer() {
    SetControlScheme(1);
}

void GameManager::DamagingCar(float damage) {
    // Health starts at 1, so damage is a fraction of it: two hits of 0.5 bring it to 0 and end the
    // level.
    currentHealth -= damage;
    if (currentHealth <= 0) GameOver();
}

void GameManager::GameOver() {
    host::SetActive(minimap, false);
    StartSequence(WaitGameOver());
}

host::Sequence GameManager::WaitGameOver() {
    // Play goes on during this wait; time stops only after it.
    co_await host::Wait(0.5f);
    AdsManager::ShowInterstitialIfAny();
    SetListener(false);
    host::Time::setTimeScale(0);
    host::Log::Write("Game Over");
    host::SetActive(dailGamePlay, false);
    host::SetActive(dailGameOver, true);
}

void GameManager::LevelComplete() {
    SetListener(false);
    // Stops StoryCountdown, so the clock cannot turn a completed level into a game over while the
    // panel is coming up.
    isLC = true;
    const int mode = GunSelection::Mode();
    // The last stunt course has no next one: the scene's StuntLevelManager counts the courses
    // (five in the city); without one, the fifth is the last.
    if (mode == 4) {
        auto courses = host::GameObject::FindObjectOfType<StuntLevelManager>(true);
        // With five courses, finishing course 5 hides the button, while on course 4 it stays.
        const int last = courses ? int(courses->Levels.size()) : 5;
        if (Preferences::Instance().Stuntlevels() == last) host::SetActive(nextBtn, false);
    }
    // The last story level has no next one either: Next would load the city with no level on.
    if (mode == 1) {
        auto levels = host::GameObject::FindObjectOfType<LevelManager>(true);
        if (levels && Preferences::Instance().Level() >= int(levels->Levels.size()))
            host::SetActive(nextBtn, false);
    }
    if (mode == 1 || mode == 2 || mode == 3) PlayPlayerAnimation();
    StartSequence(WaitLevelComplete());
}

// Unlike WaitGameOver, this leaves the time scale alone, so the scene is not frozen behind the
// panel.
host::Sequence GameManager::WaitLevelComplete() {
    co_await host::Wait(0.9f);
    host::SetActive(dailGamePlay, false);
    host::SetActive(dialLevelComplete, true);
}

void GameManager::NextBtn() {
    host::Time::setTimeScale(1);
    host::SetActive(dialLevelComplete, false);
    ShowWaitCover();
    auto& record = Preferences::Instance();
    const int mode = GunSelection::Mode();
    // The unlock level rises by one per Next, up to the number of level objects.
    auto unlockBelow = [&record](size_t levelObjects) {
        // With 10 level objects, an unlock level of 9 becomes 10 and then stays there.
        if (record.UnlockLevel() < static_cast<int>(levelObjects))
            record.setUnlockLevel(record.UnlockLevel() + 1);
    };
    // Modes other than 1 and 4 change no record and go straight to loading.
    if (mode == 1) {
        record.setLevel(record.Level() + 1);
        auto levels = host::GameObject::FindObjectOfType<LevelManager>(true);
        // A missing manager counts as 0 objects, which leaves an unlock level of 0 or more
        // unchanged.
        unlockBelow(levels ? levels->Levels.size() : 0);
    } else if (mode == 4) {
        record.setStuntlevels(record.Stuntlevels() + 1);
        auto levels = host::GameObject::FindObjectOfType<StuntLevelManager>(true);
        unlockBelow(levels ? levels->Levels.size() : 0);
    }
    HideLargeBanner();
    host::Scenes::Load("Loading");
}

void GameManager::BtnReplay() {
    // The stored level is not touched, so the same one is played again.
    HideLargeBanner();
    host::Scenes::Load("GamePlayLowPolyNew");
}

void GameManager::BtnMainMenu() {
    AdsManager::ShowInterstitialIfAny();
    // From the pause or game over panel the scale is still 0, and the menu must not start frozen.
    host::Time::setTimeScale(1);
    ShowWaitCover();
    HideLargeBanner();
    host::Scenes::Load("MainMenu");
}

void GameManager::SirenPlay(host::Ref<host::GameObject>) {
    PlayOnce(siren);
}

void GameManager::HornPlay(host::Ref<host::GameObject>) {
    PlayOnce(horn);
}

void GameManager::PopPlay() {
    PlayOnce(btnSound);
}

void GameManager::CheckPlay() {
    PlayOnce(checkoint);
}

void GameManager::WaterkPlay() {
    PlayOnce(WaterSplash);
}

void GameManager::DelayedCall(std::function<void()> action, float time) {
    // Calling an empty std::function throws, so it is dropped here. A time of 0 or less runs the
    // action before this call returns.
    if (!action) return;
    if (time > 0)
        StartSequence(Delayed(std::move(action), time));
    else
        action();
}

// The action is taken by value because the sequence outlives the call that starts it; a reference
// could dangle during the wait.
host::Sequence GameManager::Delayed(std::function<void()> action, float time) {
    co_await host::Wait(time);
    action();
}

void GameManager::SetListener(bool on) {
    if (!AudioListner) return;
    if (auto listener = AudioListner->GetComponent<host::AudioListener>()) listener->setEnabled(on);
}

void GameManager::SetControlScheme(int setting) {
    // Picking a scheme goes on at full speed, whatever scale the panel was opened at; SettingClose
    // is what restores that scale.
    SetMobileController(setting);
    host::SetActive(pnSetting, false);
    host::Time::setTimeScale(1);
}

void GameManager::HideLargeBanner() {
    if (AdsManager::Instance) AdsManager::Instance->HideLargeBanner();
    host::Log::Write("hiden large banner");
}

void GameManager::ShowWaitCover() {
    if (!pnWait) return;
    // OnStart faded the cover to 0, so its alpha has to go back to 1 for it to be seen.
    pnWait->CrossFadeAlpha(1, 0, true);
    pnWait->gameObject().SetActive(true);
}

void GameManager::PlayOnce(const host::AudioClip& clip) {
    if (_audiosrc) _audiosrc->PlayOneShot(clip);
}

void GameManager::PlayPlayerAnimation() {
    if (host::GenericAnimation::instance) host::GenericAnimation::instance->PlayAnimation();
}

void GameManager::SetMobileController(int setting) {
    // The vehicle kit's setting: it lasts for the rest of the run.
    host::CarController::mobileController = setting;
}

void GameManager::StoryCountdown() {
    if (GunSelection::Mode() != 1 || isLC) return;
    float* left = LevelEntry(m_leftTime, Preferences::Instance().Level());
    if (!left || *left <= 0) {
        // A story level without a time limit shows no empty clock box.
        if (!m_text || m_text->text.empty()) host::SetActive(timerbg, false);
        return;
    }
    *left -= host::Time::deltaTime();
    const float remaining = *left;
    // With 125.4 s left this gives 2 and 5, shown as "2:05".
    Minutes = static_cast<int>(std::floor(remaining / 60));
    Seconds = static_cast<int>(std::floor(std::fmod(remaining, 60.0f)));
    // At 0 or below the text keeps its last value: -0.2 s would floor to -1 minutes and -1
    // seconds.
    if (remaining > 0 && m_text) {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%d:%02d", Minutes, Seconds);
        m_text->text = shown;
    }
    // The last second loses the level; so does a long frame that takes the time past 0 at once.
    if ((Minutes == 0 && Seconds == 0) || remaining <= 0) {
        // The countdown stops, as after level complete.
        GameOver();
        if (conditiontext) conditiontext->text = "GAMEOVER!  TIME IS OUT";
        // With 0.9 s left the clock already reads 0:00, so without this flag the next frame would
        // start another game over.
        isLC = true;
    }
}

}  // namespace vyk

VYK_REGISTER_AS(GameManager, vyk::GameManager, "GameManager") {
    type.priority(-10);
    VYK_FIELDS(type, dailPause, dailGamePlay, dailGameOver, dialLevelComplete, pnWait, pnSetting,
               nextBtn, timerbg, msnPanel, gameMsgs, conditiontext, currentHealth, totalHealth, Msg,
               stuntMsg, horn, siren, btnSound, checkoint, WaterSplash, AudioListner, _audiosrc,
               minimap, isLC, Minutes, Seconds, m_text, m_leftTime, m_settingTimeScale);
    VYK_HANDLERS(type, ShowMsnBriefing, HideMsnBriefingNow, KilledPerson, BtnPause, BtnResume,
                 SettingBtn, SettingClose, Steering, Arrows, Accelrometer, DamagingCar, GameOver,
                 LevelComplete, NextBtn, BtnReplay, BtnMainMenu, SirenPlay, HornPlay, PopPlay,
                 CheckPlay, WaterkPlay);
    VYK_INSTANCE(type, instance);
}
