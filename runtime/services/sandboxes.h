#pragma once
// The sandboxes of the platform services: the two ad networks, analytics and the purchase
// service, as runtime subsystems (one of each per World, so a restart starts them afresh), and the
// steering and readers that tests and scenario scripts use.
//
// Timing: a request (load, show, purchase...) is answered at the start of the next frame, from
// the hand-off queue. By default every load fills, every purchase succeeds and every rewarded
// video is watched to the end. A shown full-screen ad reports at the start of the next frame, in
// one go, that it opened and that it closed (a rewarded video: open, reward, close), so reports of
// requests made after the show come after its close; in interactive mode it stays open until
// Dismiss.
//
// Threading: every report goes through World::Post. With SetWorker(true) the reports are posted
// from a worker thread instead, as a network that answers on its own thread would; a report is
// handed to the worker and posted by it before the request returns, so the timing is the same
// either way.
//
// Analytics records are appended as JSON lines to a file next to the preference store: for the
// store "DIR/NAME.EXT" the file is "DIR/NAME.analytics.jsonl". A store in memory has no file
// (SetFilePath overrides both).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/ads.h"
#include "host/analytics.h"
#include "host/purchases.h"
#include "runtime/world.h"

namespace runtime {

// Moves a service's reports to the main thread. The reports wait in the hand-off itself and only
// a handle goes through the World's queue, so whatever a report holds (ads, callbacks of the
// game) is let go with the sandbox, while the run's objects still count their references.
class HandOff {
  public:
    HandOff();
    ~HandOff();
    HandOff(const HandOff&) = delete;
    HandOff& operator=(const HandOff&) = delete;

    // Runs fn on the main thread at the start of the next frame of the current World.
    void Report(std::function<void()> fn);
    // Reports are posted from a worker thread (true) or from the caller's thread (false).
    void SetWorker(bool on);
    bool worker() const { return worker_; }
    // Waits until the worker has posted everything handed to it.
    void Drain();
    // Reports posted from a thread other than the one that made the World.
    int offThreadPosts() const;

  private:
    struct Pending {
        uint64_t next = 0;
        std::vector<std::pair<uint64_t, std::function<void()>>> reports;
        void Run(uint64_t id);
    };
    void Loop();
    std::shared_ptr<Pending> pending_ = std::make_shared<Pending>();
    bool worker_ = false;
    std::thread thread_;
    std::thread::id mainThread_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::pair<World*, std::function<void()>>> queue_;
    bool busy_ = false, stop_ = false;
    int offThread_ = 0;
};

enum class AdNetwork : uint8_t { First, Second };
// How rewarded videos end: the reward then the close, or a close without reward.
enum class Viewer : uint8_t { Earn, Close };
enum class StoreOutcome : uint8_t { Succeed, Fail, Cancel };

class AdsSandbox final : public Subsystem {
  public:
    AdsSandbox();
    ~AdsSandbox() override;
    // The sandbox of the current World.
    static AdsSandbox& Current();

    // ---- steering
    // How later load requests of that format end (default: fill).
    void SetFill(AdNetwork network, host::ads::AdFormat format, bool fill);
    // How later rewarded videos end (default: Earn).
    void SetViewer(Viewer viewer);
    // Later shows of that format fail to present (default: they present).
    void SetShowFailure(AdNetwork network, host::ads::AdFormat format, bool fail);
    // The completion state of later second-network shows, instead of the viewer's (none: by the
    // viewer; interstitials always complete).
    void SetSecondCompletion(std::optional<host::ads::ShowCompletionState> state);
    // Which format a second-network unit is. By default a unit whose identifier contains
    // "rewarded" (any case) is a rewarded unit, every other one an interstitial unit.
    void SetSecondUnitFormat(std::string unitId, host::ads::AdFormat format);
    // The application-state notice of the first network, raised at the start of the next frame.
    void SetAppState(host::ads::AppState state);
    HandOff& handOff();

    // ---- a viewer in a window
    // Interactive: a shown full-screen ad stays open until Dismiss (turning it off closes the
    // open ones as the viewer setting says).
    void SetInteractive(bool on);
    struct ShowingAd {
        AdNetwork network;
        host::ads::AdFormat format;
        std::string unitId;
    };
    // The full-screen ad open now, the earliest first.
    std::optional<ShowingAd> Showing() const;
    // Closes it (its close is reported at the start of the next frame); a rewarded video earns
    // its reward when earned.
    void Dismiss(bool earned);
    struct BannerOnScreen {
        host::ads::AdFormat format;
        host::ads::AdSize size;
        host::ads::AdPosition position;
    };
    std::vector<BannerOnScreen> Banners() const;

