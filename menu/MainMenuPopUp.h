#pragma once
// The confirmation popup: the one way the game asks the player something. A caller fills in the
// texts and hands over up to two callbacks; each button runs its callback or just closes.
#include <functional>
#include <string>

#include "host/object.h"
#include "host/statics.h"
#include "host/ui.h"

namespace vyk {

class MainMenuPopUp : public host::Component {
  public:
    using Callback = std::function<void()>;

    host::Ref<host::Text> headingText;
    host::Ref<host::Text> instructionText;
    host::Ref<host::Button> positiveButton;  // its label: the first text among its children
    host::Ref<host::Button> negativeButton;
    host::Ref<host::GameObject> Dialog;  // the popup is open exactly while this is active
    host::Ref<host::Text> ScoreText;
    // Addresses that a deployment sets in the scene: the maker's privacy-policy page, the
    // store page that lists the maker's apps, and the store-details address to which the
    // package identifier is appended for this game's own page.
    std::string privacyPolicyUrl;
    std::string moreGamesUrl;
    std::string storeDetailsUrl;
    static inline host::Static<host::Ref<MainMenuPopUp>> instance;

    void OnStart() override;
    void OnEnabled() override;
    void OnDestroyed() override;

    // Shows a question. An empty negative label leaves the negative button shown and blank.
    // Without a callback a button only closes the popup.
    void SetPopUpDetails(const std::string& popUpName, const std::string& heading,
                         const std::string& positiveButtonText,
                         const std::string& negativeButtonText, const std::string& instruction,
                         Callback positiveCall = {}, Callback negativeCall = {});
    void ResetPopup();
    void PositiveButtonCallBack();
    void NegativeButtonCallBack();
    void NegativeReward();
    void UpdateText();
    bool isOpen() const;

    // Preset questions: "Yes" runs the caller's callback, "No" only closes.
    void RemoveAds(Callback positiveCall);
    void UnlockAll(Callback positiveCall);
    void PrivcyPolicy(Callback positiveCall);
    void MoreGames(Callback positiveCall);
    void Rateus(Callback positiveCall);
    void Exit(Callback positiveCall);
    void WatchVideo(Callback positiveCall);
    void DoubleReward(Callback positiveCall);
    void FreeGrenades(Callback positiveCall);
    // Presets with their own callbacks: "Yes" opens the page (the popup stays open behind it),
    // "No" closes and shows an interstitial.
    void PrivcyPolicy();
    void MoreGames();
    void Rateus();

  private:
    void Preset(const std::string& heading, const std::string& instruction, Callback positiveCall,
                Callback negativeCall = {});
    Callback CloseWithInterstitial();
    void Bind(const host::Ref<host::Button>& button, Callback call, bool positive);

    // The three "Yes" callbacks of the parameterless presets, made once.
    Callback openPrivacy_, openMoreGames_, openRate_;
};

}  // namespace vyk
