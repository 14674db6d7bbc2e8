#include "flow/GunSelection.h"

#include <string>

#include "host/animation.h"
#include "host/registry.h"
#include "host/scene.h"
#include "host/services.h"
#include "menu/CanvasMenu.h"
#include "monetization/AdsManager.h"

namespace vyk {

namespace {
void Click() {
    if (CanvasMenu::instance) CanvasMenu::instance->BtnSound();
}
void Interstitial() {
    if (AdsManager::Instance) AdsManager::Instance->ShowInterstitial();
}
}  // namespace

void GunSelection::OnCreated() {
    instance = host::Ref<GunSelection>(this);
}

void GunSelection::OnStart() {
    instance = host::Ref<GunSelection>(this);
}

void GunSelection::SelectMode(int gunIndex) {
    GunIndex = gunIndex;
    switch (GunIndex) {
        case 1:
            Click();
            gameObject().SetActive(false);
            if (CanvasMenu::instance && CanvasMenu::instance->storymode)
                CanvasMenu::instance->storymode->SetActive(true);
            break;
        case 2:
            Click();
            Interstitial();
            host::Scenes::Load("Loading");
            host::Log::Write(std::to_string(GunIndex));
            break;
        case 3:
            Click();
            Interstitial();
            host::Scenes::Load("Loading");
            FollowEnabledState(2);
            break;
        case 4:
            Click();
            if (StuntLevels) StuntLevels->SetActive(false);
            if (carcanvas) carcanvas->SetActive(true);
            FollowEnabledState(3);
            // The stunt car shop shows the stunt level list once a car is chosen.
            if (carselection) carselection->SetActive(true);
            break;
        default:
            break;
    }
}

void GunSelection::FollowEnabledState(size_t button) {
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
    using T = vyk::GunSelection;
    type.field("GunIndex", &T::GunIndex)
        .field("StuntLevels", &T::StuntLevels)
        .field("carselection", &T::carselection)
        .field("carcanvas", &T::carcanvas)
        .field("ModesButtons", &T::ModesButtons)
        .handler("SelectMode", &T::SelectMode)
        .handler("Back", &T::Back)
        .handler("OnPlay", &T::OnPlay)
        .instance("instance", T::instance);
}