    // ---- readers
    // Times that format was put on screen.
    int Shown(AdNetwork network, host::ads::AdFormat format) const;
    // Load requests of that format.
    int Loads(AdNetwork network, host::ads::AdFormat format) const;
    // The ad units of those load requests, in order.
    std::vector<std::string> RequestedUnits(AdNetwork network, host::ads::AdFormat format) const;
    // Banner views of that format on screen now (loaded, not hidden, not destroyed).
    int OnScreen(host::ads::AdFormat format) const;
    int BannerViewsCreated(host::ads::AdFormat format) const;
    int FirstInitializeCalls() const;
    host::ads::ContentRating MaxContentRating() const;
    int SecondInitializeCalls() const;
    const std::string& SecondGameId() const;
    bool SecondTestMode() const;
    // Listeners subscribed to the application-state notifier.
    size_t AppStateListeners() const;

    host::ads::FirstNetwork& first();
    host::ads::SecondNetwork& second();

    void EndOfFrame(World&) override;

    // The state behind the sandbox, opaque here.
    struct Impl;

  private:
    std::shared_ptr<Impl> impl_;
};

// One record of the analytics service.
struct AnalyticsRecord {
    // "start", "ad" (an ad event), "subscribe" (impression revenue subscription), "impression"
    // (a paid impression of a subscribed ad).
    std::string kind;
    std::string action, adType, network;  // ad events
    std::string placement;                // ad events: the placement; the others: the ad unit
    std::string currency;                 // impressions
    int64_t value = 0;                    // impressions: micro-units
    int frame = 0;
};

class AnalyticsSandbox final : public Subsystem {
  public:
    AnalyticsSandbox();
    ~AnalyticsSandbox() override;
    static AnalyticsSandbox& Current();

    int StartCalls() const;
    const std::vector<AnalyticsRecord>& records() const;
    // Ad events that match; "*" matches any value.
    int CountAdEvents(std::string_view action, std::string_view adType, std::string_view network,
                      std::string_view placement) const;
    int Count(std::string_view kind) const;
    // The JSON-lines file ("": none). Default: next to the store file, none in memory.
    void SetFilePath(std::string path);
    std::string FilePath() const;

    host::analytics::Service& service();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class PurchasesSandbox final : public Subsystem {
  public:
    PurchasesSandbox();
    ~PurchasesSandbox() override;
    static PurchasesSandbox& Current();

    // ---- steering
    // How later purchases end (default: Succeed). Fail is a declined payment, Cancel the player
    // closing the store's dialog.
    void SetOutcome(StoreOutcome outcome);
    // Later initialisations fail with that reason (with the message, when given: the listener's
    // overload with a message is called); none: they succeed.
    void SetInitializationFailure(
        std::optional<host::purchases::InitializationFailureReason> reason,
        std::optional<std::string> message = std::nullopt);
    // The store's price text of a product (default "$0.99"; "" gives none).
    void SetPrice(std::string productId, std::string text);
    // Whether the store sells the product (default: every product of the catalogue).
    void SetAvailable(std::string productId, bool available);
    // Called when a transaction is finished, before the game gets control back.
    void OnFinished(std::function<void(const std::string& productId)> fn);
    HandOff& handOff();

    // ---- a player in a window
    // Interactive: a purchase waits for Answer (turning it off answers the waiting ones with
    // the steered outcome).
    void SetInteractive(bool on);
    // The product of the purchase waiting, the earliest first.
    std::optional<std::string> Pending() const;
    // Ends it; the store reports at the start of the next frame.
    void Answer(StoreOutcome outcome);

    // ---- readers
    int InitializeCalls() const;
    bool initialized() const;
    // The catalogue of the latest initialisation, in order.
    std::vector<host::purchases::ProductDefinition> Catalogue() const;
    // Purchases of that product the store completed (transactions finished).
    int Completed(std::string_view productId) const;
    // Payments taken for that product.
    int Paid(std::string_view productId) const;
    // Transactions of that product paid for but not finished.
    int Unfinished(std::string_view productId) const;
    // Purchases of that product that failed or were cancelled.
    int Failed(std::string_view productId) const;
    int Restores() const;

    host::purchases::Service& service();

    void EndOfFrame(World&) override;

    // The state behind the sandbox, opaque here.
    struct Impl;

  private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace runtime
