/*
 * Shows the large banner through AdsManager::Instance at every enable and logs it; with no disable
 * handler, nothing here hides it.
 */
#include "monetization/add_large_banner.h"

#include "host/registry.h"
#include "host/services.h"
#include "monetization/AdsManager.h"

namespace vyk {

void add_large_banner::OnEnabled() {
    AdsManager::Instance->ShowLargeBanner();
    host::Log::Write("show_larg_banner_setting");
}

}  // namespace vyk

VYK_REGISTER_AS(add_large_banner, vyk::add_large_banner, "add_large_banner") {}
