/*
 * Turns a mode button press into the next step of the menu: SelectMode stores the index first,
 * then opens the story panel, the loading scene or the stunt car shop. Level scenes read the
 * stored index through the static instance, so the choice must be set before any scene load.
 */
#include "flow/GunSelection.h"

#include <string>

#include "host/animation.h"
#include "host/registry.h"
#include "host/scene.h"
#include "host/services.h"
#include "menu/CanvasMenu.h"
#include "monetization/AdsManager.h"

namespace vyk {

void GunSelection::OnCreated() {
    instance = host::Ref<GunSelection>(this);
}

void GunSelection::OnStart() {
    // Registers again at start, so among several panels the one started last holds the instance.
    instance = host::Ref<GunSelection>(this);
}

void GunSelection::SelectMode(int gunIndex) {
    // Stored before the switch, so an index outside 1 to 4 still replaces the old mode although
    // nothing opens.
    GunIndex = gunIndex;
    switch (GunIndex) {
        case 1:
            CanvasMenu::PlayClick();
            gameObject().SetActive(false);
            if (CanvasMenu::instance && CanvasMenu::instance->storymode)
                CanvasMenu::instance->storymode->SetActive(true);
            break;
        case 2:
            CanvasMenu::PlayClick();
            AdsManager::ShowInterstitialIfAny();
            host::Scenes::Load("Loading");
            host::Log::Write(std::to_string(GunIndex));
            break;
        case 3:
            CanvasMenu::PlayClick();
            AdsManager::ShowInterstitialIfAny();
            host::Scenes::Load("Loading");
            // Button positions count from zero while modes count from one: mode 3 uses button 2.
            FollowEnabledState(2);
            break;
        case 4:
            CanvasMenu::PlayClick();
            host::SetActive(StuntLevels, false);
            host::SetActive(carcanvas, true);
            FollowEnabledState(3);
            // The stunt car shop shows the stunt level list once a car is chosen.
            host::SetActive(carselection, true);
            break;
        default:
            break;
    }
}

void GunSelection::FollowEnabledState(size_t button) {
    // A short list or an empty slot is skipped, so a scene may leave out mode buttons.
    if (button >= ModesButtons.size() || !ModesButtons[button]) return;
    if (auto animator = ModesButtons[button]->GetComponent<host::Animator>())
        animator->setEnabled(enabled());
}

void GunSelection::Back() {
    gameObject().SetActive(false);
    if (CanvasMenu::instance && CanvasMenu::instance->dailLevelSelection)
        CanvasMenu::instance->dailLevelSelection->SetActive(true);
}

void GunSelection::OnPlay() {
    host::Scenes::Load("Loading");
}

}  // namespace vyk

VYK_REGISTER_AS(GunSelection, vyk::GunSelection, "GunSelection") {
    VYK_FIELDS(type, GunIndex, StuntLevels, carselection, carcanvas, ModesButtons);
    VYK_HANDLERS(type, SelectMode, Back, OnPlay);
    VYK_INSTANCE(type, instance);
}
