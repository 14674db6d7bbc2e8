/*
 * Requests an interstitial once, as the component is created, through AdsManager::Instance.
 */
#include "monetization/call_ad.h"

#include "host/registry.h"
#include "monetization/AdsManager.h"

namespace vyk {

void call_ad::OnCreated() {
    AdsManager::Instance->ShowInterstitial();
}

}  // namespace vyk

VYK_REGISTER_AS(call_ad, vyk::call_ad, "call_ad") {}
