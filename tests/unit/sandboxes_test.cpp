// The service sandboxes on their own: timing, steering, counts, the hand-off to the main thread,
// the analytics file and the store's transactions.
#include "runtime/services/sandboxes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "host/ads.h"
#include "host/analytics.h"
#include "host/purchases.h"
#include "world_fixture.h"

using host::ads::AdFormat;
using runtime::AdNetwork;
using runtime::AdsSandbox;
using runtime::AnalyticsSandbox;
using runtime::PurchasesSandbox;

namespace {

// Boots a World for each test and reaches the sandboxes through Current(), which gives those of
// the running World. Steering and counts are read from the sandboxes, while the ads, analytics and
// purchases themselves go through the host interfaces that game code uses.
class Sandboxes : public vyktest::WorldTest {
  protected:
    void SetUp() override { world().Boot(); }
    AdsSandbox& ads() { return AdsSandbox::Current(); }
    AnalyticsSandbox& analytics() { return AnalyticsSandbox::Current(); }
    PurchasesSandbox& store() { return PurchasesSandbox::Current(); }
};

// ---- first network --------------------------------------------------------------------------

TEST_F(Sandboxes, LoadsFillAtTheNextFrameOrReportNoFill) {
    auto inter = host::ads::First().CreateInterstitial("inter");
    std::vector<std::string> seen;
    // The frame number goes into the text, so the comparison below checks when the report came as
    // well as that it came. Boot leaves the count at 0, which makes the first Frame number 1.
    inter->OnAdLoaded += [&] { seen.push_back("loaded@" + std::to_string(world().frameCount())); };
    inter->OnAdFailedToLoad += [&](const host::ads::AdError& e) { seen.push_back(e.message); };
    inter->LoadAd({});
    EXPECT_FALSE(inter->IsLoaded());
    EXPECT_TRUE(seen.empty()) << "never from inside the request";
    world().Frame();
    EXPECT_EQ(seen, std::vector<std::string>{"loaded@1"});
    EXPECT_TRUE(inter->IsLoaded());

    // Fill is steered per network and format. The ad loaded above is not touched by it; the
    // request made after this line is the one that fails.
    ads().SetFill(AdNetwork::First, AdFormat::Interstitial, false);
    auto second = host::ads::First().CreateInterstitial("inter");
    second->OnAdFailedToLoad += [&](const host::ads::AdError& e) { seen.push_back(e.message); };
    second->LoadAd({});
    world().Frame();
    EXPECT_EQ(seen.back(), "No fill.");
    EXPECT_FALSE(second->IsLoaded());
    // Loads counts requests, not fills, so the one that ended in "No fill." is included: 1 + 1 =
    // 2. The unit list keeps repeated ids in the order they were requested.
    EXPECT_EQ(ads().Loads(AdNetwork::First, AdFormat::Interstitial), 2);
    EXPECT_EQ(ads().RequestedUnits(AdNetwork::First, AdFormat::Interstitial),
              (std::vector<std::string>{"inter", "inter"}));
}

TEST_F(Sandboxes, AShownAdOpensAndClosesAtTheNextFrame) {
    auto inter = host::ads::First().CreateInterstitial("inter");
    std::vector<std::string> seen;
    // Builds a handler that notes its name and the frame. The name is captured by value because
    // the parameter is gone once at() returns, long before the handler runs; the list outlives the
    // handlers' use and is captured by reference.
    auto at = [&](const char* what) {
        return [&, what] {
            seen.push_back(std::string(what) + "@" + std::to_string(world().frameCount()));
        };
    };
    inter->OnAdOpening += at("open");
    inter->OnAdClosed += at("close");
    inter->OnPaidEvent += [&](const host::ads::AdValue& v) {
        seen.push_back("paid " + v.currencyCode + " " + std::to_string(v.value));
    };
    inter->LoadAd({});
    world().Frame();
    // Show has two effects at different times. The count rises and the ad stops being loaded
    // within the call, while the open, paid and close reports wait for the next frame and then
    // arrive together, in that order, in frame 2.
    inter->Show();
    EXPECT_EQ(ads().Shown(AdNetwork::First, AdFormat::Interstitial), 1);
    EXPECT_FALSE(inter->IsLoaded()) << "an ad is shown once";
    EXPECT_TRUE(seen.empty()) << "never from inside the request";
    world().Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"open@2", "paid USD 15000", "close@2"}));

    // Shown again without a new load: it fails, nothing is counted.
    std::string failure;
    inter->OnAdFailedToShow += [&](const host::ads::AdError& e) { failure = e.message; };
    inter->Show();
    world().Frame();
    EXPECT_EQ(failure, "The ad is not ready to be shown.");
    EXPECT_EQ(ads().Shown(AdNetwork::First, AdFormat::Interstitial), 1);
}

TEST_F(Sandboxes, RewardedVideosEarnThenCloseOrCloseWithoutReward) {
    // One row per viewer behaviour with the exact reports it must give. The reward sits between
    // open and close, so a handler for the close can already know whether the reward was earned.
    struct Case {
        runtime::Viewer viewer;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {runtime::Viewer::Earn, {"open", "reward", "close"}},
        {runtime::Viewer::Close, {"open", "close"}},
    };
    for (const auto& c : cases) {
        ads().SetViewer(c.viewer);
        // A new ad and a new list for each row, since an ad can be shown once and the reports of
        // one row must not mix with those of the next.
        auto video = host::ads::First().CreateRewardedAd("rewarded");
        std::vector<std::string> seen;
        video->OnAdOpening += [&] { seen.push_back("open"); };
        video->OnUserEarnedReward += [&](const host::ads::Reward&) { seen.push_back("reward"); };
        video->OnAdClosed += [&] { seen.push_back("close"); };
        video->LoadAd({});
        world().Frame();
        video->Show();
        world().Frame();
        EXPECT_EQ(seen, c.expected) << "all at the next frame, in that order";
    }
}

