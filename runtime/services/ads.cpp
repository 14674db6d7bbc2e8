// The two ad networks as a sandbox: they serve every format, fill or not as steered, put ads on
// screen, report through the hand-off and count what they did.
#include <algorithm>
#include <array>
#include <cctype>
#include <deque>
#include <map>
#include <set>
#include <stdexcept>

#include "host/ref.h"
#include "runtime/services/sandboxes.h"

namespace runtime {

using host::ads::AdError;
using host::ads::AdFormat;
using host::ads::AdPosition;
using host::ads::AdRequest;
using host::ads::AdSize;
using host::ads::AdValue;

namespace {

// Plays two ad networks for the game. A request is counted and its outcome picked from the
// steering tables at the call, while its callbacks are queued as closures in one hand-off. The
// networks and their ads reach the shared Impl through weak pointers locked at each use, so an ad
// the game still holds does not keep the sandbox alive. Full-screen ads of both networks end
// through Impl::Present or Impl::Dismiss; banners instead work out their own visibility in
// UpdateScreen.
constexpr size_t kFormats = 5;
// The enum value is the array index itself: formats have to lie in 0..4, and kImpressionValue has
// to list its amounts in the enum's order.
constexpr size_t Index(AdFormat f) {
    return static_cast<size_t>(f);
}
constexpr size_t Index(AdNetwork n) {
    return static_cast<size_t>(n);
}

// What one paid impression of each format earns, in micro-dollars.
constexpr std::array<int64_t, kFormats> kImpressionValue = {1000, 2500, 15000, 30000, 8000};

AdError NoFill() {
    return {3, "No fill."};
}

}  // namespace

struct BannerImpl;

// State shared by both networks and the ads they hand out. The nested tables are indexed by
// network first, then by format.
struct AdsSandbox::Impl : std::enable_shared_from_this<AdsSandbox::Impl> {
    HandOff handOff;
    // Read when a load is requested, not when its result is delivered, so a SetFill in between
    // changes only later loads.
    std::array<std::array<bool, kFormats>, 2> fill{};
    std::array<std::array<bool, kFormats>, 2> failShows{};
    // Goes up when a show is accepted, before its opening is delivered; a failed show is not
    // counted.
    std::array<std::array<int, kFormats>, 2> shown{};
    std::array<std::array<int, kFormats>, 2> loads{};
    std::array<std::array<std::vector<std::string>, kFormats>, 2> units;
    std::array<int, kFormats> bannersCreated{};
    Viewer viewer = Viewer::Earn;
    // When set, it replaces the completion state of second-network shows, whatever the viewer did.
    std::optional<host::ads::ShowCompletionState> secondCompletion;
    // std::less<> lets SecondFormat look up a string_view without building a string first.
    std::map<std::string, AdFormat, std::less<>> secondFormats;
    // Weak, so that listing the banners keeps none of them alive; a view that is gone fails to
    // lock and is skipped.
    std::vector<std::weak_ptr<BannerImpl>> banners;
    // Listeners that are counted objects stay alive while the network may call them.
    std::vector<host::Ref<host::Counted>> kept;

    int firstInitialize = 0;
    host::ads::ContentRating rating = host::ads::ContentRating::Unspecified;
    host::ads::Signal<host::ads::AppState> appState;

    int secondInitialize = 0;
    std::string gameId;
    bool testMode = false;
    bool secondFailed = false;
    // Units filled and not yet shown. Being a set, it allows one show after two loads of the same
    // unit.
    std::set<std::string, std::less<>> secondLoaded;

    // Both networks point back here weakly; a shared pointer would close a cycle and Impl would
    // never be freed.
    std::unique_ptr<host::ads::FirstNetwork> first;
    std::unique_ptr<host::ads::SecondNetwork> second;

    // Full-screen ads on screen that wait for the viewer (interactive only).
    struct Held {
        AdsSandbox::ShowingAd info;
        // For first-network ads the closure owns the ad, which therefore lives until dismissed
        // even if the game has dropped it.
        std::function<void(bool earned)> finish;
    };
    bool interactive = false;
    // The front is the ad that Showing() tells of; ads shown meanwhile wait behind it in the order
    // of their shows.
    std::deque<Held> held;

