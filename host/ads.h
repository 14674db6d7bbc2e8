#pragma once
// The two ad networks as game code sees them.
//
// The first network serves banners (standard 320x50 and medium rectangle 300x250), interstitials,
// rewarded videos and app-open ads through ad objects with events. The second network serves
// interstitial and rewarded ad units by identifier and reports to listeners.
//
// Threading: every event and listener call reaches game code on the main thread, at the start of
// a frame, whatever thread the network produced it on. Requests (load, show...) return at once;
// their outcome arrives later as an event, never from inside the request.
//
// Lifetime: ad objects are shared between the game and the network. Callbacks and listeners are
// kept by the network while they may still be called; a listener that is a counted scene object
// or component is kept alive by the network for as long as it holds it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host::ads {

// Listeners added to an ad object's event; Raise calls them over a copy of the list, so a
// listener may add listeners while it runs (those run from the next Raise on).
template <class... A>
class Signal {
  public:
    Signal& operator+=(std::function<void(A...)> fn) {
        listeners_.push_back(std::move(fn));
        return *this;
    }
    void Clear() { listeners_.clear(); }
    size_t count() const { return listeners_.size(); }
    void Raise(const A&... args) const {
        const auto copy = listeners_;
        for (const auto& fn : copy)
            if (fn) fn(args...);
    }

  private:
    std::vector<std::function<void(A...)>> listeners_;
};

// ---- shared types -------------------------------------------------------------------------

enum class AdFormat : uint8_t { Banner, LargeBanner, Interstitial, Rewarded, AppOpen };

// Where a banner view sits on the screen.
enum class AdPosition : uint8_t { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
inline std::vector<std::string_view> EnumNames(AdPosition*) {
    return {"Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"};
}

enum class ScreenOrientation : uint8_t {
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    AutoRotation,
};
inline std::vector<std::string_view> EnumNames(ScreenOrientation*) {
    return {"Portrait", "PortraitUpsideDown", "LandscapeLeft", "LandscapeRight", "AutoRotation"};
}

struct AdSize {
    int32_t width = 0;
    int32_t height = 0;
    static constexpr AdSize Banner() { return {320, 50}; }
    static constexpr AdSize MediumRectangle() { return {300, 250}; }
    friend constexpr bool operator==(const AdSize&, const AdSize&) = default;
};

// Targeting of one request; an empty request asks for any ad.
struct AdRequest {
    std::vector<std::string> keywords;
};

struct AdError {
    int32_t code = 0;
    std::string message;
};

// What an impression earned, in micro-units of the currency.
struct AdValue {
    std::string currencyCode;
    int64_t value = 0;
};

struct Reward {
    std::string type;
    double amount = 0;
};

// ---- first network ------------------------------------------------------------------------

// Maximum content rating of the ads served to this app; Unspecified leaves it to the network.
enum class ContentRating : uint8_t { Unspecified, G, PG, T, MA };

struct RequestConfiguration {
    ContentRating maxAdContentRating = ContentRating::Unspecified;
};

struct InitializationStatus {
    bool ready = false;
};

// The application-state notice: the app went to the foreground or to the background.
enum class AppState : uint8_t { Foreground, Background };

// What every first-network ad object has.
class Ad {
  public:
    virtual ~Ad() = default;
    virtual const std::string& unitId() const = 0;
    virtual AdFormat format() const = 0;
    // An impression was paid for.
    Signal<AdValue> OnPaidEvent;
};

class BannerView : public Ad {
  public:
    virtual AdSize size() const = 0;
    virtual AdPosition position() const = 0;
    // Requests an ad; a loaded banner is on screen unless hidden.
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Removes the view for good; later calls do nothing.
    virtual void Destroy() = 0;

    Signal<> OnAdLoaded;
    Signal<AdError> OnAdFailedToLoad;
};

// An interstitial or a rewarded video: loaded once, shown once.
class FullScreenAd : public Ad {
  public:
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;

    Signal<> OnAdLoaded;
    Signal<AdError> OnAdFailedToLoad;
    Signal<> OnAdOpening;
    Signal<AdError> OnAdFailedToShow;
    Signal<> OnAdClosed;
};

class InterstitialAd : public FullScreenAd {};

class RewardedAd : public FullScreenAd {
  public:
    // The viewer watched long enough to earn the reward (before OnAdClosed).
    Signal<Reward> OnUserEarnedReward;
};

// An app-open ad, handed over once loaded.
class AppOpenAd : public Ad {
  public:
    virtual void Show() = 0;
    virtual void Destroy() = 0;