TEST_F(Sandboxes, BannersCountEachTimeTheyComeOnScreen) {
    auto banner = host::ads::First().CreateBannerView("b", host::ads::AdSize::Banner(),
                                                      host::ads::AdPosition::Bottom);
    auto large = host::ads::First().CreateBannerView("l", host::ads::AdSize::MediumRectangle(),
                                                     host::ads::AdPosition::Center);
    banner->LoadAd({});
    large->LoadAd({});
    // Hidden before the frame that delivers the load, so the load completes without the banner
    // coming on screen, and its count stays 0. The other banner was not hidden and counts as shown
    // by loading alone.
    large->Hide();  // loads hidden
    world().Frame();
    EXPECT_EQ(ads().Shown(AdNetwork::First, AdFormat::Banner), 1) << "a loaded banner shows";
    EXPECT_EQ(ads().Shown(AdNetwork::First, AdFormat::LargeBanner), 0);
    banner->Show();  // already on screen
    EXPECT_EQ(ads().Shown(AdNetwork::First, AdFormat::Banner), 1);
    // The count follows the change from hidden to visible: Show gives 1, Hide leaves it, Show
    // gives 2. No frame is needed between the calls, unlike the reports of full-screen ads.
    large->Show();
    large->Hide();
    large->Show();
    EXPECT_EQ(ads().Shown(AdNetwork::First, AdFormat::LargeBanner), 2);
    EXPECT_EQ(ads().OnScreen(AdFormat::LargeBanner), 1);
    large->Destroy();
    // A destroyed view does not come back on screen when shown. It still counts among the views
    // created, because that number is a total and not the views that exist now.
    large->Show();
    EXPECT_EQ(ads().OnScreen(AdFormat::LargeBanner), 0);
    EXPECT_EQ(ads().BannerViewsCreated(AdFormat::LargeBanner), 1);
}

TEST_F(Sandboxes, AppOpenAdsLoadPresentAndDismissOrFailASecondShow) {
    // Filled in by the load callback, so it stays null until the next frame has delivered the
    // result.
    std::shared_ptr<host::ads::AppOpenAd> ad;
    host::ads::First().LoadAppOpenAd(
        "open", host::ads::ScreenOrientation::LandscapeLeft, {},
        [&](std::shared_ptr<host::ads::AppOpenAd> a, const host::ads::AdError* e) {
            // The callback gets either an ad and a null error, or a null ad and an error. The
            // second load below checks the other half of this rule.
            EXPECT_EQ(e, nullptr);
            ad = a;
        });
    EXPECT_EQ(ad, nullptr);
    world().Frame();
    ASSERT_NE(ad, nullptr);
    std::vector<std::string> seen;
    ad->OnAdPresented += [&] { seen.push_back("presented"); };
    ad->OnAdImpressionRecorded += [&] { seen.push_back("impression"); };
    ad->OnAdPaid += [&](const host::ads::AdValue&) { seen.push_back("paid"); };
    ad->OnAdDismissed += [&] { seen.push_back("dismissed"); };
    ad->OnAdFailedToPresent += [&](const host::ads::AdError& e) { seen.push_back(e.message); };
    ad->Show();
    // Asked before the first show has reported anything, yet it fails: the ad is used up by the
    // call itself. Reports keep the order of the calls, so the failure follows the four reports of
    // the first show, and the count stays 1.
    ad->Show();
    world().Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"presented", "impression", "paid", "dismissed",
                                              "The ad has already been shown."}));
    EXPECT_EQ(ads().Shown(AdNetwork::First, AdFormat::AppOpen), 1);

    ads().SetFill(AdNetwork::First, AdFormat::AppOpen, false);
    std::string error;
    host::ads::First().LoadAppOpenAd(
        "open", host::ads::ScreenOrientation::LandscapeLeft, {},
        [&](std::shared_ptr<host::ads::AppOpenAd> a, const host::ads::AdError* e) {
            EXPECT_EQ(a, nullptr);
            // The error is null on success, hence the check before its message is read. An empty
            // text would then fail the comparison with "No fill." below.
            error = e ? e->message : "";
        });
    world().Frame();
    EXPECT_EQ(error, "No fill.");
}

TEST_F(Sandboxes, AppStateNoticesReachTheListenersAtTheNextFrame) {
    std::vector<host::ads::AppState> seen;
    host::ads::First().AppStateChanged() += [&](host::ads::AppState s) { seen.push_back(s); };
    ads().SetAppState(host::ads::AppState::Background);
    // Two changes within one frame are both reported, in order. They are not merged into the last
    // state, so a listener sees the move to the background even though the app is back already.
    ads().SetAppState(host::ads::AppState::Foreground);
    EXPECT_TRUE(seen.empty());
    world().Frame();
    EXPECT_EQ(seen, (std::vector<host::ads::AppState>{host::ads::AppState::Background,
                                                      host::ads::AppState::Foreground}));
}