    // How a full-screen ad just shown ends: at the start of the next frame it opens and, unless
    // held for the viewer (interactive), closes in that same report as the viewer setting says,
    // so whatever was requested after the show is reported after its close.
    void Present(AdsSandbox::ShowingAd info, std::function<void()> opened,
                 std::function<void(bool earned)> finish) {
        if (interactive) {
            // The ad counts as showing from here on, even before its opening is delivered. The
            // opening is queued right after, so a later Dismiss queues the close behind it.
            held.push_back({std::move(info), std::move(finish)});
            Report(std::move(opened));
            return;
        }
        // Taken now: a SetViewer before the report runs does not change how this ad ends.
        const bool earns = viewer == Viewer::Earn;
        Report([opened = std::move(opened), finish = std::move(finish), earns] {
            opened();
            finish(earns);
        });
    }
    void Dismiss(bool earned) {
        if (held.empty()) return;
        // Moved out before pop_front destroys the entry; the queued closure then owns the
        // callbacks.
        auto finish = std::move(held.front().finish);
        held.pop_front();
        Report([finish = std::move(finish), earned] { finish(earned); });
    }

    Impl() {
        // Both networks fill every format until steered otherwise; the member initializer alone
        // would leave all of them false.
        for (auto& n : fill) n.fill(true);
    }

    // Second-network callbacks are queued with a plain listener pointer, hence the extra
    // reference, taken once per object. A listener that is not a host::Counted is not kept, and
    // its owner has to keep it alive until its callbacks have run.
    void Keep(const void* listener, host::Counted* counted) {
        if (!listener || !counted) return;
        for (const auto& k : kept)
            if (k.get() == counted) return;
        kept.emplace_back(counted);
    }
    template <class L>
    void KeepListener(L* listener) {
        // A cross-cast by the object's dynamic type: null when the listener has no counted base,
        // which Keep then ignores.
        Keep(listener, dynamic_cast<host::Counted*>(listener));
    }

    // Loads count whether they fill or not, and a unit requested twice is listed twice.
    void CountLoad(AdNetwork n, AdFormat f, const std::string& unit) {
        ++loads[Index(n)][Index(f)];
        units[Index(n)][Index(f)].push_back(unit);
    }

    // A registered format wins; otherwise the name decides, whatever its case. "Main_Rewarded_1"
    // gives Rewarded, while "banner_top" gives Interstitial, as the guess knows just these two
    // formats.
    AdFormat SecondFormat(std::string_view unit) const {
        if (auto it = secondFormats.find(unit); it != secondFormats.end()) return it->second;
        std::string lower(unit);
        // The lambda takes unsigned char because std::tolower is undefined for the negative values
        // a plain char can hold in non-ASCII names.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        return lower.find("rewarded") != std::string::npos ? AdFormat::Rewarded
                                                           : AdFormat::Interstitial;
    }

    void Report(std::function<void()> fn) { handOff.Report(std::move(fn)); }
};

// ---- first network: banner views ----------------------------------------------------------

struct BannerImpl final : host::ads::BannerView, std::enable_shared_from_this<BannerImpl> {
    BannerImpl(std::weak_ptr<AdsSandbox::Impl> s, std::string unit, AdSize size, AdPosition pos)
        : sandbox(std::move(s)), unit(std::move(unit)), size_(size), position_(pos) {}

    const std::string& unitId() const override { return unit; }
    // The size alone decides: a medium rectangle is counted and paid as LargeBanner, any other
    // size as Banner.
    AdFormat format() const override {
        return size_ == AdSize::MediumRectangle() ? AdFormat::LargeBanner : AdFormat::Banner;
    }
    AdSize size() const override { return size_; }
    AdPosition position() const override { return position_; }

