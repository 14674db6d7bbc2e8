#include "flow/LevelList.h"

#include "data/Preferences.h"
#include "host/scene.h"
#include "host/services.h"
#include "menu/CanvasMenu.h"
#include "monetization/AdsManager.h"

namespace vyk {

void LevelList::OnStart() {
    // A development build opens every level.
    if (host::App::IsDevelopmentBuild()) Preferences::Instance().setUnlockLevel(int(Levels.size()));
    const int unlock = Preferences::Instance().UnlockLevel();
    for (size_t k = 0; k < Levels.size(); ++k) {
        if (!Levels[k]) continue;
        // Positions count from zero, so an unlock level of 2 opens positions 0, 1 and 2, which are
        // levels 1 to 3.
        const bool locked = int(k) > unlock;
        if (host::Transform* lock = Levels[k]->transform().Find("_lock"))
            lock->gameObject().SetActive(locked);
        Levels[k]->interactable = !locked;
    }
}

void LevelList::PressLevel(int levelNo) {
    StoreLevel(levelNo);
    CanvasMenu::PlayClick();
    // The levels that have an objective are the ones LevelsObjective lists (the city's first 11).
    if (levelNo >= 1 && levelNo <= int(LevelsObjective.size())) {
        if (Missions) Missions->text = LevelsObjective[levelNo - 1];
        host::SetActive(objectivepanel, true);
    }
    // Every press sounds twice, whether an objective was shown or not.
    CanvasMenu::PlayClick();
}

void LevelList::Level() {
    AdsManager::ShowInterstitialIfAny();
    StartSequence(ToLoading());
}

host::Sequence LevelList::ToLoading() {
    co_await host::Wait(0.5f);
    host::Scenes::Load("Loading");
}

}  // namespace vyk