TEST_F(Sandboxes, RequestConfigurationIsKept) {
    EXPECT_EQ(ads().MaxContentRating(), host::ads::ContentRating::Unspecified);
    // Takes effect within the call, with no frame in between.
    host::ads::First().SetRequestConfiguration({host::ads::ContentRating::G});
    EXPECT_EQ(ads().MaxContentRating(), host::ads::ContentRating::G);
}

TEST_F(Sandboxes, InteractiveAdsStayOpenUntilTheViewerClosesThem) {
    // With this on, a shown ad opens and then waits for Dismiss. Without it the close would come
    // in the same frame as the open.
    ads().SetInteractive(true);
    auto video = host::ads::First().CreateRewardedAd("video");
    std::vector<std::string> seen;
    video->OnAdOpening += [&] { seen.push_back("open"); };
    video->OnUserEarnedReward += [&](const host::ads::Reward&) { seen.push_back("reward"); };
    video->OnAdClosed += [&] { seen.push_back("close"); };
    video->LoadAd({});
    world().Frame();
    EXPECT_FALSE(ads().Showing());
    video->Show();
    // Ten frames pass and the open report remains the sole one, so the passing of frames does not
    // close the ad.
    world().RunFrames(10);
    EXPECT_EQ(seen, std::vector<std::string>{"open"});
    auto showing = ads().Showing();
    ASSERT_TRUE(showing);
    EXPECT_EQ(showing->network, AdNetwork::First);
    EXPECT_EQ(showing->format, AdFormat::Rewarded);
    EXPECT_EQ(showing->unitId, "video");
    // The argument says whether the video counts as watched to its end. The ad leaves the screen
    // within the call, but its close report comes with the next frame, here without a reward.
    ads().Dismiss(false);
    EXPECT_FALSE(ads().Showing());
    world().Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"open", "close"})) << "closed early: no reward";

    // The second network's video, watched to the end; then the window goes away.
    struct : host::ads::InitializationListener, host::ads::LoadListener, host::ads::ShowListener {
        // Keeps the completion states alone, because the steps checked below concern how the two
        // ads end. The other reports are dropped.
        std::vector<std::string> states;
        void OnInitializationComplete() override {}
        void OnInitializationFailed(host::ads::InitializationError, const std::string&) override {}
        void OnUnitLoaded(const std::string&) override {}
        void OnUnitFailedToLoad(const std::string&, host::ads::LoadError,
                                const std::string&) override {}
        void OnShowFailure(const std::string&, host::ads::ShowError, const std::string&) override {}
        void OnShowStart(const std::string&) override {}
        void OnShowClick(const std::string&) override {}
        void OnShowComplete(const std::string&, host::ads::ShowCompletionState s) override {
            states.emplace_back(host::ads::NameOf(s));
        }
    } r;
    host::ads::Second().Initialize("1", false, &r);
    host::ads::Second().Load("Rewarded_Android", &r);
    host::ads::Second().Load("Interstitial_Android", &r);
    world().Frame();
    host::ads::Second().Show("Rewarded_Android", &r);
    // Asked while the rewarded video is still open. The video asked first stays the one that
    // Showing names, and the interstitial is left for later.
    host::ads::Second().Show("Interstitial_Android", &r);
    world().RunFrames(3);
    EXPECT_TRUE(r.states.empty());
    EXPECT_EQ(ads().Showing()->unitId, "Rewarded_Android");
    // Ends the rewarded video as watched, which gives the first COMPLETED.
    ads().Dismiss(true);
    // This setting applies to the interstitial that is left. For a rewarded video it would mean
    // SKIPPED, but an interstitial has no reward to miss and ends as COMPLETED, the second entry
    // in the list.
    ads().SetViewer(runtime::Viewer::Close);
    ads().SetInteractive(false);  // closes the rest as the viewer setting says
    world().Frame();
    EXPECT_EQ(r.states, (std::vector<std::string>{"COMPLETED", "COMPLETED"}));
    EXPECT_FALSE(ads().Showing());
}

TEST_F(Sandboxes, BannersOnScreenAreListedWithSizeAndPlace) {
    auto a = host::ads::First().CreateBannerView("a", host::ads::AdSize::Banner(),
                                                 host::ads::AdPosition::Bottom);
    auto b = host::ads::First().CreateBannerView("b", host::ads::AdSize::MediumRectangle(),
                                                 host::ads::AdPosition::TopLeft);
    a->LoadAd({});
    b->LoadAd({});
    world().Frame();
    // Both banners are loaded and would be on screen; hiding one leaves a single entry. The size
    // is asserted before on[0] is read, since indexing an empty vector is undefined.
    b->Hide();
    auto on = ads().Banners();
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0].format, AdFormat::Banner);
    EXPECT_EQ(on[0].size, host::ads::AdSize::Banner());
    EXPECT_EQ(on[0].position, host::ads::AdPosition::Bottom);
}

// ---- second network -------------------------------------------------------------------------