    void LoadAd(const AdRequest&) override {
        auto s = sandbox.lock();
        if (!s || destroyed) return;
        s->CountLoad(AdNetwork::First, format(), unit);
        const bool fills = s->fill[Index(AdNetwork::First)][Index(format())];
        // The closure keeps the view alive until the report has run. It tests destroyed again
        // because Destroy may come between the request and its result.
        s->Report([self = shared_from_this(), fills] {
            if (self->destroyed) return;
            if (fills) {
                self->loaded = true;
                // Listeners run before the view goes on screen: one that calls Hide here leaves
                // UpdateScreen nothing to show, and no impression is counted.
                self->OnAdLoaded.Raise();
                self->UpdateScreen();
            } else {
                self->OnAdFailedToLoad.Raise(NoFill());
            }
        });
    }
    // Before a load has filled, this only clears the flag; the view then appears when the load's
    // report arrives.
    void Show() override {
        hidden = false;
        UpdateScreen();
    }
    void Hide() override {
        hidden = true;
        UpdateScreen();
    }
    // Final, as nothing clears the flag again: the view leaves the screen, and later loads are
    // dropped without a count or a callback.
    void Destroy() override {
        destroyed = true;
        UpdateScreen();
    }

    // Counts every time the view comes on screen; each time is one paid impression.
    void UpdateScreen() {
        const bool now = loaded && !hidden && !destroyed;
        // Only the step from off screen to on screen counts. Load, Hide, Show makes two
        // impressions; a second Show in a row, or a reload of a visible view, adds none.
        if (now && !onScreen) {
            if (auto s = sandbox.lock()) {
                ++s->shown[Index(AdNetwork::First)][Index(format())];
                // The amount is in micro-dollars, so an entry of 2500 is a quarter of a cent.
                AdValue v{"USD", kImpressionValue[Index(format())]};
                s->Report([self = shared_from_this(), v] { self->OnPaidEvent.Raise(v); });
            }
        }
        onScreen = now;
    }

    std::weak_ptr<AdsSandbox::Impl> sandbox;
    std::string unit;
    AdSize size_;
    AdPosition position_;
    // Since hidden starts false, a view comes on screen as soon as it has loaded, without a Show.
    bool loaded = false, hidden = false, destroyed = false, onScreen = false;
};

// ---- first network: interstitials and rewarded videos -------------------------------------

template <class Base>
struct FullScreenImpl final : Base, std::enable_shared_from_this<FullScreenImpl<Base>> {
    // One template serves both kinds of ad: the base class settles the format, the counters used
    // and whether a reward can be reported.
    static constexpr bool kRewarded = std::is_same_v<Base, host::ads::RewardedAd>;
    static constexpr AdFormat kFormat = kRewarded ? AdFormat::Rewarded : AdFormat::Interstitial;

    FullScreenImpl(std::weak_ptr<AdsSandbox::Impl> s, std::string unit)
        : sandbox(std::move(s)), unit(std::move(unit)) {}

    const std::string& unitId() const override { return unit; }
    AdFormat format() const override { return kFormat; }
    bool IsLoaded() const override { return loaded && !destroyed; }

    void LoadAd(const AdRequest&) override {
        auto s = sandbox.lock();
        if (!s || destroyed) return;
        s->CountLoad(AdNetwork::First, kFormat, unit);
        const bool fills = s->fill[Index(AdNetwork::First)][Index(kFormat)];
        // The explicit this-> is needed because the base depends on the template parameter, and
        // plain name lookup would not search it.
        s->Report([self = this->shared_from_this(), fills] {
            if (self->destroyed) return;
            if (fills) {
                // Set before the signal, so that a listener may call Show straight from
                // OnAdLoaded.
                self->loaded = true;
                self->OnAdLoaded.Raise();
            } else {
                self->OnAdFailedToLoad.Raise(NoFill());
            }
        });
    }

