#pragma once
// The in-app purchase service: a catalogue of products, purchases and their confirmation.
//
// The game registers its products and a store listener with Initialize. The service then reports
// that it is initialised (handing over the store controller and the extension provider) or that
// it failed, and from then on reports every successful purchase through ProcessPurchase and every
// failed or cancelled one through OnPurchaseFailed.
//
// A transaction is finished when ProcessPurchase answers Complete, or later through
// ConfirmPendingPurchase after it answered Pending. An unfinished transaction is never charged
// twice: starting a purchase of a product whose transaction is unfinished reports that
// transaction again through ProcessPurchase instead of taking a new payment; the service also
// reports unfinished transactions again after every initialisation and on a restore.
//
// Threading: every report reaches game code on the main thread, at the start of a frame. A
// listener that is a counted scene object or component is kept alive by the service.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host::purchases {

enum class ProductType : uint8_t { Consumable, NonConsumable, Subscription };

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
};

// What the store tells about a product, in the player's locale.
struct ProductMetadata {
    std::string localizedPriceString;  // "$0.99"; empty when the store gives none
    std::string localizedTitle;
    std::string isoCurrencyCode;
};

struct Product {
    ProductDefinition definition;
    ProductMetadata metadata;
    bool availableToPurchase = false;
    // The latest transaction of this product, when there is one.
    bool hasReceipt = false;
    std::string transactionID;
};

enum class InitializationFailureReason : uint8_t {
    PurchasingUnavailable,
    NoProductsAvailable,
    AppNotKnown
};
enum class PurchaseFailureReason : uint8_t {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown,
};
enum class ProcessingResult : uint8_t { Complete, Pending };

inline std::string_view NameOf(InitializationFailureReason r) {
    constexpr std::string_view n[] = {"PurchasingUnavailable", "NoProductsAvailable",
                                      "AppNotKnown"};
    return n[static_cast<size_t>(r)];
}
inline std::string_view NameOf(PurchaseFailureReason r) {
    constexpr std::string_view n[] = {"PurchasingUnavailable", "ExistingPurchasePending",
                                      "ProductUnavailable",    "SignatureInvalid",
                                      "UserCancelled",         "PaymentDeclined",
                                      "DuplicateTransaction",  "Unknown"};
    return n[static_cast<size_t>(r)];
}

struct PurchaseEvent {
    const Product& purchasedProduct;
};

class StoreController {
  public:
    virtual ~StoreController() = default;
    // The product with that identifier, or null when it is not in the catalogue.
    virtual Product* WithID(std::string_view id) = 0;
    virtual std::vector<Product*> all() = 0;
    virtual void InitiatePurchase(Product& product) = 0;
    // Finishes the unfinished transaction of that product (one answered Pending).
    virtual void ConfirmPendingPurchase(Product& product) = 0;
};

// The App Store's own operations.
class AppStoreExtension {
  public:
    virtual ~AppStoreExtension() = default;
    // Asks the store for the earlier purchases of this player; they arrive through
    // ProcessPurchase, then onDone tells whether the request went through.
    virtual void RestoreTransactions(std::function<void(bool)> onDone) = 0;
};

class ExtensionProvider {
  public:
    virtual ~ExtensionProvider() = default;
    virtual AppStoreExtension& GetAppStoreExtension() = 0;
};

class StoreListener {
  public:
    virtual ~StoreListener() = default;
    virtual void OnInitialized(std::shared_ptr<StoreController> controller,
                               std::shared_ptr<ExtensionProvider> extensions) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason,
                                    const std::string& message) = 0;
    virtual ProcessingResult ProcessPurchase(const PurchaseEvent& event) = 0;
    virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
};

// The store a purchasing module talks to.
struct PurchasingModule {
    std::string storeName;
};

// The catalogue handed to Initialize.
class ConfigurationBuilder {
  public:
    static ConfigurationBuilder Instance(const PurchasingModule& module) {
        return ConfigurationBuilder(module);
    }
    ConfigurationBuilder& AddProduct(std::string id, ProductType type) {
        products_.push_back({std::move(id), type});
        return *this;
    }
    const PurchasingModule& module() const { return module_; }
    const std::vector<ProductDefinition>& products() const { return products_; }

  private:
    explicit ConfigurationBuilder(PurchasingModule m) : module_(std::move(m)) {}
    PurchasingModule module_;
    std::vector<ProductDefinition> products_;
};

class Service {
  public:
    virtual ~Service() = default;
    virtual const PurchasingModule& StandardModule() = 0;
    virtual void Initialize(StoreListener* listener, const ConfigurationBuilder& builder) = 0;
};

// The service of the running game.
Service& Get();

}  // namespace host::purchases