struct Recorder : host::ads::InitializationListener,
                  host::ads::LoadListener,
                  host::ads::ShowListener {
    // Each report becomes one text made of its kind, the unit and the name of the state or error.
    // One list for the three listener roles lets a test compare the order of initialisation, load
    // and show reports with one another. The free-form messages are left out.
    std::vector<std::string> seen;
    void OnInitializationComplete() override { seen.push_back("init"); }
    void OnInitializationFailed(host::ads::InitializationError e, const std::string&) override {
        seen.push_back("init failed " + std::string(host::ads::NameOf(e)));
    }
    void OnUnitLoaded(const std::string& u) override { seen.push_back("loaded " + u); }
    void OnUnitFailedToLoad(const std::string& u, host::ads::LoadError e,
                            const std::string&) override {
        seen.push_back("load failed " + u + " " + std::string(host::ads::NameOf(e)));
    }
    void OnShowFailure(const std::string& u, host::ads::ShowError e, const std::string&) override {
        seen.push_back("show failed " + u + " " + std::string(host::ads::NameOf(e)));
    }
    void OnShowStart(const std::string& u) override { seen.push_back("start " + u); }
    void OnShowClick(const std::string& u) override { seen.push_back("click " + u); }
    void OnShowComplete(const std::string& u, host::ads::ShowCompletionState s) override {
        seen.push_back("complete " + u + " " + std::string(host::ads::NameOf(s)));
    }
};

TEST_F(Sandboxes, SecondNetworkNeedsInitialisationThenLoadsAndShowsUnits) {
    Recorder r;
    auto& net = host::ads::Second();
    // Before Initialize both requests are accepted but fail, each with its own error: the load
    // with INITIALIZE_FAILED, the show with NOT_INITIALIZED. These failures also wait for the
    // frame.
    net.Load("Interstitial_Android", &r);
    net.Show("Interstitial_Android", &r);
    world().Frame();
    EXPECT_EQ(r.seen,
              (std::vector<std::string>{"load failed Interstitial_Android INITIALIZE_FAILED",
                                        "show failed Interstitial_Android NOT_INITIALIZED"}));
    r.seen.clear();

    net.Initialize("1234", true, &r);
    // The show is judged by what is loaded when it is asked for. The load requested on the next
    // line does not help it, although both are reported in the same frame.
    net.Show("Interstitial_Android", &r);  // not loaded yet
    net.Load("Interstitial_Android", &r);
    world().Frame();
    net.Show("Interstitial_Android", &r);
    net.Load("Interstitial_Android", &r);  // asked after the show: reported after its end
    world().Frame();
    EXPECT_EQ(r.seen,
              (std::vector<std::string>{"init", "show failed Interstitial_Android NOT_READY",
                                        "loaded Interstitial_Android", "start Interstitial_Android",
                                        "complete Interstitial_Android COMPLETED",
                                        "loaded Interstitial_Android"}));
    EXPECT_EQ(ads().SecondGameId(), "1234");
    EXPECT_TRUE(ads().SecondTestMode());
    EXPECT_EQ(ads().Shown(AdNetwork::Second, AdFormat::Interstitial), 1);
    // Three requests: the one before initialisation, the one that filled the unit, and the one
    // after the show. Failed loads count here, while the two failed shows do not count as shown,
    // which leaves 1 there.
    EXPECT_EQ(ads().Loads(AdNetwork::Second, AdFormat::Interstitial), 3);
}

TEST_F(Sandboxes, SecondNetworkCompletionFollowsTheViewerUnlessOverridden) {
    using State = host::ads::ShowCompletionState;
    struct Case {
        runtime::Viewer viewer;
        // Empty lets the viewer setting and the unit's format decide; a value replaces that result
        // whatever the viewer does.
        std::optional<State> forced;
        std::string unit;
        std::string expected;
    };
    const Case cases[] = {
        {runtime::Viewer::Earn, {}, "Rewarded_Android", "COMPLETED"},
        {runtime::Viewer::Close, {}, "Rewarded_Android", "SKIPPED"},
        {runtime::Viewer::Close, {}, "Interstitial_Android", "COMPLETED"},
        {runtime::Viewer::Earn, State::Unknown, "Rewarded_Android", "UNKNOWN"},
    };
    Recorder r;
    host::ads::Second().Initialize("1234", false, &r);
    for (const auto& c : cases) {
        ads().SetViewer(c.viewer);
        // Set for each row, with empty clearing a state forced earlier, so the result does not
        // depend on the order of the rows.
        ads().SetSecondCompletion(c.forced);
        // A show uses up the loaded unit, so each row loads again, even where the unit is the same
        // as before.
        host::ads::Second().Load(c.unit, &r);
        world().Frame();
        host::ads::Second().Show(c.unit, &r);
        world().Frame();
        EXPECT_EQ(r.seen.back(), "complete " + c.unit + " " + c.expected);
    }
    // Three of the four rows use the rewarded unit. Skipped and unknown endings count as shown
    // too, because the count belongs to the show and not to its outcome.
    EXPECT_EQ(ads().Shown(AdNetwork::Second, AdFormat::Rewarded), 3);
}

TEST_F(Sandboxes, SecondNetworkNoFillAndShowFailures) {
    Recorder r;
    host::ads::Second().Initialize("1234", false, &r);
    ads().SetFill(AdNetwork::Second, AdFormat::Rewarded, false);
    // Ties a unit id to a format, so the missing fill for rewarded ads reaches "video". The id
    // "inter" needs no such call here: it is treated as an interstitial, as the show failure
    // steered below proves.
    ads().SetSecondUnitFormat("video", AdFormat::Rewarded);
    host::ads::Second().Load("video", &r);
    host::ads::Second().Load("inter", &r);
    world().Frame();
    // Steered after the load, so the unit is filled and the failure arises at the show. A show
    // that fails this way is not counted.
    ads().SetShowFailure(AdNetwork::Second, AdFormat::Interstitial, true);
    host::ads::Second().Show("inter", &r);
    world().Frame();
    EXPECT_EQ(r.seen, (std::vector<std::string>{"init", "load failed video NO_FILL", "loaded inter",
                                                "show failed inter VIDEO_PLAYER_ERROR"}));
    EXPECT_EQ(ads().Shown(AdNetwork::Second, AdFormat::Interstitial), 0);
}

