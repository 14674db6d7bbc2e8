#pragma once
// Every ad the game shows and everything before the first one: the consent question, the two ad
// networks and analytics, banners, the large banner, interstitials, rewarded videos, app-open ads
// on returning to the foreground; and the in-app purchases.
//
// The manager of the first scene is the one instance (AdsManager::Instance) for the whole run.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/ads.h"
#include "host/object.h"
#include "host/purchases.h"
#include "host/statics.h"

namespace vyk {

class AdsManager : public host::Component,
                   public host::ads::InitializationListener,
                   public host::ads::LoadListener,
                   public host::ads::ShowListener,
                   public host::purchases::StoreListener {
  public:
    // Sample ad units of the first network, for test mode.
    static constexpr std::string_view kSampleBannerId = "ca-app-pub-3940256099942544/6300978111";
    static constexpr std::string_view kSampleInterId = "ca-app-pub-3940256099942544/1033173712";
    static constexpr std::string_view kSampleRewardedId = "ca-app-pub-3940256099942544/5224354917";
    static constexpr std::string_view kSampleAppOpenId = "ca-app-pub-3940256099942544/3419835294";
    // The networks' names in analytics events.
    static constexpr std::string_view kFirstNetworkName = "admob";
    static constexpr std::string_view kSecondNetworkName = "tarn";

    // ---- scene data
    host::ads::AdPosition bannerPosition = host::ads::AdPosition::Bottom;
    host::ads::AdPosition largeBannerPosition = host::ads::AdPosition::Center;
    bool isTestMode = false;
    bool isChildDirected = false;
    bool loadScene = false;
    std::string bannerId;
    std::string interId;
    std::string rewardedId;
    std::string appOpenId;
    std::string largeBannerId;
    host::ads::ScreenOrientation appOpenAdOrientation = host::ads::ScreenOrientation::LandscapeLeft;
    std::string TarnId;
    std::string tarnInterId;
    std::string tarnRewardedId;

    bool usingInApps = false;
    std::vector<std::string> sku;

    bool useConsent = false;
    host::Ref<host::GameObject> consentCanvas;
    std::string privacyPolicyLink;
    // The first network's interstitial loaded (cleared by a failed load, not by a show).
    bool isAdReady = false;

    static inline host::Static<host::Ref<AdsManager>> Instance;

    static inline host::Static<std::shared_ptr<host::purchases::StoreController>> m_StoreController;
    static inline host::Static<std::shared_ptr<host::purchases::ExtensionProvider>>
        m_StoreExtensionProvider;

    // ---- lifecycle
    void OnCreated() override;
    void OnStart() override;
    // Finishes the purchases whose grant reached the disk late.
    void OnUpdate() override;

    // ---- consent
    void OnAcceptConsent();
    void OnDeclineConsent();
    void OnClickPrivacyPolicyBtn();

    // ---- delayed calls
    void LoadAllAds();
    void ShowBanner();
    void LoadScene();

    // ---- banners
    void ShowLargeBanner();
    void HideLargeBanner();
    void HideBanner();

    // ---- interstitials
    void ShowInterstitial();
    // An interstitial from anywhere: nothing when the run has no ads manager.
    static void ShowInterstitialIfAny();
    void ShowTarnInterstital();

    // ---- rewarded videos
    bool isAdmobRewardedVideoAvailable() const;
    void showAdmobRewardedVideo(std::function<void()> successCallBack);
    void ShowRewarded(std::function<void()> successCallBack);
    bool IsRewardedAvailable() const;
    void showRewarded();

    // ---- app-open ads
    void OnAppStateChanged(host::ads::AppState state);

    // ---- purchases
    void InitializeIAP();
    void PurchaseProduct(std::string _sku, std::function<void()> _purchaseSuccessfulCallBack);
    void RemoveAds();
    static void BuyProductID(std::string_view productId);
    void RestorePurchases();
    std::string GetLocalizedPrice(std::string_view sku) const;

    // ---- second network listener
    void OnInitializationComplete() override;
    void OnInitializationFailed(host::ads::InitializationError error,
                                const std::string& message) override;
    void OnUnitLoaded(const std::string& unitId) override;
    void OnUnitFailedToLoad(const std::string& unitId, host::ads::LoadError error,
                            const std::string& message) override;
    void OnShowFailure(const std::string& unitId, host::ads::ShowError error,
                       const std::string& message) override;
    void OnShowStart(const std::string& unitId) override;
    void OnShowClick(const std::string& unitId) override;
    void OnShowComplete(const std::string& unitId, host::ads::ShowCompletionState state) override;

    // ---- store listener
    void OnInitialized(std::shared_ptr<host::purchases::StoreController> controller,
                       std::shared_ptr<host::purchases::ExtensionProvider> extensions) override;
    void OnInitializeFailed(host::purchases::InitializationFailureReason reason) override;
    void OnInitializeFailed(host::purchases::InitializationFailureReason reason,
                            const std::string& message) override;
    host::purchases::ProcessingResult ProcessPurchase(
        const host::purchases::PurchaseEvent& event) override;
    void OnPurchaseFailed(const host::purchases::Product& product,
                          host::purchases::PurchaseFailureReason reason) override;

    // For tests: the flags the networks' reports set.
    bool readyInter() const { return isReadyInter; }
    bool readyRewarded() const { return isReadyRewarded; }
    bool showingAppOpenAd() const { return isShowingAd; }
    bool hasAppOpenAd() const { return appOpenAd != nullptr; }
    bool hasPendingReward() const { return static_cast<bool>(successCallBack); }
    const std::string& pendingProduct() const { return purchaseProduct; }
    // Products paid for and granted whose grant is not on disk yet.
    const std::vector<std::string>& unsavedGrants() const { return unsavedGrants_; }

    // What the player is told while a purchase waits for the disk.
    static constexpr std::string_view kUnsavedPurchaseHeading = "Purchase Not Saved Yet";
    static constexpr std::string_view kUnsavedPurchaseText =
        "Your purchase went through, but the game cannot save it right now. It is saved as soon "
        "as the game can. If the game closes before then, buy it again: you will not pay twice.";

  private:
    std::shared_ptr<host::ads::BannerView> bannerView;
    std::shared_ptr<host::ads::BannerView> largeBannerView;
    std::shared_ptr<host::ads::InterstitialAd> interstitial;
    std::shared_ptr<host::ads::RewardedAd> rewardedAd;
    std::shared_ptr<host::ads::AppOpenAd> appOpenAd;

    std::function<void()> purchaseCallBack;
    std::string purchaseProduct;
    // Products whose grant ran while the disk refused to save it: their transactions are left
    // open (a grant is complete only on disk) and finished once a save gets through. A product
    // delivered again meanwhile is not granted twice.
    std::vector<std::string> unsavedGrants_;

    std::function<void()> successCallBack;
    bool isShowingAd = false;
    bool isReadyInter = false;
    bool isReadyRewarded = false;
    // Whether the current first-network rewarded video carries the earned-reward handler.
    bool rewardHandlerAttached_ = false;

    static bool AdsRemoved();
    void InitializeSDKs();
    void RequestBanner();
    void RequestLargeBanner();
    void LoadInterstitial();
    void LoadTarnInterstital();
    void LoadRewardedAd();
    void LoadTarnRewarded();
    void ShowTarnRewarded(std::function<void()> successCallBack);
    void HandleUserEarnedReward();
    void LoadAppOpenAd();
    void ShowAppOpenAd();
    void InitializePurchasing();
    bool IsInitialized() const;
    bool GrantUnsaved(std::string_view productId) const;
    void TellPurchaseUnsaved(std::string_view productId);
};

}  // namespace vyk
