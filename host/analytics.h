#pragma once
// The analytics service: the game's ad events and the impression-level revenue of ads.
//
// Nothing comes back from the service; every call returns at once.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/ads.h"

namespace host::analytics {

enum class AdAction : uint8_t { Show, FailedShow };
enum class AdType : uint8_t { Banner, Offerwall, Interstitial, RewardedVideo };

// The names as the service records them.
inline std::string_view NameOf(AdAction a) {
    constexpr std::string_view n[] = {"show", "failed_show"};
    return n[static_cast<size_t>(a)];
}
inline std::string_view NameOf(AdType t) {
    constexpr std::string_view n[] = {"banner", "offerwall", "interstitial", "rewarded_video"};
    return n[static_cast<size_t>(t)];
}

class Service {
  public:
    virtual ~Service() = default;
    // Starts the service; events sent before are kept too.
    virtual void Start() = 0;
    virtual void AdEvent(AdAction action, AdType type, std::string_view network,
                         std::string_view placement) = 0;
    // From now on every paid impression of that ad is reported with its ad unit.
    virtual void SubscribeImpressionRevenue(host::ads::Ad& ad, std::string_view adUnitId) = 0;
};

// The service of the running game.
Service& Get();

}  // namespace host::analytics