TEST_F(Sandboxes, AnEmptyGameIdFailsTheSecondNetwork) {
    Recorder r;
    // An empty id makes the initialisation itself fail. The load requested right after it fails as
    // well, and its report follows that of the initialisation.
    host::ads::Second().Initialize("", false, &r);
    host::ads::Second().Load("inter", &r);
    world().Frame();
    EXPECT_EQ(r.seen, (std::vector<std::string>{"init failed INVALID_ARGUMENT",
                                                "load failed inter INITIALIZE_FAILED"}));
}

// ---- the hand-off ---------------------------------------------------------------------------

TEST_F(Sandboxes, ReportsMadeOnAWorkerThreadRunOnTheMainThreadAtTheNextFrame) {
    const auto mainThread = std::this_thread::get_id();
    // The ads and the store each have their own hand-off and are switched separately. With a
    // worker, reports are posted from another thread, and the World's next frame runs them on the
    // main thread.
    ads().handOff().SetWorker(true);
    store().handOff().SetWorker(true);

    std::vector<std::pair<std::string, int>> seen;
    std::vector<bool> onMain;
    // Runs inside the handlers and records the thread and the frame. The lists have no lock, which
    // holds as long as the handlers run on the main thread; the thread check below tests that very
    // rule.
    auto note = [&](std::string what) {
        onMain.push_back(std::this_thread::get_id() == mainThread);
        seen.emplace_back(std::move(what), world().frameCount());
    };
    auto inter = host::ads::First().CreateInterstitial("inter");
    inter->OnAdLoaded += [&] { note("loaded"); };
    inter->OnAdOpening += [&] { note("open"); };
    inter->OnAdClosed += [&] { note("close"); };
    inter->LoadAd({});
    Recorder r;
    host::ads::Second().Initialize("1234", false, &r);
    host::ads::Second().Load("inter", &r);

    struct Listener : host::purchases::StoreListener {
        // Set from the lambda above after the object is built, so the store's report lands in the
        // same list as the ad's and their order can be compared.
        std::function<void(std::string)> note;
        void OnInitialized(std::shared_ptr<host::purchases::StoreController>,
                           std::shared_ptr<host::purchases::ExtensionProvider>) override {
            note("store");
        }
        void OnInitializeFailed(host::purchases::InitializationFailureReason) override {}
        void OnInitializeFailed(host::purchases::InitializationFailureReason,
                                const std::string&) override {}
        host::purchases::ProcessingResult ProcessPurchase(
            const host::purchases::PurchaseEvent&) override {
            return host::purchases::ProcessingResult::Complete;
        }
        void OnPurchaseFailed(const host::purchases::Product&,
                              host::purchases::PurchaseFailureReason) override {}
    } listener;
    listener.note = note;
    auto& svc = host::purchases::Get();
    svc.Initialize(&listener, host::purchases::ConfigurationBuilder::Instance(svc.StandardModule())
                                  .AddProduct("cp_1", host::purchases::ProductType::Consumable));

    // The worker may have posted its reports by now, but no handler runs until a frame does.
    EXPECT_TRUE(seen.empty());
    world().Frame();
    inter->Show();
    world().Frame();

    // The store's report shares frame 1 with the ad's load, and the show made after that frame
    // reports in frame 2. The second network writes to its own recorder, so its order relative to
    // these entries is not checked.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{
                        {"loaded", 1}, {"store", 1}, {"open", 2}, {"close", 2}}));
    EXPECT_EQ(r.seen, (std::vector<std::string>{"init", "loaded inter"}));
    for (bool b : onMain) EXPECT_TRUE(b);
    // A lower bound for the ads: two loads, one initialisation and the reports of the shown ad.
    // The store has a single thing to report, its initialisation, so its number is exact.
    EXPECT_GE(ads().handOff().offThreadPosts(), 4) << "posted by the worker, not the caller";
    EXPECT_EQ(store().handOff().offThreadPosts(), 1);
}

// ---- analytics ------------------------------------------------------------------------------

TEST_F(Sandboxes, AnalyticsKeepsAdEventsAndTheRevenueOfSubscribedAds) {
    auto& a = host::analytics::Get();
    a.Start();
    a.AdEvent(host::analytics::AdAction::Show, host::analytics::AdType::Banner, "admob", "b1");
    a.AdEvent(host::analytics::AdAction::FailedShow, host::analytics::AdType::RewardedVideo, "tarn",
              "r1");
    auto inter = host::ads::First().CreateInterstitial("i1");
    // Subscribed before the show, so that the paid report is there to be caught. The unit name
    // given here becomes the placement of the revenue record.
    a.SubscribeImpressionRevenue(*inter, "i1");
    inter->LoadAd({});
    world().Frame();
    inter->Show();
    world().Frame();

    EXPECT_EQ(analytics().StartCalls(), 1);
    EXPECT_EQ(analytics().CountAdEvents("show", "banner", "admob", "b1"), 1);
    // A star matches any value in its place. The result is 2 although an ad was also shown:
    // neither the start, the show in the sandbox nor its revenue record counts as an ad event,
    // because those come from AdEvent calls.
    EXPECT_EQ(analytics().CountAdEvents("*", "*", "*", "*"), 2);
    EXPECT_EQ(analytics().CountAdEvents("failed_show", "*", "tarn", "*"), 1);
    EXPECT_EQ(analytics().CountAdEvents("show", "offerwall", "*", "*"), 0);
    ASSERT_EQ(analytics().Count("impression"), 1);
    // The revenue record is the last one written, as it arrives with the frame after the show.
    const auto& last = analytics().records().back();
    EXPECT_EQ(last.placement, "i1");
    EXPECT_EQ(last.currency, "USD");
    EXPECT_EQ(last.value, 15000);
    EXPECT_TRUE(analytics().FilePath().empty()) << "a store in memory has no file";
}