    // An ad that is not loaded reports code 1 and stays as it was. A steered failure reports code
    // 0 but has used the ad up, so the next try needs another load.
    void Show() override {
        auto s = sandbox.lock();
        if (!s || destroyed) return;
        auto self = this->shared_from_this();
        if (!loaded) {
            s->Report([self] {
                self->OnAdFailedToShow.Raise({1, "The ad is not ready to be shown."});
            });
            return;
        }
        // Cleared at the call, not at the opening: a second Show in the same frame is refused as
        // not ready instead of counting twice.
        loaded = false;  // an ad is shown once
        if (s->failShows[Index(AdNetwork::First)][Index(kFormat)]) {
            s->Report([self] { self->OnAdFailedToShow.Raise({0, "The ad failed to present."}); });
            return;
        }
        ++s->shown[Index(AdNetwork::First)][Index(kFormat)];
        const AdValue value{"USD", kImpressionValue[Index(kFormat)]};
        // Neither closure tests destroyed: once a show is accepted, its opening and close are
        // reported even if Destroy comes first.
        s->Present(
            {AdNetwork::First, kFormat, unit},
            [self, value] {
                self->OnAdOpening.Raise();
                self->OnPaidEvent.Raise(value);
            },
            [self](bool earned) {
                // For interstitials the branch is discarded at compile time, so their base needs
                // no reward signal.
                if constexpr (kRewarded) {
                    // The reward goes out before OnAdClosed, so a listener that settles things at
                    // the close already knows of it.
                    if (earned) self->OnUserEarnedReward.Raise({"reward", 1});
                } else {
                    (void)earned;
                }
                self->OnAdClosed.Raise();
            });
    }
    void Destroy() override {
        destroyed = true;
        loaded = false;
    }

    std::weak_ptr<AdsSandbox::Impl> sandbox;
    std::string unit;
    bool loaded = false, destroyed = false;
};

// ---- first network: app-open ads ----------------------------------------------------------

struct AppOpenImpl final : host::ads::AppOpenAd, std::enable_shared_from_this<AppOpenImpl> {
    AppOpenImpl(std::weak_ptr<AdsSandbox::Impl> s, std::string unit)
        : sandbox(std::move(s)), unit(std::move(unit)) {}

    const std::string& unitId() const override { return unit; }
    AdFormat format() const override { return AdFormat::AppOpen; }

    void Show() override {
        auto s = sandbox.lock();
        if (!s || destroyed) return;
        auto self = shared_from_this();
        // There is no loaded flag to test, because LoadAppOpenAd makes the object only for a load
        // that filled. Nothing clears used: another show takes another load.
        if (used) {
            s->Report([self] {
                self->OnAdFailedToPresent.Raise({2, "The ad has already been shown."});
            });
            return;
        }
        used = true;
        if (s->failShows[Index(AdNetwork::First)][Index(AdFormat::AppOpen)]) {
            s->Report([self] {
                self->OnAdFailedToPresent.Raise({0, "The ad failed to present."});
            });
            return;
        }
        ++s->shown[Index(AdNetwork::First)][Index(AdFormat::AppOpen)];
        const AdValue value{"USD", kImpressionValue[Index(AdFormat::AppOpen)]};
        // The closing callback ignores whether the viewer earned, as this format reports no
        // reward.
        s->Present(
            {AdNetwork::First, AdFormat::AppOpen, unit},
            [self, value] {
                self->OnAdPresented.Raise();
                self->OnAdImpressionRecorded.Raise();
                // One payment is raised on two signals; a listener that adds up both would count
                // it twice.
                self->OnAdPaid.Raise(value);
                self->OnPaidEvent.Raise(value);
            },
            [self](bool) { self->OnAdDismissed.Raise(); });
    }
    void Destroy() override { destroyed = true; }

    std::weak_ptr<AdsSandbox::Impl> sandbox;
    std::string unit;
    bool used = false, destroyed = false;
};

// ---- the networks -------------------------------------------------------------------------

namespace {

// Holds nothing but the weak pointer, and passes a copy to each ad it makes, so the ads do not
// depend on this object.
class First final : public host::ads::FirstNetwork {
  public:
    explicit First(std::weak_ptr<AdsSandbox::Impl> s) : s_(std::move(s)) {}

