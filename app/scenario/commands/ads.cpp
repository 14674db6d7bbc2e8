// The scenario commands of the ad networks, analytics, the store and the application notices:
// they steer and read the runtime's sandboxes (runtime/services/sandboxes.h).
//
//   ads NETWORK FORMAT fill|nofill        viewer earn|close        store succeed|fail|cancel
//   app background|foreground
//   expect shown NETWORK FORMAT N         expect loads NETWORK FORMAT N
//   expect event ACTION ADTYPE NETWORK PLACEMENT
//   expect event-count ACTION ADTYPE NETWORK PLACEMENT N
//   expect purchases PRODUCT N
#include <string>

#include "app/scenario/language/scenario.h"
#include "runtime/services/sandboxes.h"

namespace app {

namespace {

using host::ads::AdFormat;
using runtime::AdNetwork;

template <class S>
S& Sandbox(ScenarioContext& s, runtime::World& w, const char* what) {
    S* sandbox = w.Get<S>();
    if (!sandbox) s.Error(std::string("the ") + what + " are not running in this game");
    return *sandbox;
}
runtime::AdsSandbox& Ads(ScenarioContext& s, runtime::World& w) {
    return Sandbox<runtime::AdsSandbox>(s, w, "ad networks");
}

AdNetwork NetworkArg(ScenarioContext& s, size_t i) {
    return AdNetwork(s.Choice(i, {"first", "second"}));
}
// In the order of host::ads::AdFormat.
AdFormat FormatArg(ScenarioContext& s, size_t i) {
    return AdFormat(s.Choice(i, {"banner", "largebanner", "interstitial", "rewarded", "appopen"}));
}

std::string Plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// ---- steering -------------------------------------------------------------------------------

// How later load requests of that format end; the store and scenes are not touched, so this
// may come before the game starts.
ScenarioCommand adsCommand("ads", [](ScenarioContext& s) {
    s.ArgCount(3);
    const AdNetwork network = NetworkArg(s, 0);
    const AdFormat format = FormatArg(s, 1);
    const bool fill = s.Choice(2, {"nofill", "fill"}) == 1;
    Ads(s, s.world()).SetFill(network, format, fill);
});

ScenarioCommand viewerCommand("viewer", [](ScenarioContext& s) {
    s.ArgCount(1);
    const bool earn = s.Choice(0, {"close", "earn"}) == 1;
    Ads(s, s.world()).SetViewer(earn ? runtime::Viewer::Earn : runtime::Viewer::Close);
});

ScenarioCommand storeCommand("store", [](ScenarioContext& s) {
    s.ArgCount(1);
    const runtime::StoreOutcome outcomes[] = {
        runtime::StoreOutcome::Succeed, runtime::StoreOutcome::Fail, runtime::StoreOutcome::Cancel};
    const size_t outcome = s.Choice(0, {"succeed", "fail", "cancel"});
    Sandbox<runtime::PurchasesSandbox>(s, s.world(), "purchases").SetOutcome(outcomes[outcome]);
});

// The notice reaches the game at the start of the next frame, as the network reports it.
ScenarioCommand appCommand("app", [](ScenarioContext& s) {
    s.ArgCount(1);
    const bool foreground = s.Choice(0, {"background", "foreground"}) == 1;
    Ads(s, s.game())
        .SetAppState(foreground ? host::ads::AppState::Foreground
                                : host::ads::AppState::Background);
});

// ---- readers --------------------------------------------------------------------------------

ScenarioExpectation expectShown("shown", [](ScenarioContext& s) {
    s.ArgCount(3);
    const AdNetwork network = NetworkArg(s, 0);
    const AdFormat format = FormatArg(s, 1);
    const int want = s.Count(2);
    const int found = Ads(s, s.game()).Shown(network, format);
    if (found != want)
        s.Fail(Plural(want, "show", "shows") + " of " + s.Name(0) + " " + s.Name(1),
               std::to_string(found));
});

ScenarioExpectation expectLoads("loads", [](ScenarioContext& s) {
    s.ArgCount(3);
    const AdNetwork network = NetworkArg(s, 0);
    const AdFormat format = FormatArg(s, 1);
    const int want = s.Count(2);
    const int found = Ads(s, s.game()).Loads(network, format);
    if (found != want)
        s.Fail(Plural(want, "load request", "load requests") + " of " + s.Name(0) + " " + s.Name(1),
               std::to_string(found));
});

struct EventPattern {
    std::string action, adType, network, placement;
    std::string Describe() const { return action + " " + adType + " " + network + " " + placement; }
};

EventPattern EventArgs(ScenarioContext& s) {
    EventPattern p;
    p.action = s.Name(0);
    if (p.action != "*") s.Choice(0, {"show", "failed_show"});
    p.adType = s.Name(1);
    if (p.adType != "*") s.Choice(1, {"banner", "offerwall", "interstitial", "rewarded_video"});
    p.network = s.Name(2);
    p.placement = s.Name(3);
    return p;
}

int CountEvents(ScenarioContext& s, const EventPattern& p) {
    return Sandbox<runtime::AnalyticsSandbox>(s, s.game(), "analytics")
        .CountAdEvents(p.action, p.adType, p.network, p.placement);
}

// What was sent, for the message of a failed expectation.
std::string SentEvents(ScenarioContext& s) {
    const auto& records = Sandbox<runtime::AnalyticsSandbox>(s, s.game(), "analytics").records();
    std::string out;
    int n = 0;
    for (const auto& r : records) {
        if (r.kind != "ad") continue;
        if (++n > 8) {
            out += ", ...";
            break;
        }
        out += (out.empty() ? "" : ", ") + r.action + " " + r.adType + " " + r.network + " " +
               r.placement;
    }
    return out.empty() ? "no ad events" : out;
}

ScenarioExpectation expectEvent("event", [](ScenarioContext& s) {
    s.ArgCount(4);
    const EventPattern p = EventArgs(s);
    if (CountEvents(s, p) == 0) s.Fail("an event " + p.Describe(), SentEvents(s));
});

ScenarioExpectation expectEventCount("event-count", [](ScenarioContext& s) {
    s.ArgCount(5);
    const EventPattern p = EventArgs(s);
    const int want = s.Count(4);
    const int found = CountEvents(s, p);
    if (found != want)
        s.Fail(Plural(want, "event", "events") + " " + p.Describe(), std::to_string(found));
});

ScenarioExpectation expectPurchases("purchases", [](ScenarioContext& s) {
    s.ArgCount(2);
    const std::string& product = s.Name(0);
    const int want = s.Count(1);
    const int found =
        Sandbox<runtime::PurchasesSandbox>(s, s.game(), "purchases").Completed(product);
    if (found != want)
        s.Fail(Plural(want, "completed purchase", "completed purchases") + " of " + product,
               std::to_string(found));
});

}  // namespace

}  // namespace app
