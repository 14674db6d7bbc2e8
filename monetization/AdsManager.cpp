/*
 * Runs the ads and in-app purchases from one component that stays alive across scene loads.
 * Start-up goes through the consent answer to InitializeSDKs, which starts both networks and then,
 * by delayed calls, loads the ads, shows the banner and may change the scene. Show methods pick an
 * ad by what is loaded and ask for a replacement; the second network reports back through the
 * listener methods, which set the ready flags the show methods read. Both networks share one
 * reward callback slot. Purchases keep one product and one grant as pending, and a transaction is
 * completed only after the preferences are saved.
 */
#include "monetization/AdsManager.h"

#include <algorithm>
#include <utility>

#include "host/analytics.h"
#include "host/prefs.h"
#include "host/registry.h"
#include "host/scene.h"
#include "host/services.h"
#include "menu/MainMenuPopUp.h"

namespace vyk {

using host::analytics::AdAction;
using host::analytics::AdType;

namespace {

void SendAdEvent(AdAction action, AdType type, std::string_view network,
                 std::string_view placement) {
    host::analytics::Get().AdEvent(action, type, network, placement);
}

// "{0}" and "{1}" of a message replaced by the arguments.
std::string Format(std::string text, std::string_view a0, std::string_view a1 = {}) {
    // Only the first occurrence of each placeholder is replaced, and 3 is the length of "{0}".
    // "reason: {0}" with "timeout" becomes "reason: timeout"; a "{1}" without a second argument
    // becomes empty.
    if (auto p = text.find("{0}"); p != std::string::npos) text.replace(p, 3, a0);
    if (auto p = text.find("{1}"); p != std::string::npos) text.replace(p, 3, a1);
    return text;
}

}  // namespace

// Banner requests and both interstitial show methods ask this first; rewarded videos and app-open
// ads do not. The match is exact and in lower case, so any other stored value counts as ads still
// on. RemoveAds writes the value through its purchase grant.
bool AdsManager::AdsRemoved() {
    return host::Prefs::GetString("RemoveAds") == "true";
}

// ---- start-up and consent -------------------------------------------------------------------

void AdsManager::OnCreated() {
    // The first manager is the one for the whole run; a later one is left as it is.
    if (!Instance.get()) {
        Instance = host::Ref<AdsManager>(this);
        // The delayed calls, the network listeners and the pending purchases all live in this
        // object, so it has to outlast the scene it was created in.
        host::GameObject::DontDestroyOnLoad(host::Ref<host::GameObject>(&gameObject()));
    }
}

void AdsManager::OnStart() {
    // Analytics runs before, and whatever, the consent answer.
    host::analytics::Get().Start();
    // Without the consent question the networks start at once, and neither consent preference is
    // read or written.
    if (!useConsent) {
        InitializeSDKs();
        return;
    }
    // Both answer handlers write "False" here, so this value means the question has been answered.
    // The capital letter matters in these comparisons, unlike the lower-case "true" of
    // "RemoveAds".
    if (host::Prefs::GetString("FirstTime") == "False") {
        // Asked on an earlier start: apply the stored answer.
        if (host::Prefs::GetString("Consent") == "True")
            OnAcceptConsent();
        else
            OnDeclineConsent();
        return;
    }
    // First start: nothing else starts until the player answers.
    consentCanvas->SetActive(true);
}

// Serves both the player's answer and the stored answer replayed by OnStart. A replay writes the
// same two values again, so it changes nothing in the preferences.
void AdsManager::OnAcceptConsent() {
    host::Prefs::SetString("Consent", "True");
    host::Prefs::SetString("FirstTime", "False");
    host::SetActive(consentCanvas, false);
    InitializeSDKs();
}

void AdsManager::OnDeclineConsent() {
    host::Prefs::SetString("Consent", "False");
    host::Prefs::SetString("FirstTime", "False");
    host::SetActive(consentCanvas, false);
    // Either answer starts the networks the same way.
    InitializeSDKs();
}

void AdsManager::OnClickPrivacyPolicyBtn() {
    host::App::OpenURL(privacyPolicyLink);
}

void AdsManager::InitializeSDKs() {
    host::ads::First().Initialize([](const host::ads::InitializationStatus&) {});
    if (isChildDirected) {
        host::ads::RequestConfiguration c;
        c.maxAdContentRating = host::ads::ContentRating::G;
        host::ads::First().SetRequestConfiguration(c);
    }
    // Passing this object as the listener brings the result to OnInitializationComplete or
    // OnInitializationFailed, which only log it; the delayed calls below are made either way.
    host::ads::Second().Initialize(TarnId, isTestMode, this);
    // Give the networks time to start before asking them for ads.
    Invoke("LoadAllAds", 2);
    // The delays keep an order: LoadAllAds at 2 creates the banner view that ShowBanner expects at
    // 3, and the scene changes at 6. The methods are given as strings, so renaming one means
    // changing it here and in the handler list at the end.
    Invoke("ShowBanner", 3);
    Invoke("LoadScene", 6);
}

// Does nothing unless the scene data sets loadScene, so a manager placed in a scene that should
// stay open can leave the flag off.
void AdsManager::LoadScene() {
    if (loadScene) host::Scenes::Load(1);
}

void AdsManager::LoadAllAds() {
    RequestBanner();
    RequestLargeBanner();
    LoadInterstitial();
    LoadTarnInterstital();
    LoadRewardedAd();
    LoadTarnRewarded();
    LoadAppOpenAd();
    // Shows only if an app-open ad is already loaded.
    ShowAppOpenAd();
    host::ads::First().AppStateChanged() +=
        [self = host::Ref<AdsManager>(this)](host::ads::AppState s) { self->OnAppStateChanged(s); };
    // The store controller stays null until OnInitialized delivers it, and until then BuyProductID
    // returns without doing anything. With usingInApps off, InitializeIAP is the way to start the
    // store.
    if (usingInApps) InitializePurchasing();
}

// ---- banners --------------------------------------------------------------------------------

void AdsManager::RequestBanner() {
    // Once ads are removed no view is created, which is why the show and hide methods check the
    // pointer before using it.
    if (AdsRemoved()) return;
    bannerView =
        host::ads::First().CreateBannerView(isTestMode ? std::string(kSampleBannerId) : bannerId,
                                            host::ads::AdSize::Banner(), bannerPosition);
    // Sample ads earn nothing: revenue is reported for real units only.
    if (!isTestMode) host::analytics::Get().SubscribeImpressionRevenue(*bannerView, bannerId);
    bannerView->LoadAd(host::ads::AdRequest{});
}

void AdsManager::ShowBanner() {
    if (bannerView) bannerView->Show();
    SendAdEvent(AdAction::Show, AdType::Banner, kFirstNetworkName, bannerId);
}

void AdsManager::RequestLargeBanner() {
    if (AdsRemoved()) return;
    largeBannerView = host::ads::First().CreateBannerView(
        isTestMode ? std::string(kSampleBannerId) : largeBannerId,
        host::ads::AdSize::MediumRectangle(), largeBannerPosition);
    largeBannerView->LoadAd(host::ads::AdRequest{});
    // It waits hidden until a loading screen or a panel asks for it.
    largeBannerView->Hide();
}

void AdsManager::ShowLargeBanner() {
    if (largeBannerView) largeBannerView->Show();
    SendAdEvent(AdAction::Show, AdType::Offerwall, kFirstNetworkName, largeBannerId);
}

void AdsManager::HideLargeBanner() {
    if (largeBannerView) largeBannerView->Hide();
    // A fresh one for the next time (none once ads are removed).
    RequestLargeBanner();
}

// Keeps the view, unlike HideLargeBanner, so a later ShowBanner brings the same banner back
// without a new request.
void AdsManager::HideBanner() {
    if (bannerView) bannerView->Hide();
}

// ---- interstitials --------------------------------------------------------------------------

void AdsManager::LoadInterstitial() {
    interstitial =
        host::ads::First().CreateInterstitial(isTestMode ? std::string(kSampleInterId) : interId);
    if (!isTestMode) host::analytics::Get().SubscribeImpressionRevenue(*interstitial, interId);
    interstitial->LoadAd(host::ads::AdRequest{});
    host::Ref<AdsManager> self(this);
    // These handlers only keep isAdReady up to date. The show methods do not read it; they ask the
    // ad object itself through IsLoaded.
    interstitial->OnAdLoaded += [self] { self->isAdReady = true; };
    interstitial->OnAdFailedToLoad +=
        [self](const host::ads::AdError&) { self->isAdReady = false; };
}

// The result arrives later in OnUnitLoaded or OnUnitFailedToLoad, which set or clear isReadyInter.
// Nothing is returned here.
void AdsManager::LoadTarnInterstital() {
    host::Log::Write("Loading Ad: " + tarnInterId);
    host::ads::Second().Load(tarnInterId, this);
}

void AdsManager::ShowInterstitialIfAny() {
    if (Instance) Instance->ShowInterstitial();
}

// Prefers the first network and falls back to the second. If neither has an ad, this call shows
// nothing and does not show one later when a load finishes; the caller simply carries on.
void AdsManager::ShowInterstitial() {
    if (AdsRemoved()) return;
    if (interstitial && interstitial->IsLoaded()) {
        interstitial->Show();
        // Puts a new ad object in the member, so the next IsLoaded check is about the replacement
        // and not the ad just shown.
        LoadInterstitial();
    } else if (isReadyInter) {
        host::ads::Second().Show(tarnInterId, this);
        LoadTarnInterstital();
    } else {
        // Nothing to show: ask both networks for the next time.
        LoadInterstitial();
        LoadTarnInterstital();
    }
}

// The same steps as ShowInterstitial with the networks swapped: the second network is tried first
// and the first is the fallback.
void AdsManager::ShowTarnInterstital() {
    if (AdsRemoved()) return;
    if (isReadyInter) {
        host::ads::Second().Show(tarnInterId, this);
        LoadTarnInterstital();
    } else if (interstitial && interstitial->IsLoaded()) {
        interstitial->Show();
        LoadInterstitial();
    } else {
        LoadTarnInterstital();
        LoadInterstitial();
    }
}

// ---- rewarded videos ------------------------------------------------------------------------

void AdsManager::LoadRewardedAd() {
    rewardedAd = host::ads::First().CreateRewardedAd(isTestMode ? std::string(kSampleRewardedId)
                                                                : rewardedId);
    // The earned-reward handler belongs to the ad object. A new object has none, so the flag is
    // reset together with the object and the next show attaches one.
    rewardHandlerAttached_ = false;
    if (!isTestMode) host::analytics::Get().SubscribeImpressionRevenue(*rewardedAd, rewardedId);
    rewardedAd->LoadAd(host::ads::AdRequest{});
    // Rewarded or not, a closed video makes room for the next one.
    rewardedAd->OnAdClosed += [self = host::Ref<AdsManager>(this)] { self->LoadRewardedAd(); };
}

void AdsManager::LoadTarnRewarded() {
    host::Log::Write("Loading Ad: " + tarnRewardedId);
    host::ads::Second().Load(tarnRewardedId, this);
}

bool AdsManager::isAdmobRewardedVideoAvailable() const {
    return rewardedAd && rewardedAd->IsLoaded();
}

// The callback is kept only when a video is loaded. Otherwise it is dropped without being called
// and a failed show is reported, so a caller must not wait for it.
void AdsManager::showAdmobRewardedVideo(std::function<void()> cb) {
    if (isAdmobRewardedVideoAvailable()) {
        // Replaces a callback left by an earlier show whose reward was not earned.
        successCallBack = std::move(cb);
        // One handler per ad object is enough, because it reads successCallBack when the reward
        // arrives. Showing the same object twice with a second handler would report one reward
        // twice.
        if (!rewardHandlerAttached_) {
            rewardedAd->OnUserEarnedReward +=
                [self = host::Ref<AdsManager>(this)](const host::ads::Reward&) {
                    self->HandleUserEarnedReward();
                };
            rewardHandlerAttached_ = true;
        }
        rewardedAd->Show();
        SendAdEvent(AdAction::Show, AdType::RewardedVideo, kFirstNetworkName, rewardedId);
    } else {
        SendAdEvent(AdAction::FailedShow, AdType::RewardedVideo, kFirstNetworkName, rewardedId);
    }
}

void AdsManager::HandleUserEarnedReward() {
    if (!successCallBack) return;
    // Taken before it runs: it runs once, and a show it starts keeps its own callback.
    auto cb = std::move(successCallBack);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly; the
    // check at the top relies on an empty slot meaning that no reward is due.
    successCallBack = nullptr;
    cb();
    LoadRewardedAd();
}

// Uses the same callback slot as the first network, so a callback still waiting there is replaced.
// The reward is paid in OnShowComplete, and the callback is dropped if no video is ready.
void AdsManager::ShowTarnRewarded(std::function<void()> cb) {
    if (!isReadyRewarded) return;
    SendAdEvent(AdAction::Show, AdType::RewardedVideo, kSecondNetworkName, tarnRewardedId);
    successCallBack = std::move(cb);
    host::ads::Second().Show(tarnRewardedId, this);
}

// Tries the first network, then the second. With neither ready it only asks both for a video and
// drops the callback, so callers that need to know beforehand can ask IsRewardedAvailable.
void AdsManager::ShowRewarded(std::function<void()> cb) {
    if (isAdmobRewardedVideoAvailable()) {
        showAdmobRewardedVideo(std::move(cb));
    } else if (isReadyRewarded) {
        ShowTarnRewarded(std::move(cb));
        LoadTarnRewarded();
    } else {
        LoadRewardedAd();
        LoadTarnRewarded();
    }
}

// Tests the same two conditions as ShowRewarded, so true means that a call made now would take one
// of its two show branches.
bool AdsManager::IsRewardedAvailable() const {
    return isAdmobRewardedVideoAvailable() || isReadyRewarded;
}

// Takes no argument so that it can be listed as a handler. It uses the first network only, and its
// reward is just a log line.
void AdsManager::showRewarded() {
    showAdmobRewardedVideo([] { host::Log::Write("Rewarded video has been rewareded"); });
}

// ---- app-open ads ---------------------------------------------------------------------------

void AdsManager::LoadAppOpenAd() {
    host::ads::First().LoadAppOpenAd(
        isTestMode ? std::string(kSampleAppOpenId) : appOpenId, appOpenAdOrientation,
        host::ads::AdRequest{},
        [self = host::Ref<AdsManager>(this)](std::shared_ptr<host::ads::AppOpenAd> ad,
                                             const host::ads::AdError* error) {
            // Both cases count as failure: an error, or no ad without an error. In the second case
            // the logged reason is empty, as there is no message to read.
            if (error || !ad) {
                // Not retried: app-open ads stop for the rest of the run.
                host::Log::Write(Format("Failed to load the ad. (reason: {0})",
                                        error ? error->message : std::string()));
                return;
            }
            self->appOpenAd = std::move(ad);
        });
}

void AdsManager::OnAppStateChanged(host::ads::AppState state) {
    if (state == host::ads::AppState::Foreground) ShowAppOpenAd();
}

void AdsManager::ShowAppOpenAd() {
    // Returns when no ad has been loaded yet, and also while one is on screen, so coming back to
    // the foreground during an ad does not show it again.
    if (!appOpenAd || isShowingAd) return;
    host::Ref<AdsManager> self(this);
    appOpenAd->OnAdDismissed += [self] {
        host::Log::Write("Closed app open ad");
        // The old ad is dropped before the next is requested. In the other order, a load that
        // answered at once would have its new ad cleared here.
        self->appOpenAd = nullptr;
        self->isShowingAd = false;
        self->LoadAppOpenAd();
    };
    appOpenAd->OnAdFailedToPresent += [self](const host::ads::AdError& e) {
        host::Log::Write(Format("Failed to present the ad (reason: {0})", e.message));
        self->appOpenAd = nullptr;
        self->LoadAppOpenAd();
    };
    appOpenAd->OnAdPresented += [self] {
        host::Log::Write("Displayed app open ad");
        self->isShowingAd = true;
    };
    appOpenAd->OnAdImpressionRecorded += [] { host::Log::Write("Recorded ad impression"); };
    appOpenAd->OnAdPaid += [](const host::ads::AdValue& v) {
        host::Log::Write(Format("Received paid event. (currency: {0}, value: {1}", v.currencyCode,
                                std::to_string(v.value)));
    };
    appOpenAd->Show();
}

// ---- second network reports -----------------------------------------------------------------

void AdsManager::OnInitializationComplete() {
    host::Log::Write("Tarn ads initialization complete.");
}

void AdsManager::OnInitializationFailed(host::ads::InitializationError error,
                                        const std::string& message) {
    host::Log::Write("Tarn ads initialization failed: " + std::string(host::ads::NameOf(error)) +
                     " - " + message);
}

// One listener serves both units of the second network, so each report is matched by unit id; an
// id that is neither of the two is ignored.
void AdsManager::OnUnitLoaded(const std::string& unitId) {
    if (unitId == tarnInterId) isReadyInter = true;
    if (unitId == tarnRewardedId) isReadyRewarded = true;
}

// Does not retry. The next request comes from a show method that finds nothing ready on either
// network, or from one that has just shown an ad of this network.
void AdsManager::OnUnitFailedToLoad(const std::string& unitId, host::ads::LoadError,
                                    const std::string&) {
    if (unitId == tarnInterId) {
        isReadyInter = false;
        SendAdEvent(AdAction::FailedShow, AdType::Interstitial, kSecondNetworkName, tarnInterId);
    }
    if (unitId == tarnRewardedId) isReadyRewarded = false;
}

// Both units are logged, but only the rewarded one is also sent to analytics as a failed show.
void AdsManager::OnShowFailure(const std::string& unitId, host::ads::ShowError error,
                               const std::string& message) {
    host::Log::Write("Error showing Ad Unit " + unitId + ": " +
                     std::string(host::ads::NameOf(error)) + " - " + message);
    if (unitId == tarnRewardedId)
        SendAdEvent(AdAction::FailedShow, AdType::RewardedVideo, kSecondNetworkName,
                    tarnRewardedId);
}

void AdsManager::OnShowStart(const std::string&) {}
void AdsManager::OnShowClick(const std::string&) {}

void AdsManager::OnShowComplete(const std::string& unitId, host::ads::ShowCompletionState state) {
    using host::ads::ShowCompletionState;
    if ((unitId == tarnInterId && state == ShowCompletionState::Skipped) ||
        state == ShowCompletionState::Completed)
        isReadyInter = false;
    if (unitId == tarnRewardedId && state == ShowCompletionState::Completed) {
        // Only a video watched to the end pays.
        if (successCallBack) {
            // Taken out before it runs, as in HandleUserEarnedReward, so a show started by the
            // callback can store its own without it being cleared afterwards.
            auto cb = std::move(successCallBack);
            successCallBack = nullptr;
            cb();
        }
        LoadTarnRewarded();
        isReadyRewarded = false;
    }
}

// ---- purchases ------------------------------------------------------------------------------

bool AdsManager::IsInitialized() const {
    // OnInitialized sets both pointers, so before the store has started neither is there and the
    // methods that need them must stop.
    return m_StoreController.get() != nullptr && m_StoreExtensionProvider.get() != nullptr;
}

void AdsManager::InitializeIAP() {
    InitializePurchasing();
}

void AdsManager::InitializePurchasing() {
    auto& service = host::purchases::Get();
    auto builder = host::purchases::ConfigurationBuilder::Instance(service.StandardModule());
    // The product ids come from the scene's sku list, and BuyProductID later looks products up by
    // id, so the strings passed to PurchaseProduct have to match these exactly.
    for (const auto& id : sku) builder.AddProduct(id, host::purchases::ProductType::Consumable);
    service.Initialize(this, builder);
}

void AdsManager::PurchaseProduct(std::string _sku,
                                 std::function<void()> _purchaseSuccessfulCallBack) {
    // The product and its grant are stored before the purchase starts, because ProcessPurchase
    // compares the delivery with them. There is one slot: if "a" is requested and then "b" before
    // "a" is delivered, "a" no longer matches and its transaction stays open.
    purchaseProduct = std::move(_sku);
    purchaseCallBack = std::move(_purchaseSuccessfulCallBack);
    BuyProductID(purchaseProduct);
}

void AdsManager::RemoveAds() {
    purchaseProduct = "remove_ads";
    // The grant changes the preference that AdsRemoved reads. It does not save; ProcessPurchase
    // does that after running it and completes the purchase only if the save succeeds.
    purchaseCallBack = [] { host::Prefs::SetString("RemoveAds", "true"); };
    BuyProductID(purchaseProduct);
}

void AdsManager::BuyProductID(std::string_view productId) {
    auto& controller = m_StoreController.get();
    // A purchase that cannot start ends silently, here or when the product is unknown or
    // unavailable. The caller gets no result, and the pending product and grant stay set.
    if (!controller || !m_StoreExtensionProvider.get()) return;
    host::purchases::Product* product = controller->WithID(productId);
    if (product && product->availableToPurchase) controller->InitiatePurchase(*product);
}

void AdsManager::RestorePurchases() {
    // Off iOS the answer is the same whether or not the store has started.
    if (host::App::Platform() != "ios") {
        host::Log::Write("RestorePurchases FAIL. Not supported on this platform. Current = " +
                         host::App::Platform());
        return;
    }
    if (!IsInitialized()) return;
    // The result is only logged; this callback grants nothing.
    m_StoreExtensionProvider.get()->GetAppStoreExtension().RestoreTransactions([](bool result) {
        host::Log::Write(std::string("RestorePurchases continuing: ") +
                         (result ? "True" : "False") +
                         ". If no further messages, no purchases available to restore.");
    });
}

// Returns "0" when the store has not started, the product is unknown or its price text is empty,
// so callers always get something to display.
std::string AdsManager::GetLocalizedPrice(std::string_view id) const {
    if (!IsInitialized()) return "0";
    const host::purchases::Product* product = m_StoreController.get()->WithID(id);
    if (!product || product->metadata.localizedPriceString.empty()) return "0";
    return product->metadata.localizedPriceString;
}

void AdsManager::OnInitialized(std::shared_ptr<host::purchases::StoreController> controller,
                               std::shared_ptr<host::purchases::ExtensionProvider> extensions) {
    // Kept in static members so that the static BuyProductID can reach the store without a manager
    // instance.
    m_StoreController = std::move(controller);
    m_StoreExtensionProvider = std::move(extensions);
}

void AdsManager::OnInitializeFailed(host::purchases::InitializationFailureReason) {
    host::Log::Write("Failed");
}

void AdsManager::OnInitializeFailed(host::purchases::InitializationFailureReason,
                                    const std::string&) {
    host::Log::Write("Failed");
}

// The return value decides whether the store may forget the transaction. Suppose "x" is delivered
// while the disk refuses writes: the grant runs, the save fails, "x" joins unsavedGrants_ and the
// answer is Pending. If "x" is delivered again once saving works, the grant is skipped, "x" leaves
// the list and the answer is Complete.
host::purchases::ProcessingResult AdsManager::ProcessPurchase(
    const host::purchases::PurchaseEvent& event) {
    const std::string& id = event.purchasedProduct.definition.id;
    // Delivered again while its grant waits for the disk: the grant is in memory already.
    if (GrantUnsaved(id)) {
        if (host::Prefs::Save()) {
            // Only this id is removed, although the save covered every grant. The others still
            // have open transactions, and OnUpdate confirms those with the store.
            std::erase(unsavedGrants_, id);
            host::Log::Write("purchase of " + id + " saved");
            return host::purchases::ProcessingResult::Complete;
        }
        TellPurchaseUnsaved(id);
        return host::purchases::ProcessingResult::Pending;
    }
    // Both parts are needed: the id shows that the stored grant belongs to this product, and
    // calling an empty std::function would throw.
    if (id == purchaseProduct && purchaseCallBack) {
        // Run from a copy: the grant stays set, and a grant that starts another purchase does
        // not replace itself while it runs.
        const auto grant = purchaseCallBack;
        grant();
        // Complete only once the grant is on disk: the store forgets a completed purchase, so
        // a grant lost with the process would be lost for good.
        if (host::Prefs::Save()) return host::purchases::ProcessingResult::Complete;
        unsavedGrants_.push_back(id);
        TellPurchaseUnsaved(id);
        return host::purchases::ProcessingResult::Pending;
    }
    // Paid for but not the product now asked for (or asked for without a grant): keep the
    // transaction open rather than lose it. The store reports it again when the player next asks
    // for that product, which then matches and is granted.
    return host::purchases::ProcessingResult::Pending;
}

// ProcessPurchase asks this before granting, which keeps one purchase from being granted twice and
// its id from being listed twice.
bool AdsManager::GrantUnsaved(std::string_view productId) const {
    return std::find(unsavedGrants_.begin(), unsavedGrants_.end(), productId) !=
           unsavedGrants_.end();
}

void AdsManager::TellPurchaseUnsaved(std::string_view productId) {
    const std::string cause = host::Prefs::SaveProblem();
    // The cause is added only when there is one: "purchase of x not saved yet: disk full", or the
    // same line without the colon and cause.
    host::Log::Write("purchase of " + std::string(productId) + " not saved yet" +
                     (cause.empty() ? std::string() : ": " + cause));
    // Without a menu pop-up the log line is the only notice; the purchase itself is handled the
    // same way.
    if (!MainMenuPopUp::instance) return;
    host::Ref<MainMenuPopUp> popup(MainMenuPopUp::instance);
    const std::string heading(kUnsavedPurchaseHeading);
    popup->SetPopUpDetails(heading, heading, "OK", "", std::string(kUnsavedPurchaseText));
}

void AdsManager::OnUpdate() {
    // The empty check comes first, so a normal update never touches the disk. While a grant is
    // waiting, each update tries the save again.
    if (unsavedGrants_.empty() || !host::Prefs::Save()) return;
    // Every grant is on disk now: the store may forget those purchases.
    const std::vector<std::string> saved = std::exchange(unsavedGrants_, {});
    auto& controller = m_StoreController.get();
    // The loop runs over a separate list that was swapped out beforehand, so an id added to
    // unsavedGrants_ while a purchase is being confirmed cannot disturb it and waits for the next
    // update.
    for (const std::string& id : saved) {
        host::Log::Write("purchase of " + id + " saved");
        if (!controller) continue;
        if (host::purchases::Product* p = controller->WithID(id))
            controller->ConfirmPendingPurchase(*p);
    }
}

void AdsManager::OnPurchaseFailed(const host::purchases::Product&,
                                  host::purchases::PurchaseFailureReason) {
    // Nothing to do: no grant, no message; the pending product stays set.
}

}  // namespace vyk

VYK_REGISTER_AS(AdsManager, vyk::AdsManager, "AdsManager") {
    // These are the values read from scene data by name. The ready flags, the loaded ads and the
    // pending purchase are left out because they belong to the run.
    VYK_FIELDS(type, bannerPosition, largeBannerPosition, isTestMode, isChildDirected, loadScene,
               bannerId, interId, rewardedId, appOpenId, largeBannerId, appOpenAdOrientation,
               TarnId, tarnInterId, tarnRewardedId, usingInApps, sku, useConsent, consentCanvas,
               privacyPolicyLink, isAdReady);
    // Methods that scene events and delayed calls reach by name; the three names used in
    // InitializeSDKs have to stay in this list.
    VYK_HANDLERS(type, OnAcceptConsent, OnDeclineConsent, OnClickPrivacyPolicyBtn, LoadAllAds,
                 ShowBanner, LoadScene, ShowLargeBanner, HideLargeBanner, HideBanner,
                 ShowInterstitial, ShowTarnInterstital, showRewarded, InitializeIAP, RemoveAds,
                 RestorePurchases);
    VYK_INSTANCE(type, Instance);
}