    void Initialize(std::function<void(const host::ads::InitializationStatus&)> done) override {
        auto s = s_.lock();
        if (!s) return;
        // Only counted: unlike the second network, this one serves loads without having been
        // initialized.
        ++s->firstInitialize;
        s->Report([done = std::move(done)] {
            if (done) done({true});
        });
    }
    void SetRequestConfiguration(const host::ads::RequestConfiguration& c) override {
        if (auto s = s_.lock()) s->rating = c.maxAdContentRating;
    }
    std::shared_ptr<host::ads::BannerView> CreateBannerView(std::string unit, AdSize size,
                                                            AdPosition position) override {
        // A view is returned even when Impl is gone; its loads then do nothing.
        auto b = std::make_shared<BannerImpl>(s_, std::move(unit), size, position);
        if (auto s = s_.lock()) {
            ++s->bannersCreated[Index(b->format())];
            s->banners.push_back(b);
        }
        return b;
    }
    std::shared_ptr<host::ads::InterstitialAd> CreateInterstitial(std::string unit) override {
        return std::make_shared<FullScreenImpl<host::ads::InterstitialAd>>(s_, std::move(unit));
    }
    std::shared_ptr<host::ads::RewardedAd> CreateRewardedAd(std::string unit) override {
        return std::make_shared<FullScreenImpl<host::ads::RewardedAd>>(s_, std::move(unit));
    }
    void LoadAppOpenAd(std::string unit, host::ads::ScreenOrientation, const AdRequest&,
                       host::ads::AppOpenLoadCallback onResult) override {
        auto s = s_.lock();
        if (!s) return;
        s->CountLoad(AdNetwork::First, AdFormat::AppOpen, unit);
        const bool fills = s->fill[Index(AdNetwork::First)][Index(AdFormat::AppOpen)];
        // Captures the weak pointer, not the locked s: a closure that owned Impl while queued in
        // Impl's own hand-off would keep it alive.
        s->Report([weak = s_, unit = std::move(unit), fills, cb = std::move(onResult)] {
            if (!cb) return;
            if (fills) {
                // The ad is made when the report runs, so none exists for a load that did not
                // fill.
                cb(std::make_shared<AppOpenImpl>(weak, unit), nullptr);
            } else {
                // A local: the pointer passed to the callback is valid only during the call, and a
                // receiver has to copy the error to keep it.
                const AdError e = NoFill();
                cb(nullptr, &e);
            }
        });
    }
    host::ads::Signal<host::ads::AppState>& AppStateChanged() override {
        auto s = s_.lock();
        // A reference has to be returned, so this cannot quietly do nothing as the other methods
        // do.
        if (!s) throw std::logic_error("the ad networks have stopped");
        return s->appState;
    }

  private:
    std::weak_ptr<AdsSandbox::Impl> s_;
};

// Ads are known here by unit name instead of by object: what is loaded is kept in
// Impl::secondLoaded, and results go to the listener given with each call.
class Second final : public host::ads::SecondNetwork {
  public:
    explicit Second(std::weak_ptr<AdsSandbox::Impl> s) : s_(std::move(s)) {}

    void Initialize(std::string gameId, bool testMode,
                    host::ads::InitializationListener* listener) override {
        auto s = s_.lock();
        if (!s) return;
        ++s->secondInitialize;
        s->gameId = gameId;
        s->testMode = testMode;
        // Judged afresh at each call, so a later Initialize with an identifier lifts an earlier
        // failure.
        s->secondFailed = gameId.empty();
        s->KeepListener(listener);
        // The outcome is copied into the closure; another Initialize before the report does not
        // change what this listener is told.
        s->Report([listener, failed = s->secondFailed] {
            if (!listener) return;
            if (failed)
                listener->OnInitializationFailed(host::ads::InitializationError::InvalidArgument,
                                                 "The game identifier is empty.");
            else
                listener->OnInitializationComplete();
        });
    }

