// The ad-break countdown and the components that show ads when their panel comes and goes.
#include <gtest/gtest.h>

#include "ads_fixture.h"
#include "host/time.h"
#include "host/ui.h"
#include "monetization/AddBreakTimer.h"
#include "monetization/ad_call.h"
#include "monetization/add_large_banner.h"
#include "monetization/call_ad.h"

using host::ads::AdFormat;
using runtime::AdNetwork;

namespace {

// Builds overlays by hand and counts interstitials, so that each test sets only the start value
// and the time that passes.
class Triggers : public vyktest::AdsTest {
  protected:
    // The overlays live in the start scene: keep it.
    Triggers() { setup.loadScene = false; }

    // An ad-break overlay with its label, switched on.
    host::Ref<vyk::AddBreakTimer> Overlay(int32_t start) {
        label = host::GameObject::Create("CountdownLabel")->AddComponent<host::Text>();
        overlay = host::GameObject::Create("AdBreak");
        // Off while the component is added and its fields are filled: the countdown begins when
        // the object comes on, and must find its start value and label by then.
        overlay->SetActive(false);
        auto timer = overlay->AddComponent<vyk::AddBreakTimer>();
        timer->Countdowntimer = start;
        timer->CountdownText = label;
        overlay->SetActive(true);
        return timer;
    }
    // Adds up both networks, so the tests do not depend on which of them served the ad.
    int Interstitials() {
        return Shown(AdNetwork::First, AdFormat::Interstitial) +
               Shown(AdNetwork::Second, AdFormat::Interstitial);
    }
    host::Ref<host::Text> label;
    host::Ref<host::GameObject> overlay;
};

TEST_F(Triggers, TheOverlayCountsDownShowsAdBreakAsksForAnAdAndCloses) {
    Start();
    auto timer = Overlay(3);
    struct Step {
        double until;  // seconds since the overlay came on
        const char* text;
        int interstitials;
        bool active;
    };
    // The first three checks fall midway between ticks, so a frame more or less cannot change the
    // text. The last two bracket the closing: the ad has been shown at 3.1 seconds with the
    // overlay still on, and by 3.3 it is off.
    const Step steps[] = {
        {0.5, "3", 0, true},        {1.5, "2", 0, true},         {2.5, "1", 0, true},
        {3.1, "AD BREAK", 1, true}, {3.3, "AD BREAK", 1, false},
    };
    double at = 0;
    for (const auto& s : steps) {
        // Times in the table count from the start, but RunSeconds goes on from the present, so
        // only the difference is run: 0.5, 1, 1, 0.6 and 0.2 seconds.
        RunSeconds(s.until - at);
        at = s.until;
        EXPECT_EQ(label->text, s.text) << "at " << s.until;
        EXPECT_EQ(Interstitials(), s.interstitials) << "at " << s.until;
        EXPECT_EQ(overlay->activeSelf(), s.active) << "at " << s.until;
    }
    // The run leaves the counter at 3 again, which the second run below starts from.
    EXPECT_EQ(timer->Countdowntimer, 3);

    // Switched on again: a new run from 3.
    overlay->SetActive(true);
    EXPECT_EQ(label->text, "3");
    RunSeconds(3.3);
    EXPECT_FALSE(overlay->activeSelf());
}

TEST_F(Triggers, TheStartValueDecidesWhenItCloses) {
    struct Case {
        int32_t start;
        double closedBy;  // seconds; < 0: never
        int interstitials;
    };
    // From 0 the overlay goes straight to the ad and closes within a quarter second; from 1 it
    // takes a second longer. From -2 it shows the text but neither asks for an ad nor closes.
    const Case cases[] = {{0, 0.25, 1}, {1, 1.25, 1}, {-2, -1, 0}};
    for (const auto& c : cases) {
        // Lets go of the previous case's objects before their World is replaced.
        label = nullptr;
        overlay = nullptr;
        NewWorld();
        Start();
        auto timer = Overlay(c.start);
        if (c.start <= 0) {
            EXPECT_EQ(label->text, "AD BREAK") << "at once";
        }
        // Five seconds stand in for never, well beyond what the closing cases need.
        RunSeconds(c.closedBy < 0 ? 5 : c.closedBy);
        EXPECT_EQ(overlay->activeSelf(), c.closedBy < 0) << c.start;
        EXPECT_EQ(Interstitials(), c.interstitials) << c.start;
        // After closing, the counter is 3 whatever it started from; the run that never closes
        // leaves -2 untouched.
        EXPECT_EQ(timer->Countdowntimer, c.closedBy < 0 ? c.start : 3);
    }
}

TEST_F(Triggers, TheCountdownStandsStillWhileTimeIsStopped) {
    Start();
    Overlay(3);
    // Frames go on at scale 0 but add no game time, so five seconds of them must not tick. Back at
    // scale 1, 1.1 seconds are enough for exactly one tick.
    host::Time::setTimeScale(0);
    RunSeconds(5);
    EXPECT_EQ(label->text, "3");
    host::Time::setTimeScale(1);
    RunSeconds(1.1);
    EXPECT_EQ(label->text, "2");
}

TEST_F(Triggers, WithAdsRemovedTheOverlayStillRunsAndClosesWithoutAnAd) {
    // Stored before Start, so that the ads come up with the purchase already in place.
    host::Prefs::SetString("RemoveAds", "true");
    Start();
    Overlay(2);
    RunSeconds(2.3);
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_EQ(Interstitials(), 0);
}

TEST_F(Triggers, ASecondRunSharesTheCounter) {
    Start();
    auto timer = Overlay(3);
    // The overlay has one run going since it came on; this starts another on the same counter.
    timer->AddCalling();
    // One run from 3 would still be showing at 2.3 seconds, so being closed by now proves that
    // both count down together.
    RunSeconds(2.3);
    // Both runs count the same seconds down: it is over after two seconds, with one ad.
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_EQ(Interstitials(), 1);
    EXPECT_EQ(timer->Countdowntimer, 3);
}

TEST_F(Triggers, PanelsShowAndHideTheLargeBanner) {
    Start();
    auto panel = host::GameObject::Create("SettingsPanel");
    panel->AddComponent<vyk::ad_call>();
    // Checked without running a frame: the banner must appear as soon as the component is added.
    EXPECT_EQ(ads().OnScreen(AdFormat::LargeBanner), 1);
    EXPECT_EQ(LogCount("show_larg_banner_setting"), 1);
    EXPECT_EQ(analytics().CountAdEvents("show", "offerwall", "admob", "large-unit"), 1);
    panel->SetActive(false);
    EXPECT_EQ(ads().OnScreen(AdFormat::LargeBanner), 0);
    EXPECT_EQ(LogCount("hiden large banner_setting"), 1);
    EXPECT_EQ(ads().BannerViewsCreated(AdFormat::LargeBanner), 2) << "a fresh one for next time";

    auto other = host::GameObject::Create("ShopPanel");
    other->AddComponent<vyk::add_large_banner>();
    Frames(1);
    EXPECT_EQ(ads().OnScreen(AdFormat::LargeBanner), 1);
    // Log counts run on through the test, so this 2 includes the first panel's line.
    EXPECT_EQ(LogCount("show_larg_banner_setting"), 2);
    other->SetActive(false);
    EXPECT_EQ(ads().OnScreen(AdFormat::LargeBanner), 1) << "stays until someone hides it";
    EXPECT_EQ(LogCount("hiden large banner_setting"), 1);
}

TEST_F(Triggers, CallAdAsksForOneInterstitialPerCreation) {
    Start();
    auto go = host::GameObject::Create("GameOverPanel");
    go->AddComponent<vyk::call_ad>();
    Frames(1);
    EXPECT_EQ(Interstitials(), 1);
    // Off and on again must not ask for another ad; the three frames give a late request time to
    // show up.
    go->SetActive(false);
    go->SetActive(true);
    Frames(3);
    EXPECT_EQ(Interstitials(), 1);
}

}  // namespace
