// The purchase service as a sandbox: a store that sells the catalogue it is given, takes
// payments as steered, keeps transactions until they are finished and restores on iOS only.
#include <deque>
#include <map>
#include <set>
#include <stdexcept>

#include "host/ref.h"
#include "runtime/services/sandboxes.h"

namespace runtime {

using host::purchases::Product;
using host::purchases::PurchaseFailureReason;

namespace {
// Entries are marked finished and never removed, which keeps the ids numbered from the list's size
// unique.
struct Transaction {
    std::string id;
    std::string product;
    bool finished = false;
};
}  // namespace

class ControllerImpl;

// Must be owned by a shared_ptr, since Initialize calls shared_from_this. Reports, the controller
// and the extensions hold it weakly, so they do not keep it alive and do nothing once it is gone.
struct PurchasesSandbox::Impl : std::enable_shared_from_this<PurchasesSandbox::Impl>,
                                host::purchases::Service {
    HandOff handOff;
    host::purchases::PurchasingModule module{"sandbox"};
    StoreOutcome outcome = StoreOutcome::Succeed;
    // Unset means that initialization succeeds.
    std::optional<host::purchases::InitializationFailureReason> initFailure;
    std::optional<std::string> initFailureMessage;
    std::map<std::string, std::string, std::less<>> prices;
    std::map<std::string, bool, std::less<>> available;
    std::function<void(const std::string&)> onFinished;

    int initializeCalls = 0;
    host::purchases::StoreListener* listener = nullptr;
    // Holds a reference to each counted listener, because the listener field is a bare pointer and
    // reports use it later.
    std::vector<host::Ref<host::Counted>> kept;
    std::vector<host::purchases::ProductDefinition> catalogue;
    // Null until an initialization report has succeeded; Deliver does nothing before that.
    std::shared_ptr<ControllerImpl> controller;
    std::shared_ptr<host::purchases::ExtensionProvider> extensions;

    std::vector<Transaction> transactions;
    // Product ids from the start of a purchase until its outcome is resolved, including those in
    // held.
    std::set<std::string, std::less<>> inFlight;
    // Purchases waiting for the player's answer (interactive only).
    struct Held {
        std::string product;
        std::function<void(StoreOutcome)> resolve;
    };
    bool interactive = false;
    std::deque<Held> held;
    // Counts by product id. A payment counts as paid at once but as completed only when its
    // transaction is finished, so paid may run ahead of completed.
    std::map<std::string, int, std::less<>> completed, paid, failed;
    int restores = 0;

    const host::purchases::PurchasingModule& StandardModule() override { return module; }
    void Initialize(host::purchases::StoreListener* l,
                    const host::purchases::ConfigurationBuilder& builder) override;

    void Report(std::function<void()> fn) { handOff.Report(std::move(fn)); }

    // The pointer goes into a vector: do not keep it across anything that may add a transaction,
    // such as a call to the listener.
    Transaction* Unfinished(std::string_view product) {
        for (auto& t : transactions)
            if (!t.finished && t.product == product) return &t;
        return nullptr;
    }
    void Deliver(const std::string& transactionId);
    // The mark and the count are set before the callback, so a callback that queries the sandbox
    // sees the transaction as finished.
    void Finish(Transaction& t) {
        t.finished = true;
        ++completed[t.product];
        if (onFinished) onFinished(t.product);
    }
    // The ids are gathered first because Deliver calls the listener, which may change the
    // transactions while they would be walked.
    void RedeliverUnfinished() {
        std::vector<std::string> ids;
        for (const auto& t : transactions)
            if (!t.finished) ids.push_back(t.id);
        for (const auto& id : ids) Deliver(id);
    }
};

// Owns the products behind unique_ptr, so the pointers it gives out stay valid for as long as the
// controller lives.
class ControllerImpl final : public host::purchases::StoreController,
                             public std::enable_shared_from_this<ControllerImpl> {
  public:
    ControllerImpl(std::weak_ptr<PurchasesSandbox::Impl> s,
                   std::vector<std::unique_ptr<Product>> products)
        : s_(std::move(s)), products_(std::move(products)) {}

    Product* WithID(std::string_view id) override {
        for (auto& p : products_)
            if (p->definition.id == id) return p.get();
        return nullptr;
    }
    std::vector<Product*> all() override {
        std::vector<Product*> out;
        for (auto& p : products_) out.push_back(p.get());
        return out;
    }

    // The listener is not called from here: each result goes through Report, or waits in held for
    // Answer. A product has at most one purchase in flight.
    void InitiatePurchase(Product& product) override {
        auto s = s_.lock();
        if (!s) return;
        const std::string id = product.definition.id;
        // An unfinished transaction is reported again rather than charged again.
        if (Transaction* t = s->Unfinished(id)) {
            // The report carries the id and not the pointer, which would dangle if the list grew
            // before it runs.
            s->Report([weak = s_, tid = t->id] {
                if (auto s2 = weak.lock()) s2->Deliver(tid);
            });
            return;
        }
        // A strong reference keeps this controller and its products alive until the report runs,
        // even if a later Initialize has replaced it.
        auto self = shared_from_this();
        auto failLater = [&](PurchaseFailureReason reason) {
            s->Report([weak = s_, self, id, reason] {
                auto s2 = weak.lock();
                if (!s2) return;
                ++s2->failed[id];
                if (Product* p = self->WithID(id); p && s2->listener)
                    s2->listener->OnPurchaseFailed(*p, reason);
            });
        };
        // A second request while the first is open counts as a failure, but leaves the first one's
        // inFlight entry alone.
        if (s->inFlight.count(id)) return failLater(PurchaseFailureReason::ExistingPurchasePending);
        if (!product.availableToPurchase)
            return failLater(PurchaseFailureReason::ProductUnavailable);
        s->inFlight.insert(id);
        auto resolve = [weak = s_, self, id](StoreOutcome outcome) {
            auto s2 = weak.lock();
            if (!s2) return;
            // Cleared before the listener hears of the outcome, so it may start the same product
            // again from its failure callback.
            s2->inFlight.erase(id);
            Product* p = self->WithID(id);
            if (outcome != StoreOutcome::Succeed) {
                ++s2->failed[id];
                // Every outcome other than Succeed and Cancel reaches the listener as
                // PaymentDeclined.
                if (p && s2->listener)
                    s2->listener->OnPurchaseFailed(*p,
                                                   outcome == StoreOutcome::Cancel
                                                       ? PurchaseFailureReason::UserCancelled
                                                       : PurchaseFailureReason::PaymentDeclined);
                return;
            }
            ++s2->paid[id];
            // With two transactions in the list the next id is "T3".
            const std::string tid = "T" + std::to_string(s2->transactions.size() + 1);
            s2->transactions.push_back({tid, id});
            if (p) {
                // Set before Deliver, so that the product already shows its receipt when the
                // listener processes the purchase.
                p->hasReceipt = true;
                p->transactionID = tid;
            }
            s2->Deliver(tid);
        };
        // The player answers the store's dialog later, in a window; else as steered.
        if (s->interactive) {
            s->held.push_back({id, std::move(resolve)});
        } else {
            // The outcome is copied now; a later SetOutcome does not change a purchase already
            // started.
            s->Report([resolve = std::move(resolve), outcome = s->outcome] { resolve(outcome); });
        }
    }

    // May be called from within ProcessPurchase: Deliver then finds the transaction finished and
    // does not count it twice. Without an unfinished transaction nothing happens.
    void ConfirmPendingPurchase(Product& product) override {
        auto s = s_.lock();
        if (!s) return;
        if (Transaction* t = s->Unfinished(product.definition.id)) s->Finish(*t);
    }

  private:
    std::weak_ptr<PurchasesSandbox::Impl> s_;
    std::vector<std::unique_ptr<Product>> products_;
};

namespace {

class AppStore final : public host::purchases::AppStoreExtension {
  public:
    explicit AppStore(std::weak_ptr<PurchasesSandbox::Impl> s) : s_(std::move(s)) {}
    // Only unfinished transactions are delivered again, and before onDone hears true. On other
    // platforms onDone just hears false, yet the call still counts as a restore.
    void RestoreTransactions(std::function<void(bool)> onDone) override {
        auto s = s_.lock();
        if (!s) return;
        ++s->restores;
        const bool ios = World::Current().options().platform == "ios";
        s->Report([weak = s_, ios, done = std::move(onDone)] {
            auto s2 = weak.lock();
            if (!s2) return;
            if (ios) s2->RedeliverUnfinished();
            if (done) done(ios);
        });
    }