    void Load(std::string unit, host::ads::LoadListener* listener) override {
        auto s = s_.lock();
        if (!s) return;
        const AdFormat f = s->SecondFormat(unit);
        s->CountLoad(AdNetwork::Second, f, unit);
        s->KeepListener(listener);
        // Initialize takes effect at its call, so a Load made right after it is ready even though
        // OnInitializationComplete has not been delivered yet.
        const bool ready = s->secondInitialize > 0 && !s->secondFailed;
        const bool fills = s->fill[Index(AdNetwork::Second)][Index(f)];
        s->Report([weak = s_, unit = std::move(unit), listener, ready, fills] {
            auto s2 = weak.lock();
            if (!s2) return;
            if (!ready) {
                if (listener)
                    listener->OnUnitFailedToLoad(unit, host::ads::LoadError::InitializeFailed,
                                                 "The network is not initialized.");
            } else if (fills) {
                // Marked before the listener hears of it, so that it may call Show from
                // OnUnitLoaded.
                s2->secondLoaded.insert(unit);
                if (listener) listener->OnUnitLoaded(unit);
            } else {
                if (listener)
                    listener->OnUnitFailedToLoad(unit, host::ads::LoadError::NoFill,
                                                 "No fill for ad unit " + unit + ".");
            }
        });
    }

    void Show(std::string unit, host::ads::ShowListener* listener) override {
        using host::ads::ShowCompletionState;
        using host::ads::ShowError;
        auto s = s_.lock();
        if (!s) return;
        s->KeepListener(listener);
        const AdFormat f = s->SecondFormat(unit);
        // The outer lambda may capture by reference since it runs only inside Show; the closure it
        // queues holds copies, as it runs after Show has returned.
        auto fail = [&](ShowError e, std::string message) {
            s->Report([listener, unit, e, message = std::move(message)] {
                if (listener) listener->OnShowFailure(unit, e, message);
            });
        };
        // Tested before the unit is looked up, so a refusal here leaves a loaded unit loaded.
        if (s->secondInitialize == 0 || s->secondFailed)
            return fail(ShowError::NotInitialized, "The network is not initialized.");
        auto loaded = s->secondLoaded.find(unit);
        if (loaded == s->secondLoaded.end())
            return fail(ShowError::NotReady, "Ad unit " + unit + " is not ready to be shown.");
        s->secondLoaded.erase(loaded);  // a loaded ad is shown once
        // Comes after the erase: a steered failure uses up the load, and the next Show reports
        // NotReady until the unit is loaded again.
        if (s->failShows[Index(AdNetwork::Second)][Index(f)])
            return fail(ShowError::VideoPlayerError, "The video could not be played.");
        ++s->shown[Index(AdNetwork::Second)][Index(f)];
        const std::optional<ShowCompletionState> forced = s->secondCompletion;
        s->Present(
            {AdNetwork::Second, f, unit},
            [listener, unit] {
                if (listener) listener->OnShowStart(unit);
            },
            [listener, unit, f, forced](bool earned) {
                // A forced state comes first; then a rewarded ad the viewer did not earn is
                // Skipped. An interstitial is Completed whichever way it was dismissed.
                ShowCompletionState state = ShowCompletionState::Completed;
                if (forced)
                    state = *forced;
                else if (f == AdFormat::Rewarded && !earned)
                    state = ShowCompletionState::Skipped;
                if (listener) listener->OnShowComplete(unit, state);
            });
    }

