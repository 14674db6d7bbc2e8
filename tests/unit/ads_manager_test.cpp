// The ad manager through the sandboxed networks: consent and start-up, banners, interstitials,
// rewarded videos, app-open ads, the second network's reports and the analytics events.
#include <gtest/gtest.h>

#include <thread>

#include "ads_fixture.h"
#include "host/scene.h"

using host::ads::AdFormat;
using runtime::AdNetwork;
using vyk::AdsManager;

namespace {

constexpr AdNetwork kFirst = AdNetwork::First;
constexpr AdNetwork kSecond = AdNetwork::Second;

class Ads : public vyktest::AdsTest {};

// Adds up the requests of both networks over the format values 0 to 4. A pair that is not
// requested, such as a banner on the second network, adds 0, so a full start gives 5 + 2 = 7. A
// format numbered 5 or above would not be counted.
int TotalLoads(runtime::AdsSandbox& s) {
    int n = 0;
    for (auto net : {kFirst, kSecond})
        for (int f = 0; f < 5; ++f) n += s.Loads(net, AdFormat(f));
    return n;
}

// ---- consent and start-up ---------------------------------------------------------------------

TEST_F(Ads, FirstStartWithConsentAsksAndStartsNothingUntilAnswered) {
    setup.useConsent = true;
    Start(false);
    // Ten seconds is past the steps of a start without consent (loads at 2 s, banner event at 3 s,
    // menu at 6 s), so the zeros below mean that the start is held back, not that it is late.
    RunSeconds(10);
    EXPECT_TRUE(manager().consentCanvas->activeInHierarchy());
    EXPECT_EQ(analytics().StartCalls(), 1) << "analytics runs before any answer";
    EXPECT_EQ(ads().FirstInitializeCalls(), 0);
    EXPECT_EQ(ads().SecondInitializeCalls(), 0);
    EXPECT_EQ(TotalLoads(ads()), 0);
    EXPECT_EQ(store().InitializeCalls(), 0);
    EXPECT_EQ(world().activeSceneIndex(), 0);
    // No key is written before there is an answer, so a player who quits at the question counts as
    // new at the next start.
    EXPECT_FALSE(host::Prefs::HasKey("FirstTime"));
    EXPECT_FALSE(host::Prefs::HasKey("Consent"));
}

TEST_F(Ads, EitherAnswerIsStoredAndStartsTheNetworksTheSameWay) {
    struct Case {
        void (AdsManager::*answer)();
        const char* consent;
    };
    const Case cases[] = {{&AdsManager::OnAcceptConsent, "True"},
                          {&AdsManager::OnDeclineConsent, "False"}};
    for (const auto& c : cases) {
        // Each row needs its own World: the counts below are expected to be exactly 1, and they
        // belong to the sandboxes of the World that runs.
        NewWorld();
        setup.useConsent = true;
        Start(false);
        Frames(1);
        (manager().*c.answer)();
        EXPECT_EQ(host::Prefs::GetString("Consent"), c.consent);
        EXPECT_EQ(host::Prefs::GetString("FirstTime"), "False");
        EXPECT_FALSE(manager().consentCanvas->activeInHierarchy());
        EXPECT_EQ(ads().FirstInitializeCalls(), 1);
        EXPECT_EQ(ads().SecondInitializeCalls(), 1);
        RunSeconds(2.1);
        EXPECT_EQ(Loads(kFirst, AdFormat::Banner), 1);
        // The clock runs from the answer here: 2.1 s for the loads and 4 s more make 6.1 s, just
        // past the menu's 6 s.
        RunSeconds(4);
        EXPECT_EQ(world().activeSceneIndex(), 1) << "menu 6 s after the answer";
    }
}

TEST_F(Ads, ALaterStartAppliesTheStoredAnswerWithoutAsking) {
    struct Case {
        const char* stored;
        const char* applied;
    };
    // Anything but the exact "True" counts as declined.
    const Case cases[] = {{"True", "True"}, {"False", "False"}, {"true", "False"}};
    for (const auto& c : cases) {
        NewWorld();
        setup.useConsent = true;
        // Both keys must be in place before Start, since the manager decides at start-up whether
        // to ask. "FirstTime" holding "False" stands for a question already answered, and
        // "Consent" holds the answer.
        host::Prefs::SetString("FirstTime", "False");
        host::Prefs::SetString("Consent", c.stored);
        Start(false);
        Frames(1);
        EXPECT_FALSE(manager().consentCanvas->activeInHierarchy()) << c.stored;
        // The applied answer is written back: in the third row the stored "true" reads "False"
        // afterwards.
        EXPECT_EQ(host::Prefs::GetString("Consent"), c.applied);
        EXPECT_EQ(ads().FirstInitializeCalls(), 1);
    }
}

TEST_F(Ads, WithoutConsentTheScreenIsNeverShownAndNothingIsStored) {
    setup.useConsent = false;
    Start(false);
    Frames(1);
    EXPECT_FALSE(manager().consentCanvas->activeInHierarchy());
    EXPECT_EQ(ads().FirstInitializeCalls(), 1);
    EXPECT_FALSE(host::Prefs::HasKey("FirstTime"));
    EXPECT_FALSE(host::Prefs::HasKey("Consent"));
}

// The waits stop 0.05 s before and after each deadline. At the checks the clock reads 1.95, 2.05,
// 2.95, 3.05, 5.95 and 6.05 s, so a delay that moves by more than 0.05 s fails on one side or the
// other.
TEST_F(Ads, LoadsAfterTwoSecondsBannerAfterThreeMenuAfterSix) {
    Start(false);
    RunSeconds(1.95);
    EXPECT_EQ(TotalLoads(ads()), 0);
    RunSeconds(0.1);
    EXPECT_EQ(TotalLoads(ads()), 7) << "every format of both networks";
    RunSeconds(0.9);
    EXPECT_EQ(analytics().CountAdEvents("show", "banner", "*", "*"), 0);
    RunSeconds(0.1);
    EXPECT_EQ(analytics().CountAdEvents("show", "banner", "admob", "banner-unit"), 1);
    RunSeconds(2.9);
    EXPECT_EQ(world().activeSceneIndex(), 0);
    RunSeconds(0.1);
    EXPECT_EQ(world().activeSceneIndex(), 1);
    EXPECT_TRUE(AdsManager::Instance.get().alive()) << "the manager survives the load";
}

TEST_F(Ads, LoadSceneOffStaysOnTheStartScene) {
    setup.loadScene = false;
    Start();
    RunSeconds(10);
    EXPECT_EQ(world().activeSceneIndex(), 0);
}

TEST_F(Ads, LoadAllAdsRequestsEveryFormatOnceAndStartsPurchases) {
    Start();
    for (auto f : {AdFormat::Banner, AdFormat::LargeBanner, AdFormat::Interstitial,
                   AdFormat::Rewarded, AdFormat::AppOpen})
        EXPECT_EQ(Loads(kFirst, f), 1) << int(f);
    EXPECT_EQ(Loads(kSecond, AdFormat::Interstitial), 1);
    EXPECT_EQ(Loads(kSecond, AdFormat::Rewarded), 1);
    EXPECT_TRUE(LogHas("Loading Ad: Interstitial_Android"));
    EXPECT_TRUE(LogHas("Loading Ad: Rewarded_Android"));
    EXPECT_EQ(ads().AppStateListeners(), 1u);
    EXPECT_EQ(ads().SecondGameId(), "5012345");
    EXPECT_FALSE(ads().SecondTestMode());
    EXPECT_TRUE(LogHas("Tarn ads initialization complete."));
    EXPECT_EQ(store().InitializeCalls(), 1);
    // Comparing whole vectors checks the number, the order and the absence of extra or repeated
    // products in one step.
    std::vector<std::string> ids;
    for (const auto& d : store().Catalogue()) {
        ids.push_back(d.id);
        EXPECT_EQ(d.type, host::purchases::ProductType::Consumable);
    }
    EXPECT_EQ(ids, setup.sku) << "every sku, in order";
    // Everything filled: the flags follow the reports.
    EXPECT_TRUE(manager().isAdReady);
    EXPECT_TRUE(manager().readyInter());
    EXPECT_TRUE(manager().readyRewarded());
    EXPECT_TRUE(manager().isAdmobRewardedVideoAvailable());
    EXPECT_TRUE(manager().hasAppOpenAd());
    EXPECT_EQ(Shown(kFirst, AdFormat::AppOpen), 0) << "none was loaded when it tried";
}

TEST_F(Ads, PurchasesStartOnlyWhenInAppsAreUsed) {
    setup.usingInApps = false;
    Start();
    EXPECT_EQ(store().InitializeCalls(), 0);
}

TEST_F(Ads, ChildDirectedLimitsTheContentRating) {
    for (bool child : {false, true}) {
        NewWorld();
        setup.isChildDirected = child;
        Start(false);
        // The rating is in place after one frame, while the first ad requests go out at 2 s, so it
        // precedes them.
        Frames(1);
        EXPECT_EQ(ads().MaxContentRating(),
                  child ? host::ads::ContentRating::G : host::ads::ContentRating::Unspecified);
    }
}

// In test mode the requests use other unit ids, yet the analytics events keep naming the ids set
// in the scene, so the last three checks are the same in both rows. The revenue subscriptions
// differ: none in test mode, 3 with the scene's units. The banner and the large banner share one
// id in test mode.
TEST_F(Ads, TestModeUsesTheSampleUnitsWithoutRevenueButReportsEditorPlacements) {
    struct Case {
        bool test;
        const char *banner, *inter, *rewarded, *appOpen, *large;
        int subscriptions;
    };
    const Case cases[] = {
        {true, "ca-app-pub-3940256099942544/6300978111", "ca-app-pub-3940256099942544/1033173712",
         "ca-app-pub-3940256099942544/5224354917", "ca-app-pub-3940256099942544/3419835294",
         "ca-app-pub-3940256099942544/6300978111", 0},
        {false, "banner-unit", "inter-unit", "rewarded-unit", "appopen-unit", "large-unit", 3},
    };
    for (const auto& c : cases) {
        NewWorld();
        setup.isTestMode = c.test;
        Start();
        // `at(0)` picks the start-up request and throws when nothing was requested, which fails
        // the test instead of reading past the end.
        auto unit = [&](AdFormat f) { return ads().RequestedUnits(kFirst, f).at(0); };
        EXPECT_EQ(unit(AdFormat::Banner), c.banner);
        EXPECT_EQ(unit(AdFormat::LargeBanner), c.large);
        EXPECT_EQ(unit(AdFormat::Interstitial), c.inter);
        EXPECT_EQ(unit(AdFormat::Rewarded), c.rewarded);
        EXPECT_EQ(unit(AdFormat::AppOpen), c.appOpen);
        EXPECT_EQ(analytics().Count("subscribe"), c.subscriptions);
        EXPECT_EQ(ads().SecondTestMode(), c.test);
        // The second network's units do not change.
        EXPECT_EQ(ads().RequestedUnits(kSecond, AdFormat::Interstitial).at(0),
                  "Interstitial_Android");
        // Start ended at 2.1 s; one more second passes the 3 s mark at which the banner's show
        // event is sent.
        RunSeconds(1);
        manager().ShowLargeBanner();
        manager().showAdmobRewardedVideo([] {});
        EXPECT_EQ(analytics().CountAdEvents("show", "banner", "admob", "banner-unit"), 1);
        EXPECT_EQ(analytics().CountAdEvents("show", "offerwall", "admob", "large-unit"), 1);
        EXPECT_EQ(analytics().CountAdEvents("show", "rewarded_video", "admob", "rewarded-unit"), 1);
    }
}

TEST_F(Ads, ImpressionRevenueOfRealUnitsReachesAnalytics) {
    Start();
    manager().ShowInterstitial();
    Frames(2);
    // The banner came on screen at load, the interstitial now.
    int banner = 0, inter = 0;
    for (const auto& r : analytics().records()) {
        if (r.kind != "impression") continue;
        banner += r.placement == "banner-unit";
        inter += r.placement == "inter-unit";
    }
    EXPECT_EQ(banner, 1);
    EXPECT_EQ(inter, 1);
}

TEST_F(Ads, ALaterManagerLeavesTheInstanceAndIsNotDestroyed) {
    Start();
    auto first = AdsManager::Instance.get();
    RunSeconds(4.1);  // in the menu now
    ASSERT_EQ(world().activeSceneIndex(), 1);
    // Loading scene 0 runs the Start builder again, which adds a second AdsManager while the first
    // is still alive from the earlier run of that scene.
    host::Scenes::Load(0);
    Frames(1);
    EXPECT_EQ(startBuilds, 2);
    EXPECT_EQ(AdsManager::Instance.get(), first);
    // The newcomer stays in the scene, so a search by type finds both managers; code that needs
    // the one that started first has to go through `Instance`.
    auto all = host::GameObject::FindObjectsOfType<AdsManager>();
    EXPECT_EQ(all.size(), 2u);
}

TEST_F(Ads, PrivacyPolicyOpensTheLink) {
    Start(false);
    manager().OnClickPrivacyPolicyBtn();
    EXPECT_EQ(world().OpenedUrls(), std::vector<std::string>{"https://example.com/privacy"});
}

// ---- banners ------------------------------------------------------------------------------------

TEST_F(Ads, TheBannerShowsAndTheLargeBannerWaitsHidden) {
    Start();
    EXPECT_EQ(ads().OnScreen(AdFormat::Banner), 1);
    EXPECT_EQ(ads().OnScreen(AdFormat::LargeBanner), 0);
    manager().ShowLargeBanner();
    EXPECT_EQ(ads().OnScreen(AdFormat::LargeBanner), 1);
    EXPECT_EQ(analytics().CountAdEvents("show", "offerwall", "admob", "large-unit"), 1);
    manager().HideLargeBanner();
    EXPECT_EQ(ads().OnScreen(AdFormat::LargeBanner), 0);
    // A hide does not keep the old view for later but replaces it: one view from the load plus one
    // from the hide makes 2.
    EXPECT_EQ(ads().BannerViewsCreated(AdFormat::LargeBanner), 2) << "a fresh one requested";
    // Checked again a frame later, because a view that fills after its request could bring itself
    // on screen.
    Frames(1);
    EXPECT_EQ(ads().OnScreen(AdFormat::LargeBanner), 0) << "and it waits hidden too";
    manager().HideBanner();
    EXPECT_EQ(ads().OnScreen(AdFormat::Banner), 0);
}

TEST_F(Ads, RemovedAdsCreateNoBannersAndStopInterstitialsButNotRewardedOrAppOpen) {
    // Written before Start because the load at 2 s creates the banners; a key set later would find
    // them made already.
    host::Prefs::SetString("RemoveAds", "true");
    Start();
    RunSeconds(1);
    EXPECT_EQ(ads().BannerViewsCreated(AdFormat::Banner), 0);
    EXPECT_EQ(ads().BannerViewsCreated(AdFormat::LargeBanner), 0);
    EXPECT_EQ(analytics().CountAdEvents("show", "banner", "admob", "banner-unit"), 1)
        << "the show event is still sent";
    manager().ShowLargeBanner();
    EXPECT_EQ(analytics().CountAdEvents("show", "offerwall", "*", "*"), 1);
    manager().HideLargeBanner();
    EXPECT_EQ(ads().BannerViewsCreated(AdFormat::LargeBanner), 0);

    // The count is taken before the blocked shows, so an unchanged value proves that they did not
    // even ask for a new ad.
    const int interLoads = Loads(kFirst, AdFormat::Interstitial);
    manager().ShowInterstitial();
    manager().ShowTarnInterstital();
    Frames(3);
    EXPECT_EQ(Shown(kFirst, AdFormat::Interstitial) + Shown(kSecond, AdFormat::Interstitial), 0);
    EXPECT_EQ(Loads(kFirst, AdFormat::Interstitial), interLoads);

    // Rewarded videos and app-open ads go ahead in spite of the key: the video pays once, and the
    // foreground notice shows the ad loaded at start-up.
    int rewards = 0;
    manager().showAdmobRewardedVideo([&] { ++rewards; });
    ads().SetAppState(host::ads::AppState::Foreground);
    Frames(3);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(Shown(kFirst, AdFormat::AppOpen), 1);
}

TEST_F(Ads, OnlyTheExactTrueRemovesAds) {
    // The list holds wrong case, stray spaces and other words, so a check that ignored case,
    // trimmed the text or read "1" as true would fail.
    for (const char* stored : {"True", "TRUE", "true ", " true", "1", "false", "null"}) {
        NewWorld();
        host::Prefs::SetString("RemoveAds", stored);
        Start();
        EXPECT_EQ(ads().BannerViewsCreated(AdFormat::Banner), 1) << '"' << stored << '"';
        EXPECT_EQ(ads().BannerViewsCreated(AdFormat::LargeBanner), 1) << '"' << stored << '"';
        manager().ShowInterstitial();
        manager().ShowTarnInterstital();
        Frames(3);
        EXPECT_EQ(Shown(kFirst, AdFormat::Interstitial), 1) << '"' << stored << '"';
        EXPECT_EQ(Shown(kSecond, AdFormat::Interstitial), 1) << '"' << stored << '"';
    }
}

TEST_F(Ads, HideLargeBannerAfterRemoveAdsHidesTheOldOneAndRequestsNone) {
    Start();
    manager().ShowLargeBanner();
    // The key changes while the game runs, and the hide has to see it at that moment. The view
    // count then stays at 1, where the same hide without the key gives 2.
    host::Prefs::SetString("RemoveAds", "true");
    manager().HideLargeBanner();
    EXPECT_EQ(ads().OnScreen(AdFormat::LargeBanner), 0);
    EXPECT_EQ(ads().BannerViewsCreated(AdFormat::LargeBanner), 1);
    EXPECT_EQ(ads().OnScreen(AdFormat::Banner), 1) << "the banner on screen stays";
}

// ---- interstitials ------------------------------------------------------------------------------

TEST_F(Ads, InterstitialsPreferTheirNetworkAndFallBackToTheOther) {
    struct Case {
        const char* name;
        bool secondPreferred;
        bool firstFills, secondFills;
        int firstShown, secondShown;
        int firstLoadsAfter, secondLoadsAfter;  // requests made by the show
    };
    // When there is an ad to show, only the network that showed it is asked for another. When
    // there is none, nothing appears and both networks are asked once, whichever was preferred.
    const Case cases[] = {
        {"first has one", false, true, true, 1, 0, 1, 0},
        {"only second", false, false, true, 0, 1, 0, 1},
        {"neither", false, false, false, 0, 0, 1, 1},
        {"tarn: second has one", true, true, true, 0, 1, 0, 1},
        {"tarn: only first", true, true, false, 1, 0, 1, 0},
        {"tarn: neither", true, false, false, 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        NewWorld();
        ads().SetFill(kFirst, AdFormat::Interstitial, c.firstFills);
        ads().SetFill(kSecond, AdFormat::Interstitial, c.secondFills);
        Start();
        EXPECT_EQ(manager().isAdReady, c.firstFills) << c.name;
        EXPECT_EQ(manager().readyInter(), c.secondFills) << c.name;
        // The start-up requests are subtracted, so the table holds only what the show caused. In
        // the row "only second" the second network goes from 1 request to 2, which gives 1, and
        // the first stays at 1, which gives 0.
        const int first = Loads(kFirst, AdFormat::Interstitial);
        const int second = Loads(kSecond, AdFormat::Interstitial);
        if (c.secondPreferred)
            manager().ShowTarnInterstital();
        else
            manager().ShowInterstitial();
        Frames(3);
        EXPECT_EQ(Shown(kFirst, AdFormat::Interstitial), c.firstShown) << c.name;
        EXPECT_EQ(Shown(kSecond, AdFormat::Interstitial), c.secondShown) << c.name;
        EXPECT_EQ(Loads(kFirst, AdFormat::Interstitial) - first, c.firstLoadsAfter) << c.name;
        EXPECT_EQ(Loads(kSecond, AdFormat::Interstitial) - second, c.secondLoadsAfter) << c.name;
        EXPECT_EQ(analytics().CountAdEvents("*", "interstitial", "admob", "*"), 0)
            << "interstitial shows send no event";
    }
}

TEST_F(Ads, SecondNetworkFailuresClearTheirFlagAndOnlySomeAreReported) {
    // The three failures take different routes. An interstitial that does not load sends one
    // failed_show event, a rewarded video that does not load sends none, and an interstitial that
    // loads but fails to show writes an error line and sends none.
    struct Case {
        const char* name;
        AdFormat format;
        bool showFails;  // else the load does not fill
        int interEvents, rewardedEvents;
        const char* line;  // "": no error line
    };
    const Case cases[] = {
        {"interstitial load", AdFormat::Interstitial, false, 1, 0, ""},
        {"rewarded load", AdFormat::Rewarded, false, 0, 0, ""},
        {"interstitial show", AdFormat::Interstitial, true, 0, 0,
         "Error showing Ad Unit Interstitial_Android: VIDEO_PLAYER_ERROR - The video could not be "
         "played."},
    };
    for (const auto& c : cases) {
        NewWorld();
        // The first network is left without ads, so that ShowInterstitial has to fall back to the
        // second one, where the failure is set up.
        ads().SetFill(kFirst, AdFormat::Interstitial, false);
        ads().SetFill(kFirst, AdFormat::Rewarded, false);
        if (c.showFails)
            ads().SetShowFailure(kSecond, c.format, true);
        else
            ads().SetFill(kSecond, c.format, false);
        Start();
        const bool inter = c.format == AdFormat::Interstitial;
        if (c.showFails) {
            // Stops here if nothing was loaded: the show would then have no ad to try, and the
            // error line would be missing for another reason.
            ASSERT_TRUE(manager().readyInter()) << c.name;
            manager().ShowInterstitial();
            Frames(2);
            EXPECT_TRUE(LogHas(c.line)) << c.name;
        } else {
            EXPECT_FALSE(inter ? manager().readyInter() : manager().readyRewarded()) << c.name;
            EXPECT_EQ(LogCount("Error showing Ad Unit"), 0) << c.name;
        }
        EXPECT_EQ(analytics().CountAdEvents("failed_show", "interstitial", "tarn",
                                            "Interstitial_Android"),
                  c.interEvents)
            << c.name;
        EXPECT_EQ(analytics().CountAdEvents("failed_show", "rewarded_video", "tarn", "*"),
                  c.rewardedEvents)
            << c.name;
    }
}

TEST_F(Ads, AFailedFirstNetworkLoadClearsIsAdReadyAShowDoesNot) {
    Start();
    ASSERT_TRUE(manager().isAdReady);
    ads().SetFill(kFirst, AdFormat::Interstitial, false);
    manager().ShowInterstitial();  // shows the loaded one and asks for the next, which fails
    // The flag holds its old value until the failure report arrives with the next frame; a report
    // made inside the call would fail this check.
    EXPECT_TRUE(manager().isAdReady);
    Frames(1);
    EXPECT_FALSE(manager().isAdReady);
}

TEST_F(Ads, ACompletedSecondNetworkShowClearsTheInterstitialFlag) {
    struct Case {
        const char* name;
        bool rewarded;
        std::optional<host::ads::ShowCompletionState> state;
        bool interFlagAfter;
    };
    using S = host::ads::ShowCompletionState;
    // A completed or skipped interstitial clears the flag, and an unknown end leaves it set. For a
    // rewarded video only completion clears it; a skip does not.
    const Case cases[] = {
        {"interstitial completed", false, S::Completed, false},
        {"interstitial skipped", false, S::Skipped, false},
        {"interstitial unknown", false, S::Unknown, true},
        {"rewarded completed", true, S::Completed, false},
        {"rewarded skipped", true, S::Skipped, true},
    };
    for (const auto& c : cases) {
        NewWorld();
        ads().SetFill(kFirst, AdFormat::Interstitial, false);
        ads().SetFill(kFirst, AdFormat::Rewarded, false);
        ads().SetSecondCompletion(c.state);
        Start();
        // The flag has to be set beforehand, or the rows that expect false would pass without any
        // completion.
        ASSERT_TRUE(manager().readyInter());
        // An interstitial is shown without the reload ShowInterstitial asks for, whose loaded
        // report would set the flag again right after the completion.
        if (c.rewarded)
            manager().ShowRewarded([] {});
        else
            host::ads::Second().Show("Interstitial_Android", &manager());
        Frames(1);
        EXPECT_EQ(manager().readyInter(), c.interFlagAfter) << c.name;
    }

    // Through ShowInterstitial: the completion clears the flag and the reload, asked after the
    // show and reported after it in the same frame, sets it again.
    NewWorld();
    ads().SetFill(kFirst, AdFormat::Interstitial, false);
    Start();
    manager().ShowInterstitial();
    Frames(1);
    EXPECT_EQ(Shown(kSecond, AdFormat::Interstitial), 1);
    EXPECT_TRUE(manager().readyInter());
}

// ---- rewarded videos ----------------------------------------------------------------------------

TEST_F(Ads, AnEarnedRewardRunsTheCallbackOnceAndLoadsANewVideo) {
    Start();
    int rewards = 0;
    const int loads = Loads(kFirst, AdFormat::Rewarded);
    manager().showAdmobRewardedVideo([&] { ++rewards; });
    EXPECT_EQ(analytics().CountAdEvents("show", "rewarded_video", "admob", "rewarded-unit"), 1);
    EXPECT_EQ(rewards, 0) << "not from inside the show";
    Frames(1);
    EXPECT_EQ(rewards, 1) << "rewarded at the next frame";
    EXPECT_FALSE(manager().hasPendingReward());
    // The reward and the close each ask for a new video.
    EXPECT_EQ(Loads(kFirst, AdFormat::Rewarded), loads + 2);
    // The extra frames show that the callback is dropped after its run rather than called at each
    // frame; they also give the requested video time to load.
    Frames(5);
    EXPECT_EQ(rewards, 1);
    EXPECT_TRUE(manager().isAdmobRewardedVideoAvailable());
}

TEST_F(Ads, ANotLoadedVideoOnlyReportsAFailedShow) {
    ads().SetFill(kFirst, AdFormat::Rewarded, false);
    Start();
    int rewards = 0;
    const int loads = Loads(kFirst, AdFormat::Rewarded);
    EXPECT_FALSE(manager().isAdmobRewardedVideoAvailable());
    manager().showAdmobRewardedVideo([&] { ++rewards; });
    Frames(3);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(analytics().CountAdEvents("failed_show", "rewarded_video", "admob", "rewarded-unit"),
              1);
    // ShowRewarded asks both networks for a video when neither has one; this method asks for none,
    // so the slot stays empty until something else requests a load.
    EXPECT_EQ(Loads(kFirst, AdFormat::Rewarded), loads) << "no load requested";
    EXPECT_FALSE(manager().hasPendingReward());
}

TEST_F(Ads, AVideoClosedEarlyNeverPaysAndTheNextShowReplacesItsCallback) {
    Start();
    std::vector<std::string> paid;
    runtime::AdsSandbox::Current().SetViewer(runtime::Viewer::Close);
    manager().showAdmobRewardedVideo([&] { paid.push_back("old"); });
    Frames(3);
    EXPECT_TRUE(paid.empty());
    EXPECT_TRUE(manager().hasPendingReward()) << "left pending";
    ASSERT_TRUE(manager().isAdmobRewardedVideoAvailable()) << "the close asked for a new one";
    ads().SetViewer(runtime::Viewer::Earn);
    // The early close left "old" waiting. A manager that queued its callbacks, or kept the waiting
    // one, would pay "old" with this reward; the exact vector {"new"} below rules out both.
    manager().showAdmobRewardedVideo([&] { paid.push_back("new"); });
    Frames(5);
    EXPECT_EQ(paid, std::vector<std::string>{"new"});
}

TEST_F(Ads, ACallbackThatShowsAgainKeepsItsOwnNextCallback) {
    Start();
    std::vector<std::string> paid;
    // The outer callback runs while its own reward is handed out, before a new video has loaded.
    // The inner call therefore takes the path of a video that is not loaded: one failed_show event
    // and no callback stored.
    manager().showAdmobRewardedVideo([&] {
        paid.push_back("first");
        // A new video is not loaded yet: only a failed show, and nothing pending.
        manager().showAdmobRewardedVideo([&] { paid.push_back("inner"); });
    });
    // Six frames are enough for the next video to load, and "inner" must still not be paid by
    // then.
    Frames(6);
    EXPECT_EQ(paid, std::vector<std::string>{"first"});
    EXPECT_EQ(analytics().CountAdEvents("failed_show", "rewarded_video", "admob", "*"), 1);
}

TEST_F(Ads, ShowRewardedFallsBackToTheSecondNetwork) {
    struct Case {
        const char* name;
        bool firstFills, secondFills;
        runtime::Viewer viewer;
        int rewards;
        int firstShown, secondShown;
        int firstLoadsAfter, secondLoadsAfter;
    };
    // A video watched to the end leads to two requests on its network, and one skipped on the
    // second network leads to a single request. With nothing loaded, each network is asked once,
    // so the next call may find a video.
    const Case cases[] = {
        {"first", true, true, runtime::Viewer::Earn, 1, 1, 0, 2, 0},
        {"second watched", false, true, runtime::Viewer::Earn, 1, 0, 1, 0, 2},
        {"second skipped", false, true, runtime::Viewer::Close, 0, 0, 1, 0, 1},
        {"neither", false, false, runtime::Viewer::Earn, 0, 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        NewWorld();
        ads().SetFill(kFirst, AdFormat::Rewarded, c.firstFills);
        ads().SetFill(kSecond, AdFormat::Rewarded, c.secondFills);
        Start();
        ads().SetViewer(c.viewer);
        // A video on either network is enough, so only the last row expects false.
        EXPECT_EQ(manager().IsRewardedAvailable(), c.firstFills || c.secondFills) << c.name;
        const int first = Loads(kFirst, AdFormat::Rewarded);
        const int second = Loads(kSecond, AdFormat::Rewarded);
        int rewards = 0;
        manager().ShowRewarded([&] { ++rewards; });
        Frames(4);
        EXPECT_EQ(rewards, c.rewards) << c.name;
        EXPECT_EQ(Shown(kFirst, AdFormat::Rewarded), c.firstShown) << c.name;
        EXPECT_EQ(Shown(kSecond, AdFormat::Rewarded), c.secondShown) << c.name;
        EXPECT_EQ(Loads(kFirst, AdFormat::Rewarded) - first, c.firstLoadsAfter) << c.name;
        EXPECT_EQ(Loads(kSecond, AdFormat::Rewarded) - second, c.secondLoadsAfter) << c.name;
        // Comparing with `secondShown` checks both directions: one event when the second network
        // plays, none when the first does or when nothing can be shown.
        EXPECT_EQ(analytics().CountAdEvents("show", "rewarded_video", "tarn", "Rewarded_Android"),
                  c.secondShown)
            << c.name;
    }
}

TEST_F(Ads, ASecondNetworkVideoThatFailsToShowIsReportedAndPaysNothing) {
    ads().SetFill(kFirst, AdFormat::Rewarded, false);
    ads().SetShowFailure(kSecond, AdFormat::Rewarded, true);
    Start();
    int rewards = 0;
    manager().ShowRewarded([&] { ++rewards; });
    Frames(3);
    EXPECT_EQ(rewards, 0);
    EXPECT_TRUE(
        LogHas("Error showing Ad Unit Rewarded_Android: VIDEO_PLAYER_ERROR - The video "
               "could not be played."));
    // A failed interstitial show only writes the error line; for a rewarded video the manager also
    // sends a failed_show event.
    EXPECT_EQ(
        analytics().CountAdEvents("failed_show", "rewarded_video", "tarn", "Rewarded_Android"), 1);
}

TEST_F(Ads, TheTestRewardWritesItsLine) {
    Start();
    // `showRewarded` takes no callback and is a separate method from `ShowRewarded`; its reward
    // writes a log line. The text is matched letter by letter, spelling included, and a count of 1
    // means it was paid once.
    manager().showRewarded();
    Frames(3);
    EXPECT_EQ(LogCount("Rewarded video has been rewareded"), 1);
}

// ---- app-open ads -------------------------------------------------------------------------------

TEST_F(Ads, ReturningToTheForegroundShowsTheLoadedAppOpenAd) {
    Start();
    ads().SetInteractive(true);  // the ad stays on screen until the viewer closes it
    ads().SetAppState(host::ads::AppState::Background);
    Frames(2);
    EXPECT_EQ(Shown(kFirst, AdFormat::AppOpen), 0) << "background does nothing";
    ads().SetAppState(host::ads::AppState::Foreground);
    Frames(1);
    EXPECT_EQ(Shown(kFirst, AdFormat::AppOpen), 1);
    // This notice arrives just after the ad reported that it is on screen: nothing happens.
    ads().SetAppState(host::ads::AppState::Foreground);
    Frames(1);
    EXPECT_TRUE(manager().showingAppOpenAd());
    EXPECT_EQ(Shown(kFirst, AdFormat::AppOpen), 1);
    EXPECT_EQ(LogCount("Displayed app open ad"), 1);
    EXPECT_TRUE(LogHas("Recorded ad impression"));
    EXPECT_TRUE(LogHas("Received paid event. (currency: USD, value: 8000"));
    ads().Dismiss(false);
    Frames(1);
    EXPECT_TRUE(LogHas("Closed app open ad"));
    EXPECT_FALSE(manager().showingAppOpenAd());
    EXPECT_FALSE(manager().hasAppOpenAd());
    EXPECT_EQ(Loads(kFirst, AdFormat::AppOpen), 2) << "a new one after the close";
    // The close has only just asked for the replacement. This frame lets it load, because the next
    // foreground notice can show an ad only if one is in the slot.
    Frames(1);
    ads().SetAppState(host::ads::AppState::Foreground);
    Frames(1);
    EXPECT_EQ(Shown(kFirst, AdFormat::AppOpen), 2);
}

TEST_F(Ads, AFailedAppOpenLoadIsLoggedAndNotRetried) {
    ads().SetFill(kFirst, AdFormat::AppOpen, false);
    Start();
    EXPECT_TRUE(LogHas("Failed to load the ad. (reason: No fill.)"));
    ads().SetAppState(host::ads::AppState::Foreground);
    // Two seconds after the notice there is still one request, the one from start-up: neither the
    // failed load nor the return to the foreground asks again.
    RunSeconds(2);
    EXPECT_EQ(Shown(kFirst, AdFormat::AppOpen), 0);
    EXPECT_EQ(Loads(kFirst, AdFormat::AppOpen), 1);
}

TEST_F(Ads, AFailedPresentationEmptiesTheSlotAndLoadsAgain) {
    ads().SetShowFailure(kFirst, AdFormat::AppOpen, true);
    Start();
    ads().SetAppState(host::ads::AppState::Foreground);
    Frames(2);
    EXPECT_TRUE(LogHas("Failed to present the ad (reason: The ad failed to present.)"));
    EXPECT_FALSE(manager().showingAppOpenAd());
    // One request at start-up plus one after the failed presentation makes 2. A failed
    // presentation asks for another ad, while a failed load does not.
    EXPECT_EQ(Loads(kFirst, AdFormat::AppOpen), 2);
}

// ---- second network reports and the hand-off
// -----------------------------------------------------

TEST_F(Ads, SecondNetworkInitialisationFailureIsLogged) {
    // Registering "Start" again replaces the fixture's scene, so `setup` has no effect here and
    // fields not set below keep their defaults. It must come before Start(), which builds the
    // scene.
    Scene("Start", [this] {
        auto m = host::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
        m->TarnId = "";
        m->loadScene = false;
    });
    Start(false);
    Frames(2);
    EXPECT_TRUE(LogHas("Tarn ads initialization failed: INVALID_ARGUMENT - "));
}

TEST_F(Ads, ReportsFromAWorkerThreadReachTheManagerOnTheMainThread) {
    // Switched on before Start, so that the start-up reports already come from another thread.
    ads().handOff().SetWorker(true);
    store().handOff().SetWorker(true);
    Start();
    EXPECT_TRUE(manager().isAdReady);
    EXPECT_TRUE(manager().readyRewarded());
    EXPECT_TRUE(store().initialized());
    const auto mainThread = std::this_thread::get_id();
    std::vector<bool> onMain;
    manager().ShowRewarded([&] { onMain.push_back(std::this_thread::get_id() == mainThread); });
    Frames(3);
    // A single element means that the callback ran once, and true means that it ran on the thread
    // that drives the frames.
    EXPECT_EQ(onMain, std::vector<bool>{true});
    // Guards the test itself: without posts from another thread the checks above would pass and
    // prove nothing about the hand-off.
    EXPECT_GT(ads().handOff().offThreadPosts(), 0);
}

}  // namespace