  private:
    std::weak_ptr<PurchasesSandbox::Impl> s_;
};

class Extensions final : public host::purchases::ExtensionProvider {
  public:
    explicit Extensions(std::weak_ptr<PurchasesSandbox::Impl> s) : appStore_(std::move(s)) {}
    host::purchases::AppStoreExtension& GetAppStoreExtension() override { return appStore_; }

  private:
    AppStore appStore_;
};

}  // namespace

// The listener and the catalogue change at once, but the new controller takes over only when the
// report runs. Prices and availability are read here, so later changes show after the next
// Initialize.
void PurchasesSandbox::Impl::Initialize(host::purchases::StoreListener* l,
                                        const host::purchases::ConfigurationBuilder& builder) {
    ++initializeCalls;
    listener = l;
    // A listener that is not counted must outlive its reports by other means. The search keeps a
    // repeated Initialize from holding the same listener twice.
    if (auto* c = dynamic_cast<host::Counted*>(l)) {
        bool have = false;
        for (const auto& k : kept) have = have || k.get() == c;
        if (!have) kept.emplace_back(c);
    }
    catalogue = builder.products();
    std::vector<std::unique_ptr<Product>> products;
    for (const auto& d : catalogue) {
        auto p = std::make_unique<Product>();
        p->definition = d;
        auto price = prices.find(d.id);
        p->metadata.localizedPriceString = price != prices.end() ? price->second : "$0.99";
        p->metadata.localizedTitle = d.id;
        p->metadata.isoCurrencyCode = "USD";
        auto av = available.find(d.id);
        // A product without an entry is on sale.
        p->availableToPurchase = av == available.end() || av->second;
        products.push_back(std::move(p));
    }
    auto weak = std::weak_ptr<Impl>(shared_from_this());
    auto next = std::make_shared<ControllerImpl>(weak, std::move(products));
    // The steered failure is copied into the report, so changing it afterwards affects only the
    // next Initialize.
    Report([weak, l, next, failure = initFailure, message = initFailureMessage] {
        auto s = weak.lock();
        if (!s || !l) return;
        if (failure) {
            if (message)
                l->OnInitializeFailed(*failure, *message);
            else
                l->OnInitializeFailed(*failure);
            return;
        }
        // The order matters: Deliver needs the controller, and the listener gets it in
        // OnInitialized before any leftover purchase arrives.
        s->controller = next;
        if (!s->extensions) s->extensions = std::make_shared<Extensions>(weak);
        l->OnInitialized(next, s->extensions);
        s->RedeliverUnfinished();
    });
}

// When the controller, the listener or the product is missing, the transaction stays unfinished
// and can be delivered again later.
void PurchasesSandbox::Impl::Deliver(const std::string& transactionId) {
    Transaction* t = nullptr;
    for (auto& x : transactions)
        if (x.id == transactionId) t = &x;
    if (!t || t->finished || !controller || !listener) return;
    const Product* p = controller->WithID(t->product);
    if (!p) return;
    // Copied because the listener may add transactions and so invalidate t.
    const std::string id = t->id;
    // Any result but Complete leaves the transaction open until ConfirmPendingPurchase finishes it
    // or a later delivery returns Complete.
    const auto result = listener->ProcessPurchase({*p});
    // The listener may have started other transactions meanwhile: look this one up again.
    for (auto& x : transactions)
        if (x.id == id && !x.finished && result == host::purchases::ProcessingResult::Complete)
            Finish(x);
}

PurchasesSandbox::PurchasesSandbox() : impl_(std::make_shared<Impl>()) {}
PurchasesSandbox::~PurchasesSandbox() {
    // Waits until the worker has posted what is queued, before the state goes away.
    impl_->handOff.Drain();
}

PurchasesSandbox& PurchasesSandbox::Current() {
    auto* s = World::Current().Get<PurchasesSandbox>();
    if (!s) throw std::logic_error("the purchase service is not running");
    return *s;
}

void PurchasesSandbox::SetOutcome(StoreOutcome o) {
    impl_->outcome = o;
}
void PurchasesSandbox::SetInitializationFailure(
    std::optional<host::purchases::InitializationFailureReason> reason,
    std::optional<std::string> message) {
    impl_->initFailure = reason;
    impl_->initFailureMessage = std::move(message);
}
void PurchasesSandbox::SetPrice(std::string id, std::string text) {
    impl_->prices[std::move(id)] = std::move(text);
}
void PurchasesSandbox::SetAvailable(std::string id, bool a) {
    impl_->available[std::move(id)] = a;
}
void PurchasesSandbox::OnFinished(std::function<void(const std::string&)> fn) {
    impl_->onFinished = std::move(fn);
}
// Turning it off answers all held purchases, oldest first, with the steered outcome, so none is
// left without a dialog to answer it.
void PurchasesSandbox::SetInteractive(bool on) {
    impl_->interactive = on;
    if (on) return;
    while (!impl_->held.empty()) Answer(impl_->outcome);
}
std::optional<std::string> PurchasesSandbox::Pending() const {
    if (impl_->held.empty()) return std::nullopt;
    return impl_->held.front().product;
}
// Answers the oldest held purchase and does nothing if there is none. The resolver is moved out
// first because pop_front destroys the entry.
void PurchasesSandbox::Answer(StoreOutcome outcome) {
    if (impl_->held.empty()) return;
    auto resolve = std::move(impl_->held.front().resolve);
    impl_->held.pop_front();
    impl_->Report([resolve = std::move(resolve), outcome] { resolve(outcome); });
}
HandOff& PurchasesSandbox::handOff() {
    return impl_->handOff;
}

int PurchasesSandbox::InitializeCalls() const {
    return impl_->initializeCalls;
}
// Turns true when the success report has run, not when Initialize is called; a later failure does
// not reset it.
bool PurchasesSandbox::initialized() const {
    return impl_->controller != nullptr;
}
std::vector<host::purchases::ProductDefinition> PurchasesSandbox::Catalogue() const {
    return impl_->catalogue;
}

namespace {
// Uses find so that asking about an unknown product gives 0 without adding an entry.
int CountOf(const std::map<std::string, int, std::less<>>& m, std::string_view id) {
    auto it = m.find(id);
    return it == m.end() ? 0 : it->second;
}
}  // namespace

int PurchasesSandbox::Completed(std::string_view id) const {
    return CountOf(impl_->completed, id);
}
int PurchasesSandbox::Paid(std::string_view id) const {
    return CountOf(impl_->paid, id);
}
int PurchasesSandbox::Failed(std::string_view id) const {
    return CountOf(impl_->failed, id);
}
int PurchasesSandbox::Unfinished(std::string_view id) const {
    int n = 0;
    for (const auto& t : impl_->transactions)
        if (!t.finished && t.product == id) ++n;
    return n;
}
int PurchasesSandbox::Restores() const {
    return impl_->restores;
}
host::purchases::Service& PurchasesSandbox::service() {
    return *impl_;
}

// With a worker on, this ensures that queued reports have been posted before the frame is left;
// without one it returns at once.
void PurchasesSandbox::EndOfFrame(World&) {
    impl_->handOff.Drain();
}

static SubsystemRegistration g_purchasesSandbox([]() -> std::unique_ptr<Subsystem> {
    return std::make_unique<PurchasesSandbox>();
});

}  // namespace runtime

namespace host::purchases {
Service& Get() {
    return runtime::PurchasesSandbox::Current().service();
}
}  // namespace host::purchases