    Signal<> OnAdDismissed;
    Signal<AdError> OnAdFailedToPresent;
    Signal<> OnAdPresented;
    Signal<> OnAdImpressionRecorded;
    Signal<AdValue> OnAdPaid;
};

// On the load result exactly one of ad and error is set.
using AppOpenLoadCallback =
    std::function<void(std::shared_ptr<AppOpenAd> ad, const AdError* error)>;

class FirstNetwork {
  public:
    virtual ~FirstNetwork() = default;
    virtual void Initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;
    virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
    virtual std::shared_ptr<BannerView> CreateBannerView(std::string unitId, AdSize size,
                                                         AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> CreateInterstitial(std::string unitId) = 0;
    virtual std::shared_ptr<RewardedAd> CreateRewardedAd(std::string unitId) = 0;
    virtual void LoadAppOpenAd(std::string unitId, ScreenOrientation orientation,
                               const AdRequest& request, AppOpenLoadCallback onResult) = 0;
    // The application-state notifier: raised when the app changes between foreground and
    // background.
    virtual Signal<AppState>& AppStateChanged() = 0;
};

// ---- second network -----------------------------------------------------------------------

enum class InitializationError : uint8_t {
    Unknown,
    InternalError,
    InvalidArgument,
    AdBlockerDetected
};
enum class LoadError : uint8_t {
    Unknown,
    InitializeFailed,
    InternalError,
    InvalidArgument,
    NoFill,
    Timeout
};
enum class ShowError : uint8_t {
    NotInitialized,
    NotReady,
    VideoPlayerError,
    InvalidArgument,
    NoConnection,
    AlreadyShowing,
    InternalError,
    Timeout,
};
enum class ShowCompletionState : uint8_t { Skipped, Completed, Unknown };

// The names as the network writes them ("NOT_READY").
inline std::string_view NameOf(InitializationError e) {
    constexpr std::string_view n[] = {"UNKNOWN", "INTERNAL_ERROR", "INVALID_ARGUMENT",
                                      "AD_BLOCKER_DETECTED"};
    return n[static_cast<size_t>(e)];
}
inline std::string_view NameOf(LoadError e) {
    constexpr std::string_view n[] = {"UNKNOWN",          "INITIALIZE_FAILED", "INTERNAL_ERROR",
                                      "INVALID_ARGUMENT", "NO_FILL",           "TIMEOUT"};
    return n[static_cast<size_t>(e)];
}
inline std::string_view NameOf(ShowError e) {
    constexpr std::string_view n[] = {"NOT_INITIALIZED",  "NOT_READY",     "VIDEO_PLAYER_ERROR",
                                      "INVALID_ARGUMENT", "NO_CONNECTION", "ALREADY_SHOWING",
                                      "INTERNAL_ERROR",   "TIMEOUT"};
    return n[static_cast<size_t>(e)];
}
inline std::string_view NameOf(ShowCompletionState s) {
    constexpr std::string_view n[] = {"SKIPPED", "COMPLETED", "UNKNOWN"};
    return n[static_cast<size_t>(s)];
}

class InitializationListener {
  public:
    virtual ~InitializationListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(InitializationError error, const std::string& message) = 0;
};

class LoadListener {
  public:
    virtual ~LoadListener() = default;
    virtual void OnUnitLoaded(const std::string& unitId) = 0;
    virtual void OnUnitFailedToLoad(const std::string& unitId, LoadError error,
                                    const std::string& message) = 0;
};

class ShowListener {
  public:
    virtual ~ShowListener() = default;
    virtual void OnShowFailure(const std::string& unitId, ShowError error,
                               const std::string& message) = 0;
    virtual void OnShowStart(const std::string& unitId) = 0;
    virtual void OnShowClick(const std::string& unitId) = 0;
    virtual void OnShowComplete(const std::string& unitId, ShowCompletionState state) = 0;
};

class SecondNetwork {
  public:
    virtual ~SecondNetwork() = default;
    virtual void Initialize(std::string gameId, bool testMode,
                            InitializationListener* listener) = 0;
    virtual void Load(std::string unitId, LoadListener* listener) = 0;
    virtual void Show(std::string unitId, ShowListener* listener) = 0;
};

// The networks of the running game.
FirstNetwork& First();
SecondNetwork& Second();

}  // namespace host::ads