  private:
    std::weak_ptr<AdsSandbox::Impl> s_;
};

}  // namespace

// ---- the sandbox --------------------------------------------------------------------------

AdsSandbox::AdsSandbox() : impl_(std::make_shared<Impl>()) {
    // Made here and not in Impl's constructor, because a weak pointer to Impl can be had only once
    // a shared one owns it.
    impl_->first = std::make_unique<First>(impl_);
    impl_->second = std::make_unique<Second>(impl_);
}
AdsSandbox::~AdsSandbox() {
    // The body runs before impl_ is released, so weak pointers to Impl can still be locked during
    // the drain.
    impl_->handOff.Drain();
}

AdsSandbox& AdsSandbox::Current() {
    auto* s = World::Current().Get<AdsSandbox>();
    if (!s) throw std::logic_error("the ad networks are not running");
    return *s;
}

void AdsSandbox::SetFill(AdNetwork n, AdFormat f, bool fill) {
    impl_->fill[Index(n)][Index(f)] = fill;
}
void AdsSandbox::SetViewer(Viewer v) {
    impl_->viewer = v;
}
void AdsSandbox::SetShowFailure(AdNetwork n, AdFormat f, bool fail) {
    impl_->failShows[Index(n)][Index(f)] = fail;
}
void AdsSandbox::SetSecondCompletion(std::optional<host::ads::ShowCompletionState> state) {
    impl_->secondCompletion = state;
}
// Consulted at Load and again at Show: a change between the two counts the load under the old
// format and the show under the new one.
void AdsSandbox::SetSecondUnitFormat(std::string unit, AdFormat f) {
    impl_->secondFormats[std::move(unit)] = f;
}
void AdsSandbox::SetAppState(host::ads::AppState state) {
    impl_->Report([weak = std::weak_ptr<Impl>(impl_), state] {
        if (auto s = weak.lock()) s->appState.Raise(state);
    });
}
HandOff& AdsSandbox::handOff() {
    return impl_->handOff;
}

void AdsSandbox::SetInteractive(bool on) {
    impl_->interactive = on;
    if (on) return;
    // Leaving interactive mode ends the held ads in the order of their shows, as the viewer
    // setting says; otherwise they would wait on for a Dismiss.
    const bool earns = impl_->viewer == Viewer::Earn;
    while (!impl_->held.empty()) impl_->Dismiss(earns);
}
// Empty whenever interactive mode is off, since ads are held only in that mode.
std::optional<AdsSandbox::ShowingAd> AdsSandbox::Showing() const {
    if (impl_->held.empty()) return std::nullopt;
    return impl_->held.front().info;
}
void AdsSandbox::Dismiss(bool earned) {
    impl_->Dismiss(earned);
}
// In the order the views were created; a view that is loaded but hidden is left out.
std::vector<AdsSandbox::BannerOnScreen> AdsSandbox::Banners() const {
    std::vector<BannerOnScreen> out;
    for (const auto& w : impl_->banners)
        if (auto b = w.lock(); b && b->onScreen)
            out.push_back({b->format(), b->size(), b->position()});
    return out;
}

int AdsSandbox::Shown(AdNetwork n, AdFormat f) const {
    return impl_->shown[Index(n)][Index(f)];
}
int AdsSandbox::Loads(AdNetwork n, AdFormat f) const {
    return impl_->loads[Index(n)][Index(f)];
}
std::vector<std::string> AdsSandbox::RequestedUnits(AdNetwork n, AdFormat f) const {
    return impl_->units[Index(n)][Index(f)];
}
int AdsSandbox::OnScreen(AdFormat f) const {
    int n = 0;
    for (const auto& w : impl_->banners)
        if (auto b = w.lock(); b && b->onScreen && b->format() == f) ++n;
    return n;
}
int AdsSandbox::BannerViewsCreated(AdFormat f) const {
    return impl_->bannersCreated[Index(f)];
}
int AdsSandbox::FirstInitializeCalls() const {
    return impl_->firstInitialize;
}
host::ads::ContentRating AdsSandbox::MaxContentRating() const {
    return impl_->rating;
}
int AdsSandbox::SecondInitializeCalls() const {
    return impl_->secondInitialize;
}
const std::string& AdsSandbox::SecondGameId() const {
    return impl_->gameId;
}
bool AdsSandbox::SecondTestMode() const {
    return impl_->testMode;
}
size_t AdsSandbox::AppStateListeners() const {
    return impl_->appState.count();
}

host::ads::FirstNetwork& AdsSandbox::first() {
    return *impl_->first;
}
host::ads::SecondNetwork& AdsSandbox::second() {
    return *impl_->second;
}

void AdsSandbox::EndOfFrame(World&) {
    impl_->handOff.Drain();
}

// Its constructor runs during static initialization, so the sandbox is registered without any call
// to this code.
static SubsystemRegistration g_adsSandbox([]() -> std::unique_ptr<Subsystem> {
    return std::make_unique<AdsSandbox>();
});

}  // namespace runtime

namespace host::ads {
// Looks the sandbox up at each call and throws when none is running; the reference must not be
// kept beyond that sandbox's life.
FirstNetwork& First() {
    return runtime::AdsSandbox::Current().first();
}
SecondNetwork& Second() {
    return runtime::AdsSandbox::Current().second();
}
}  // namespace host::ads
