// In-app purchases through the ad manager and the sandboxed store.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "ads_fixture.h"
#include "child_fixture.h"
#include "data/GameConfiguration.h"
#include "popup_fixture.h"

using vyk::AdsManager;
using vyk::GameConfiguration;

namespace {

class Purchases : public vyktest::AdsTest {
  protected:
    // A grant that counts and adds a pack's cash directly, as the menus' grants do.
    std::function<void()> Grant(int32_t amount, std::string tag) {
        // The amount and the tag are captured by value because the manager keeps the grant and
        // runs it in a later frame, long after this call has returned.
        return [this, amount, tag] {
            granted.push_back(tag);
            GameConfiguration::AddIntegerGameKeyValue(GameConfiguration::gameCashKey, amount);
        };
    }
    int32_t Cash() {
        return GameConfiguration::GetIntegerPrefsValue(GameConfiguration::gameCashKey);
    }
    // Tags are added when a grant runs, not when the purchase is asked for, so the list shows both
    // how often and in what order grants ran.
    std::vector<std::string> granted;
};

TEST_F(Purchases, NothingIsSoldBeforeTheServiceIsInitialised) {
    Start(false);
    Frames(1);
    // The request is dropped, not queued: three frames later nothing has been paid or granted.
    manager().PurchaseProduct("cp_1", Grant(2000, "cp_1"));
    Frames(3);
    EXPECT_TRUE(granted.empty());
    EXPECT_EQ(store().Paid("cp_1"), 0);
    EXPECT_EQ(manager().GetLocalizedPrice("cp_1"), "0");
}

TEST_F(Purchases, PricesAreTheStoresTextOrZero) {
    store().SetPrice("cp_1", "$1.99");
    store().SetPrice("cp_2", "");
    Start();
    struct Case {
        const char* sku;
        const char* price;
    };
    // The price of cp_3 is not set in this test, so its text is the sandbox's own. Where there is
    // no price to show, the manager answers "0" instead of failing.
    const Case cases[] = {
        {"cp_1", "$1.99"},
        {"cp_3", "$0.99"},
        {"cp_2", "0"},
        {"cp_9", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(manager().GetLocalizedPrice(c.sku), c.price) << c.sku;
}

TEST_F(Purchases, OnlyASuccessfulPurchaseGrantsAndThePendingProductStaysSet) {
    struct Case {
        runtime::StoreOutcome outcome;
        int grants, completed, failed;
    };
    const Case cases[] = {
        {runtime::StoreOutcome::Succeed, 1, 1, 0},
        {runtime::StoreOutcome::Fail, 0, 0, 1},
        {runtime::StoreOutcome::Cancel, 0, 0, 1},
    };
    for (const auto& c : cases) {
        // Each outcome gets a new world and an empty list, so the counts of one case cannot leak
        // into the next.
        NewWorld();
        granted.clear();
        Start();
        store().SetOutcome(c.outcome);
        manager().PurchaseProduct("cp_1", Grant(2000, "cp_1"));
        Frames(2);
        EXPECT_EQ(int(granted.size()), c.grants);
        EXPECT_EQ(Cash(), 2000 * c.grants);
        EXPECT_EQ(store().Completed("cp_1"), c.completed);
        // The store counts a cancelled purchase as failed, the same as one that went wrong.
        EXPECT_EQ(store().Failed("cp_1"), c.failed);
        // The pending product is kept after a success as well as after a failure; a later purchase
        // of the same product can then run the same grant again.
        EXPECT_EQ(manager().pendingProduct(), "cp_1");
    }
}

TEST_F(Purchases, TheGrantIsOnDiskBeforeTheStoreIsToldItIsComplete) {
    // The process id in the folder's name keeps test processes that run at the same time away from
    // each other's file.
    const auto dir =
        std::filesystem::temp_directory_path() / ("vyk-purchase-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "prefs.db").string();
    std::filesystem::remove(path);
    NewWorld();
    // The file-backed store goes in before Start, so that the manager and the grant work on it
    // from the beginning.
    world().SetStore(runtime::PrefStore::Open(path));
    Start();
    // The value stays empty if the store is never told, and becomes -1 if it is told before the
    // cash has been saved, so both failures differ from 20000.
    std::optional<int32_t> onDisk;
    store().OnFinished([&](const std::string&) {
        // A second store opened on the same path reads what is really in the file. Asking the
        // world's own store could return a value that has not been written yet.
        onDisk = runtime::PrefStore::Open(path)->GetInt("vyk_PointHoard", -1);
    });
    manager().PurchaseProduct("cp_4", Grant(20000, "cp_4"));
    Frames(1);
    EXPECT_EQ(onDisk, 20000);
    // The world goes first, so that its store is no longer using the file when the folder is
    // removed.
    world_.reset();
    std::filesystem::remove_all(dir);
}

// A disk that refuses to save, in a child process: made before the store is opened, then
// blocked and freed again around each purchase.
struct RefusingDisk {
    const char* name;
    std::function<std::string(const std::string& dir)> prepare;  // "" or why not
    // The two are called in turn for each product on the same disk, so unblock must undo block
    // completely or the next product starts on a disk that still refuses.
    std::function<void(const std::string&dir)> block, unblock;
};

// A purchase is complete only once its grant is on disk. While the disk refuses, the store is
// told to wait (so it delivers the purchase again), the player is told why, asking again does
// not grant twice, and once the disk takes writes again the purchase is finished with exactly
// one grant on disk. Every paid product, the remove-ads flag included.
TEST_F(Purchases, APurchaseIsCompleteOnlyOnceItsGrantIsOnDisk) {
    // The lambdas below capture nothing, and a static can be used without a capture; block stores
    // the limit here and unblock reads it back.
    static rlimit savedLimit{};
    const std::vector<RefusingDisk> disks = {
        {"a full disk", [](const std::string& dir) { return vyktest::TinyDisk(dir, "512k"); },
         [](const std::string& dir) { vyktest::FillDisk(dir); },
         [](const std::string& dir) { std::filesystem::remove(dir + "/filler"); }},
        {"a file size limit", [](const std::string&) { return std::string(); },
         [](const std::string&) {
             // Writing past the file size limit raises SIGXFSZ, which ends the process by default.
             // With the signal ignored the write returns an error instead, and that is the refusal
             // this test needs.
             std::signal(SIGXFSZ, SIG_IGN);
             getrlimit(RLIMIT_FSIZE, &savedLimit);
             rlimit zero = savedLimit;
             // Only the soft limit is lowered. The hard limit stays as it was, because an ordinary
             // process cannot raise that again, and unblock has to.
             zero.rlim_cur = 0;
             setrlimit(RLIMIT_FSIZE, &zero);
         },
         [](const std::string&) { setrlimit(RLIMIT_FSIZE, &savedLimit); }},
    };
    struct Product {
        const char* sku;
        int32_t cash;  // 0: the remove-ads product
    };
    const Product products[] = {{"cp_1", 2000},  {"cp_2", 4000},  {"cp_3", 8000},
                                {"cp_4", 20000}, {"cp_5", 30000}, {"remove_ads", 0}};
    for (const RefusingDisk& disk : disks) {
        SCOPED_TRACE(disk.name);
        const auto dir = std::filesystem::temp_directory_path() /
                         ("vyk-purchase-disk-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The file size limit and the ignored signal apply to a whole process, so the purchases
        // run in a child and the test process keeps its own settings. Findings are gathered as
        // text and come back as the report, "ok" when there are none.
        const vyktest::ChildReport r = vyktest::InChild([&]() -> std::string {
            const std::string d = dir.string();
            if (auto why = disk.prepare(d); !why.empty()) return "skip: " + why;
            const std::string path = d + "/prefs.db";
            NewWorld();
            world().SetStore(runtime::PrefStore::Open(path));
            Start();
            // A balance that is not zero shows a grant that overwrites the cash instead of adding
            // to it.
            host::Prefs::SetInt("vyk_PointHoard", 100);
            auto popup = vyktest::MakePopup("Popup");
            Frames(1);
            std::ostringstream out;
            int32_t cash = 100;
            for (const Product& p : products) {
                const std::string sku = p.sku;
                // RemoveAds takes neither a grant nor a tag, so nothing is added to the granted
                // list for it. That is why the checks below look at the list only for cash packs
                // and at the stored flag for this product.
                const auto buy = [&](const std::string& tag) {
                    if (p.cash)
                        manager().PurchaseProduct(sku, Grant(p.cash, tag));
                    else
                        manager().RemoveAds();
                };
                granted.clear();
                // The dialog is hidden before each purchase, so finding it open later means that
                // this purchase opened it and not the one before.
                host::SetActive(popup->Dialog, false);
                disk.block(d);
                buy(sku);
                Frames(2);
                const auto pending = manager().unsavedGrants();
                // Both halves matter: the store must not have been told that the purchase is
                // complete, and it must still hold exactly one open, so that it can be delivered
                // again.
                if (store().Completed(sku) != 0 || store().Unfinished(sku) != 1)
                    out << sku << ": completed while the disk refused\n";
                if (std::find(pending.begin(), pending.end(), sku) == pending.end())
                    out << sku << ": not waiting for the disk\n";
                if (!popup->Dialog->activeSelf() ||
                    popup->headingText->text != AdsManager::kUnsavedPurchaseHeading ||
                    popup->instructionText->text != AdsManager::kUnsavedPurchaseText)
                    out << sku << ": the player was not told\n";
                // Asked for again meanwhile: delivered again, granted no second time.
                buy(sku + " again");
                Frames(2);
                disk.unblock(d);
                // Nothing is asked for in these frames: once the disk takes writes, the manager
                // has to save and finish the purchase by itself.
                Frames(3);
                if (store().Paid(sku) != 1 || store().Completed(sku) != 1 ||
                    store().Unfinished(sku) != 0)
                    out << sku << ": paid " << store().Paid(sku) << ", completed "
                        << store().Completed(sku) << ", open " << store().Unfinished(sku)
                        << " once the disk took writes\n";
                if (p.cash && granted != std::vector<std::string>{sku})
                    out << sku << ": granted " << granted.size() << " times\n";
                if (!manager().unsavedGrants().empty()) out << sku << ": still waiting\n";
                // The expected cash runs on over all products: 100, then 2100, 6100, 14100, 34100
                // and 64100, where it stays for remove_ads. A grant lost or doubled earlier
                // therefore shows in the later checks too.
                cash += p.cash;
                auto onDisk = runtime::PrefStore::Open(path);
                if (onDisk->GetInt("vyk_PointHoard", -1) != cash)
                    out << sku << ": cash on disk " << onDisk->GetInt("vyk_PointHoard", -1)
                        << ", not " << cash << "\n";
                if (!p.cash && onDisk->GetString("RemoveAds", "") != "true")
                    out << sku << ": the flag is not on disk\n";
            }
            if (!LogHas("purchase of cp_1 not saved yet")) out << "no log line\n";
            return out.str().empty() ? "ok" : out.str();
        });
        std::filesystem::remove_all(dir);
        // A disk that cannot be set up on this machine is reported and passed over, and the
        // remaining disks are still tried.
        if (r.skipped) {
            std::cout << "[ SKIPPED  ] " << disk.name << ": " << r.text << '\n';
            continue;
        }
        EXPECT_EQ(r.text, "ok");
    }
}

TEST_F(Purchases, AProductMissingFromTheCatalogueOrUnavailableCannotBeBought) {
    // The catalogue is cut down before Start and lacks cp_5, while cp_3 stays in it but is marked
    // unavailable, so the two requests are refused for different reasons.
    setup.sku = {"remove_ads", "cp_1", "cp_2", "cp_3", "cp_4"};
    store().SetAvailable("cp_3", false);
    Start();
    manager().PurchaseProduct("cp_5", Grant(30000, "cp_5"));
    manager().PurchaseProduct("cp_3", Grant(8000, "cp_3"));
    Frames(3);
    EXPECT_TRUE(granted.empty());
    EXPECT_EQ(store().Paid("cp_5") + store().Paid("cp_3"), 0);
    EXPECT_EQ(store().Failed("cp_3"), 0) << "not even asked";
}

TEST_F(Purchases, TwoRequestsInARowLoseNothing) {
    Start();
    manager().PurchaseProduct("cp_1", Grant(2000, "cp_1"));
    // This request replaces the pending product and grant before any frame has run, so the payment
    // for cp_1 comes in when its grant is no longer there.
    manager().PurchaseProduct("cp_2", Grant(4000, "cp_2"));
    Frames(1);
    // Only the product asked for last is granted now...
    EXPECT_EQ(granted, std::vector<std::string>{"cp_2"});
    EXPECT_EQ(Cash(), 4000);
    EXPECT_EQ(store().Completed("cp_2"), 1);
    // ...but the first one, paid for, is kept open instead of being confirmed without a grant.
    EXPECT_EQ(store().Paid("cp_1"), 1);
    EXPECT_EQ(store().Completed("cp_1"), 0);
    EXPECT_EQ(store().Unfinished("cp_1"), 1);

    // Asked for again, it is granted without a second payment.
    manager().PurchaseProduct("cp_1", Grant(2000, "cp_1 again"));
    Frames(1);
    EXPECT_EQ(granted, (std::vector<std::string>{"cp_2", "cp_1 again"}));
    EXPECT_EQ(Cash(), 6000);
    EXPECT_EQ(store().Paid("cp_1"), 1);
    EXPECT_EQ(store().Completed("cp_1"), 1);
    EXPECT_EQ(store().Unfinished("cp_1"), 0);
}

TEST_F(Purchases, AGrantThatFailsLeavesThePurchaseOpenForTheNextRequest) {
    Start();
    // The exception must not escape from the frame: it is logged, and the purchase stays open as
    // if nothing had been granted.
    manager().PurchaseProduct("cp_1", [] { throw std::runtime_error("no popup"); });
    Frames(1);
    EXPECT_TRUE(LogHas("no popup"));
    EXPECT_EQ(store().Completed("cp_1"), 0);
    EXPECT_EQ(store().Unfinished("cp_1"), 1);
    // The open purchase is delivered again for this request, which is why the payment count below
    // is still 1.
    manager().PurchaseProduct("cp_1", Grant(2000, "cp_1"));
    Frames(1);
    EXPECT_EQ(granted, std::vector<std::string>{"cp_1"});
    EXPECT_EQ(store().Paid("cp_1"), 1);
    EXPECT_EQ(store().Completed("cp_1"), 1);
}

TEST_F(Purchases, APurchaseAskedForWithoutAGrantStaysOpenUntilOneIsGiven) {
    Start();
    // A null grant does not stop the purchase: the payment goes through, and only the completion
    // is held back.
    manager().PurchaseProduct("cp_3", nullptr);
    Frames(1);
    EXPECT_EQ(store().Paid("cp_3"), 1);
    EXPECT_EQ(store().Completed("cp_3"), 0);
    EXPECT_EQ(store().Unfinished("cp_3"), 1);
    manager().PurchaseProduct("cp_3", Grant(8000, "cp_3"));
    Frames(1);
    EXPECT_EQ(granted, std::vector<std::string>{"cp_3"});
    EXPECT_EQ(store().Paid("cp_3"), 1);
    EXPECT_EQ(store().Completed("cp_3"), 1);
}

TEST_F(Purchases, AGrantThatAsksForAnotherPurchaseFinishesWithItsOwnState) {
    Start();
    // Longer than any short-string buffer, so the grant's own state is on the heap.
    const std::string tag = "cp_1 granted, and the next pack asked for at once";
    manager().PurchaseProduct("cp_1", [this, tag] {
        // This replaces the pending grant while that grant is still running. If the manager ran
        // its stored copy directly, the captured tag would be destroyed before the next line uses
        // it.
        manager().PurchaseProduct("cp_2", Grant(4000, "cp_2"));
        granted.push_back(tag);  // still its own copy after the pending grant was replaced
        GameConfiguration::AddIntegerGameKeyValue(GameConfiguration::gameCashKey, 2000);
    });
    Frames(2);
    // The tag comes first although it is added after the request for cp_2, because the second
    // purchase is granted only once the running grant has returned.
    EXPECT_EQ(granted, (std::vector<std::string>{tag, "cp_2"}));
    EXPECT_EQ(Cash(), 6000);
    EXPECT_EQ(store().Completed("cp_1"), 1);
    EXPECT_EQ(store().Completed("cp_2"), 1);
}

TEST_F(Purchases, EveryCompletedPurchaseOfThePendingProductGrants) {
    Start();
    manager().PurchaseProduct("cp_1", Grant(2000, "cp_1"));
    Frames(1);
    // The first purchase was completed, so this one is a new payment and not a repeated delivery.
    // It brings no grant of its own and relies on the pending one still being set.
    AdsManager::BuyProductID("cp_1");  // the same pending product and grant
    Frames(1);
    EXPECT_EQ(granted.size(), 2u);
    EXPECT_EQ(Cash(), 4000);
    EXPECT_EQ(store().Paid("cp_1"), 2);
}

TEST_F(Purchases, RemoveAdsStopsInterstitialsAtOnceAndBannersFromTheNextStart) {
    Start();
    RunSeconds(1);
    ASSERT_EQ(ads().OnScreen(host::ads::AdFormat::Banner), 1);
    manager().RemoveAds();
    Frames(1);
    EXPECT_EQ(host::Prefs::GetString("RemoveAds"), "true");
    EXPECT_EQ(store().Completed("remove_ads"), 1);
    manager().ShowInterstitial();
    Frames(3);
    EXPECT_EQ(Shown(runtime::AdNetwork::First, host::ads::AdFormat::Interstitial), 0);
    EXPECT_EQ(ads().OnScreen(host::ads::AdFormat::Banner), 1) << "stays until the next start";

    // The preferences are taken out before NewWorld replaces the world that holds them; handing
    // them to the new one stands in for starting the game again with the same saved flag.
    auto prefs = world().sharedStore();
    NewWorld();
    world().SetStore(prefs);
    Start();
    RunSeconds(1);
    // The check is on banners created and not on banners visible: with the flag saved, the next
    // start does not even make one.
    EXPECT_EQ(ads().BannerViewsCreated(host::ads::AdFormat::Banner), 0);
    EXPECT_EQ(ads().BannerViewsCreated(host::ads::AdFormat::LargeBanner), 0);
}

TEST_F(Purchases, RestoreRunsOnIosOnly) {
    const char* offIos = "RestorePurchases FAIL. Not supported on this platform. Current = ";
    const char* onIos =
        "RestorePurchases continuing: True. If no further messages, no purchases available to "
        "restore.";
    struct Case {
        const char* platform;
        bool started;      // the store reported it is initialised
        std::string line;  // "": no line at all
        int restores;
    };
    const Case cases[] = {
        {"android", true, std::string(offIos) + "android", 0},
        {"linux", true, std::string(offIos) + "linux", 0},
        // Off iOS the answer does not wait for the store.
        {"android", false, std::string(offIos) + "android", 0},
        {"ios", true, onIos, 1},
        {"ios", false, "", 0},
    };
    for (const auto& c : cases) {
        NewWorld(runtime::WorldOptions{.platform = c.platform});
        Start(c.started);
        if (!c.started) Frames(1);
        // The rest of the case means something only if the store is in the state the table asks
        // for, so a mismatch ends the test here.
        ASSERT_EQ(store().initialized(), c.started) << c.platform;
        manager().RestorePurchases();
        Frames(1);
        // Counting the lines, as well as looking for the text, catches a platform that logs both
        // answers; for iOS before the store is ready the count must be 0.
        EXPECT_EQ(LogCount("RestorePurchases"), c.line.empty() ? 0 : 1) << c.platform;
        if (!c.line.empty()) {
            EXPECT_TRUE(LogHas(c.line)) << c.platform;
        }
        EXPECT_EQ(store().Restores(), c.restores) << c.platform;
    }
}

TEST_F(Purchases, AFailedInitialisationLeavesPurchasesOff) {
    struct Case {
        std::optional<std::string> message;
    };
    // The failure can come with or without a message from the store. Either way it is logged once
    // and purchases stay off.
    const Case cases[] = {{std::nullopt}, {"the store is down"}};
    for (const auto& c : cases) {
        NewWorld();
        granted.clear();
        // The failure has to be set before Start, since that is when the service is initialised.
        store().SetInitializationFailure(
            host::purchases::InitializationFailureReason::PurchasingUnavailable, c.message);
        Start();
        EXPECT_EQ(LogCount("Failed"), 1);
        manager().PurchaseProduct("cp_1", Grant(2000, "cp_1"));
        Frames(2);
        EXPECT_TRUE(granted.empty());
        EXPECT_EQ(manager().GetLocalizedPrice("cp_1"), "0");
    }
}

TEST_F(Purchases, InitializeIAPStartsTheServiceAgain) {
    Start();
    manager().InitializeIAP();
    Frames(1);
    // One call comes from Start and one from the request above. The purchase that follows shows
    // that the service still sells after the second start.
    EXPECT_EQ(store().InitializeCalls(), 2);
    manager().PurchaseProduct("cp_2", Grant(4000, "cp_2"));
    Frames(1);
    EXPECT_EQ(granted, std::vector<std::string>{"cp_2"});
}

}  // namespace