TEST(AnalyticsFile, RecordsAreAppendedAsJsonLinesNextToTheStore) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("vyk-analytics-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string store = (dir / "prefs.db").string();
    // The analytics file takes the store's folder and base name: prefs.db gives
    // prefs.analytics.jsonl.
    const std::string expected = (dir / "prefs.analytics.jsonl").string();
    // A file left by an earlier run would be appended to and would raise the number of lines
    // checked below.
    std::filesystem::remove(expected);
    for (int run = 0; run < 2; ++run) {
        // Lives for one turn of the loop, so the second turn opens the same store with a new World
        // and must add to the file instead of replacing it.
        runtime::World w;
        w.SetStore(runtime::PrefStore::Open(store));
        w.SetSceneSource([](int, const std::string&) { return true; });
        w.Boot();
        EXPECT_EQ(AnalyticsSandbox::Current().FilePath(), expected);
        host::analytics::Get().Start();
        host::analytics::Get().AdEvent(host::analytics::AdAction::Show,
                                       host::analytics::AdType::Offerwall, "admob", "large");
    }
    std::ifstream in(expected);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    // Two runs with a start and an ad event each give 2 x 2 = 4 lines, so index 0 is the first
    // run's start and index 3 the second run's ad. The assertion stops the test before an index
    // beyond the end is read.
    ASSERT_EQ(lines.size(), 4u) << "appended, run after run";
    EXPECT_EQ(lines[0]["kind"], "start");
    EXPECT_EQ(lines[3]["kind"], "ad");
    EXPECT_EQ(lines[3]["adType"], "offerwall");
    EXPECT_EQ(lines[3]["placement"], "large");
    std::filesystem::remove_all(dir);
}

// A link where the analytics file goes is not followed: what it points to keeps what it holds.
TEST(AnalyticsFile, ALinkInItsPlaceIsNotFollowed) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vyk-analytics-link-" + std::to_string(::getpid()));
    // Creating the link throws if something already has its name, so leftovers go first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto victim = dir / "precious";
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the World starts.
    std::ofstream(victim) << "keep";
    std::filesystem::create_symlink(victim, dir / "prefs.analytics.jsonl");
    {
        // The inner scope ends the World before the target is read back, so nothing it might still
        // write can come after the check.
        runtime::World w;
        w.SetStore(runtime::PrefStore::Open((dir / "prefs.db").string()));
        w.SetSceneSource([](int, const std::string&) { return true; });
        w.Boot();
        host::analytics::Get().Start();
        // The refusal shows up as a line in the World's log. Start returns normally, so a game
        // goes on without its analytics file.
        bool logged = false;
        for (const auto& l : w.LogLines())
            logged |= l.find("analytics: cannot write") != std::string::npos;
        EXPECT_TRUE(logged);
    }
    std::ifstream in(victim);
    // The empty braces make the end-of-stream iterator, so the whole file is read and text added
    // to it would be noticed too.
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "keep");
    std::filesystem::remove_all(dir);
}

// ---- purchases ------------------------------------------------------------------------------

struct StoreRecorder : host::purchases::StoreListener {
    // Null until an initialisation succeeds; a later success replaces it. Tests that buy or
    // restore go through this pointer, so they must initialise first.
    std::shared_ptr<host::purchases::StoreController> controller;
    std::shared_ptr<host::purchases::ExtensionProvider> extensions;
    std::vector<std::string> seen;
    // What ProcessPurchase returns. Complete finishes the transaction; Pending leaves it paid but
    // open, to be reported again later. Tests change it between purchases.
    host::purchases::ProcessingResult answer = host::purchases::ProcessingResult::Complete;
    void OnInitialized(std::shared_ptr<host::purchases::StoreController> c,
                       std::shared_ptr<host::purchases::ExtensionProvider> e) override {
        controller = c;
        extensions = e;
        seen.push_back("initialised");
    }
    void OnInitializeFailed(host::purchases::InitializationFailureReason r) override {
        seen.push_back("failed " + std::string(host::purchases::NameOf(r)));
    }
    // The message is added after a colon, so the recorded text tells which of the two overloads
    // was called.
    void OnInitializeFailed(host::purchases::InitializationFailureReason r,
                            const std::string& m) override {
        seen.push_back("failed " + std::string(host::purchases::NameOf(r)) + ": " + m);
    }
    host::purchases::ProcessingResult ProcessPurchase(
        const host::purchases::PurchaseEvent& e) override {
        seen.push_back("purchase " + e.purchasedProduct.definition.id);
        return answer;
    }
    void OnPurchaseFailed(const host::purchases::Product& p,
                          host::purchases::PurchaseFailureReason r) override {
        seen.push_back("failed " + p.definition.id + " " + std::string(host::purchases::NameOf(r)));
    }
};

