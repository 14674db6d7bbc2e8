/*
 * Ties the large banner to this component's state: enabling shows it through AdsManager::Instance,
 * disabling hides it, and both write a log line.
 */
#include "monetization/ad_call.h"

#include "host/registry.h"
#include "host/services.h"
#include "monetization/AdsManager.h"

namespace vyk {

void ad_call::OnEnabled() {
    AdsManager::Instance->ShowLargeBanner();
    host::Log::Write("show_larg_banner_setting");
}

void ad_call::OnDisabled() {
    AdsManager::Instance->HideLargeBanner();
    host::Log::Write("hiden large banner_setting");
}

}  // namespace vyk

VYK_REGISTER_AS(ad_call, vyk::ad_call, "ad_call") {}
