/*
 * Ties the large banner to the loading screen: shown on enable, hidden from the hook that the base
 * class calls once the bar is full, just before the level scene may activate.
 */
#include "flow/Loading.h"

#include "host/registry.h"
#include "host/services.h"
#include "monetization/AdsManager.h"

namespace vyk {

void Loading::OnEnabled() {
    // The banner stays up for the whole loading screen.
    if (AdsManager::Instance) AdsManager::Instance->ShowLargeBanner();
    host::Log::Write("show_larg_banner");
}

void Loading::BeforeActivation() {
    if (AdsManager::Instance) AdsManager::Instance->HideLargeBanner();
    host::Log::Write("hiden large banner");
}

}  // namespace vyk

VYK_REGISTER_AS(Loading, vyk::Loading, "Loading") {
    VYK_FIELDS(type, sceneToLoad, fillImag);
    VYK_HANDLERS(type, _Loading);
}