class Store : public Sandboxes {
  protected:
    // Registers the products and runs the frame that delivers the result. Prices, availability and
    // failures are set before the call in the tests that need them. It can be called again in one
    // test, for a second start of the store with the same recorder.
    void Init(std::vector<std::string> ids = {"remove_ads", "cp_1", "cp_2"}) {
        auto& svc = host::purchases::Get();
        auto b = host::purchases::ConfigurationBuilder::Instance(svc.StandardModule());
        for (auto& id : ids) b.AddProduct(id, host::purchases::ProductType::Consumable);
        svc.Initialize(&rec, b);
        world().Frame();
    }
    // Needs a successful Init and an id from its list, because WithID gives null for an unknown
    // one and the result is dereferenced. It runs no frame, so a caller can start several
    // purchases before the first is reported.
    void Buy(const std::string& id) {
        rec.controller->InitiatePurchase(*rec.controller->WithID(id));
    }
    StoreRecorder rec;
};

TEST_F(Store, InitialisationHandsOverTheCatalogueWithPrices) {
    store().SetPrice("cp_1", "1,99 €");
    // An empty price is handed over as it is and not replaced by the default, which remove_ads
    // shows as $0.99 because no price was set for it.
    store().SetPrice("cp_2", "");
    store().SetAvailable("remove_ads", false);
    Init();
    ASSERT_EQ(rec.seen, std::vector<std::string>{"initialised"});
    // An unavailable product stays in the catalogue and is marked as such. An id that was not
    // registered has no entry at all.
    EXPECT_EQ(rec.controller->all().size(), 3u);
    EXPECT_EQ(rec.controller->WithID("cp_1")->metadata.localizedPriceString, "1,99 €");
    EXPECT_EQ(rec.controller->WithID("cp_2")->metadata.localizedPriceString, "");
    EXPECT_EQ(rec.controller->WithID("remove_ads")->metadata.localizedPriceString, "$0.99");
    EXPECT_FALSE(rec.controller->WithID("remove_ads")->availableToPurchase);
    EXPECT_EQ(rec.controller->WithID("cp_5"), nullptr);
    EXPECT_TRUE(store().initialized());
}

TEST_F(Store, InitialisationFailuresUseTheOverloadAsked) {
    store().SetInitializationFailure(host::purchases::InitializationFailureReason::AppNotKnown);
    Init();
    // Setting a message selects the overload that carries it; the failure set above without one
    // uses the plain overload.
    store().SetInitializationFailure(
        host::purchases::InitializationFailureReason::NoProductsAvailable, "no products");
    Init();
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"failed AppNotKnown",
                                                  "failed NoProductsAvailable: no products"}));
    EXPECT_FALSE(store().initialized());
}

TEST_F(Store, PurchasesSucceedFailOrAreCancelledAsSteered) {
    struct Case {
        runtime::StoreOutcome outcome;
        std::string seen;
        // Running totals, because the rows share one store. The success brings completed and paid
        // to 1, where they stay, and the two rows that follow raise failed to 1 and then 2: a
        // cancelled purchase counts as failed and costs nothing.
        int completed, paid, failed;
    };
    const Case cases[] = {
        {runtime::StoreOutcome::Succeed, "purchase cp_1", 1, 1, 0},
        {runtime::StoreOutcome::Fail, "failed cp_1 PaymentDeclined", 1, 1, 1},
        {runtime::StoreOutcome::Cancel, "failed cp_1 UserCancelled", 1, 1, 2},
    };
    Init();
    for (const auto& c : cases) {
        store().SetOutcome(c.outcome);
        Buy("cp_1");
        world().Frame();
        EXPECT_EQ(rec.seen.back(), c.seen);
        EXPECT_EQ(store().Completed("cp_1"), c.completed);
        EXPECT_EQ(store().Paid("cp_1"), c.paid);
        EXPECT_EQ(store().Failed("cp_1"), c.failed);
    }
}

TEST_F(Store, AnUnfinishedTransactionIsReportedAgainInsteadOfChargedAgain) {
    Init();
    // The player has paid, but the game has not confirmed the goods, so the purchase counts as
    // paid and unfinished, not as completed.
    rec.answer = host::purchases::ProcessingResult::Pending;
    Buy("cp_1");
    world().Frame();
    EXPECT_EQ(store().Paid("cp_1"), 1);
    EXPECT_EQ(store().Unfinished("cp_1"), 1);
    EXPECT_EQ(store().Completed("cp_1"), 0);

    rec.answer = host::purchases::ProcessingResult::Complete;
    // With a transaction still open for this product, buying again reports that transaction
    // instead of starting a new one. The recorder now answers Complete, which moves it from
    // unfinished to completed.
    Buy("cp_1");
    world().Frame();
    EXPECT_EQ(rec.seen.back(), "purchase cp_1");
    EXPECT_EQ(store().Paid("cp_1"), 1) << "no second payment";
    EXPECT_EQ(store().Completed("cp_1"), 1);
    EXPECT_EQ(store().Unfinished("cp_1"), 0);

    // Confirming later finishes a pending one too.
    rec.answer = host::purchases::ProcessingResult::Pending;
    Buy("cp_2");
    world().Frame();
    // Finishes the transaction within the call: the count is checked with no frame in between.
    rec.controller->ConfirmPendingPurchase(*rec.controller->WithID("cp_2"));
    EXPECT_EQ(store().Completed("cp_2"), 1);
}

TEST_F(Store, ASecondPurchaseOfTheSameProductInFlightFailsAndAnUnavailableOneToo) {
    store().SetAvailable("cp_2", false);
    Init();
    Buy("cp_1");
    // No frame has run since the first request, so that one is still in flight. The second fails
    // without disturbing it: the first is reported as a purchase, ahead of both failures.
    Buy("cp_1");
    Buy("cp_2");
    world().Frame();
    // Reported in the order asked.
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"initialised", "purchase cp_1",
                                                  "failed cp_1 ExistingPurchasePending",
                                                  "failed cp_2 ProductUnavailable"}));
}

TEST_F(Store, InteractivePurchasesWaitForThePlayersAnswer) {
    store().SetInteractive(true);
    Init();
    Buy("cp_1");
    // Without an answer the purchase stays open however many frames pass here, and the recorder
    // has nothing beyond the initialisation.
    world().RunFrames(5);
    EXPECT_EQ(rec.seen, std::vector<std::string>{"initialised"});
    EXPECT_EQ(store().Pending(), "cp_1");
    // Fails by itself while the first purchase goes on waiting, so the answer given below belongs
    // to the first.
    Buy("cp_1");
    world().Frame();
    EXPECT_EQ(rec.seen.back(), "failed cp_1 ExistingPurchasePending") << "one at a time";
    // The answer settles the purchase, and its report comes with the next frame, like the outcomes
    // steered in advance.
    store().Answer(runtime::StoreOutcome::Cancel);
    world().Frame();
    EXPECT_EQ(rec.seen.back(), "failed cp_1 UserCancelled");
    EXPECT_FALSE(store().Pending());
    Buy("cp_2");
    // No frame is needed between asking and answering: the purchase waits for its answer as soon
    // as it is requested.
    store().Answer(runtime::StoreOutcome::Succeed);
    world().Frame();
    EXPECT_EQ(rec.seen.back(), "purchase cp_2");
    EXPECT_EQ(store().Completed("cp_2"), 1);
}

TEST_F(Store, UnfinishedTransactionsAreReportedAfterInitialisation) {
    Init();
    rec.answer = host::purchases::ProcessingResult::Pending;
    Buy("cp_1");
    world().Frame();
    rec.seen.clear();
    rec.answer = host::purchases::ProcessingResult::Complete;
    // A second start against the same store, as after a restart of the game with a purchase left
    // open. The transaction is reported after OnInitialized, when the listener already has its
    // controller, and the Complete answer finishes it this time.
    Init();
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"initialised", "purchase cp_1"}));
    EXPECT_EQ(store().Completed("cp_1"), 1);
}

TEST_F(Store, RestoreOffIosAnswersFalse) {
    Init();
    // Starts as true, so finding false proves that the callback ran.
    bool result = true;
    rec.extensions->GetAppStoreExtension().RestoreTransactions([&](bool r) { result = r; });
    world().Frame();
    EXPECT_FALSE(result);
    // The request is counted even where the platform has nothing to restore and the answer is
    // false.
    EXPECT_EQ(store().Restores(), 1);
}

class IosStore : public vyktest::WorldTest {
  protected:
    // The platform is fixed when the World is made, so it needs a fixture of its own. It does not
    // derive from Sandboxes, and the test boots the World itself.
    IosStore() : WorldTest(runtime::WorldOptions{.platform = "ios"}) {}
};

TEST_F(IosStore, RestoreOnIosReportsUnfinishedTransactionsThenTrue) {
    world().Boot();
    StoreRecorder rec;
    auto& svc = host::purchases::Get();
    svc.Initialize(&rec, host::purchases::ConfigurationBuilder::Instance(svc.StandardModule())
                             .AddProduct("cp_1", host::purchases::ProductType::Consumable));
    world().Frame();
    // Stays Pending to the end, so the transaction is still open when the restore asks for it.
    rec.answer = host::purchases::ProcessingResult::Pending;
    rec.controller->InitiatePurchase(*rec.controller->WithID("cp_1"));
    world().Frame();
    // Empty until the callback runs, which keeps a missing answer apart from a false one.
    std::optional<bool> result;
    rec.extensions->GetAppStoreExtension().RestoreTransactions([&](bool r) {
        rec.seen.push_back("restored");
        result = r;
    });
    world().Frame();
    EXPECT_EQ(result, true);
    // The first purchase entry comes from buying and the second from the restore. The callback
    // comes last, so by then the restored purchases have been processed.
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"initialised", "purchase cp_1", "purchase cp_1",
                                                  "restored"}));
}

// ---- a new World starts the sandboxes afresh ------------------------------------------------

TEST(SandboxLifetime, EveryWorldHasItsOwnSandboxes) {
    // One turn would pass even with shared sandboxes. In the second, a load, a record or a shown
    // banner kept from the first would break the checks for 0 and for 1.
    for (int run = 0; run < 2; ++run) {
        runtime::World w;
        w.SetSceneSource([](int, const std::string&) { return true; });
        w.Boot();
        EXPECT_EQ(AdsSandbox::Current().Loads(AdNetwork::First, AdFormat::Banner), 0);
        // Booting writes no analytics record by itself; the start record made further down belongs
        // to this World and must not reach the next.
        EXPECT_EQ(AnalyticsSandbox::Current().records().size(), 0u);
        auto banner = host::ads::First().CreateBannerView("b", host::ads::AdSize::Banner(),
                                                          host::ads::AdPosition::Top);
        banner->LoadAd({});
        host::analytics::Get().Start();
        w.Frame();
        EXPECT_EQ(AdsSandbox::Current().Shown(AdNetwork::First, AdFormat::Banner), 1);
    }
}

}  // namespace
