/*
 * Drives the one shared question popup of the scene: a heading, an instruction, two labelled
 * buttons and the cash text. Callers pass callbacks to a named question, which goes through Preset
 * to SetPopUpDetails; that clears the old listeners, writes the texts, binds the buttons and opens
 * the dialog. A button without a callback closes the dialog, while one with a callback leaves
 * closing to that callback. The questions without parameters supply their own callbacks, opening a
 * web page on yes and closing with an interstitial on no.
 */
#include "menu/MainMenuPopUp.h"

#include <string>
#include <utility>

#include "data/GameConfiguration.h"
#include "host/registry.h"
#include "host/services.h"
#include "monetization/AdsManager.h"

namespace vyk {

namespace {
void SetLabel(const host::Ref<host::Button>& button, const std::string& label) {
    if (!button) return;
    if (auto text = button->gameObject().GetComponentInChildren<host::Text>(true))
        text->text = label;
}
}  // namespace

void MainMenuPopUp::OnStart() {
    // This comes before the duplicate check, so a second popup hides its dialog too before it
    // goes.
    if (Dialog && Dialog->activeSelf()) Dialog->SetActive(false);
    // One popup per scene: a second one removes itself and the first stays the instance.
    if (instance.get().alive() && instance.get().get() != this) {
        host::GameObject::Destroy(host::Ref<host::Component>(this));
        // Returning here keeps the duplicate from adding listeners or replacing the instance.
        return;
    }
    instance = host::Ref<MainMenuPopUp>(this);
    // A popup opened without a request still closes on either button.
    host::Ref<MainMenuPopUp> self(this);
    if (positiveButton) positiveButton->AddListener([self] { self->PositiveButtonCallBack(); });
    if (negativeButton) negativeButton->AddListener([self] { self->NegativeButtonCallBack(); });
}

void MainMenuPopUp::OnEnabled() {
    UpdateText();
}

void MainMenuPopUp::OnDestroyed() {
    // The listeners and the preset callbacks hold this popup; letting go of them frees it.
    ResetPopup();
    openPrivacy_ = openMoreGames_ = openRate_ = nullptr;
}

// Asks one question, replacing whatever was asked before. The object is renamed to popUpName, so
// code should reach the popup through instance rather than look it up by a fixed name. The dialog
// opens last, when texts and buttons already belong to the new question.
void MainMenuPopUp::SetPopUpDetails(const std::string& popUpName, const std::string& heading,
                                    const std::string& positiveButtonText,
                                    const std::string& negativeButtonText,
                                    const std::string& instruction, Callback positiveCall,
                                    Callback negativeCall) {
    // An earlier question's callbacks must not answer this one.
    ResetPopup();
    gameObject().setName(popUpName);
    if (headingText) headingText->text = heading;
    if (instructionText) instructionText->text = instruction;
    SetLabel(positiveButton, positiveButtonText);
    SetLabel(negativeButton, negativeButtonText);
    Bind(positiveButton, std::move(positiveCall), true);
    Bind(negativeButton, std::move(negativeCall), false);
    host::SetActive(Dialog, true);
}

// Gives a button exactly one run-time listener, provided ResetPopup has run first. With a positive
// callback and an empty negative one, Yes runs the callback and leaves the dialog open, while No
// just closes it.
void MainMenuPopUp::Bind(const host::Ref<host::Button>& button, Callback call, bool positive) {
    if (!button) return;
    if (call) {
        // The caller's callback alone: the popup stays open unless it closes it.
        button->AddListener(std::move(call));
        return;
    }
    host::Ref<MainMenuPopUp> self(this);
    if (positive)
        button->AddListener([self] { self->PositiveButtonCallBack(); });
    else
        button->AddListener([self] { self->NegativeButtonCallBack(); });
}

// This also drops the closing listeners added in OnStart; Bind puts them back where a question has
// no callback. Called on its own, it leaves the buttons without run-time listeners until the next
// question.
void MainMenuPopUp::ResetPopup() {
    // Listeners bound in the scene stay; only those added at run time go.
    if (positiveButton) positiveButton->RemoveAllListeners();
    if (negativeButton) negativeButton->RemoveAllListeners();
}

void MainMenuPopUp::PositiveButtonCallBack() {
    host::SetActive(Dialog, false);
}

void MainMenuPopUp::NegativeButtonCallBack() {
    host::SetActive(Dialog, false);
}

void MainMenuPopUp::NegativeReward() {
    host::SetActive(Dialog, false);
}

// The text does not follow the stored cash by itself, so code that changes the cash while the
// popup is enabled has to call this afterwards.
void MainMenuPopUp::UpdateText() {
    if (!ScoreText) return;
    ScoreText->text =
        std::to_string(GameConfiguration::GetIntegerGameKeyValue(GameConfiguration::gameCashKey));
}

bool MainMenuPopUp::isOpen() const {
    return Dialog && Dialog->activeSelf();
}

// The heading serves twice, as the title and as the object's new name: "Rate Us" becomes both.
void MainMenuPopUp::Preset(const std::string& heading, const std::string& instruction,
                           Callback positiveCall, Callback negativeCall) {
    SetPopUpDetails(heading, heading, "Yes", "No", instruction, std::move(positiveCall),
                    std::move(negativeCall));
}

// This and the questions below leave the action to the caller, whose callback also has to close
// the popup if it should go away on Yes.
void MainMenuPopUp::RemoveAds(Callback positiveCall) {
    Preset("Remove Ads", "Do you want to purchase Ads free version ?", std::move(positiveCall));
}

void MainMenuPopUp::UnlockAll(Callback positiveCall) {
    Preset("Unlock All", "Do you want to Unlock all levels and characters ?",
           std::move(positiveCall));
}

void MainMenuPopUp::PrivcyPolicy(Callback positiveCall) {
    Preset("Privacy Policy", "Do you want to review our Privcy Policy ?", std::move(positiveCall));
}

void MainMenuPopUp::MoreGames(Callback positiveCall) {
    Preset("More Games", "Do you want to try more games from our store ?", std::move(positiveCall));
}

void MainMenuPopUp::Rateus(Callback positiveCall) {
    Preset("Rate Us", " Share your valuable feedback with us ?", std::move(positiveCall));
}

void MainMenuPopUp::Exit(Callback positiveCall) {
    Preset("Exit", " Sure! you want to quit ?", std::move(positiveCall));
}

void MainMenuPopUp::WatchVideo(Callback positiveCall) {
    Preset("Watch Ad", "Watch ad to get extra cash to Unlock all levels and characters ?",
           std::move(positiveCall));
}

void MainMenuPopUp::DoubleReward(Callback positiveCall) {
    Preset("Double Reward", "You want to watch ad to double your reward ?",
           std::move(positiveCall));
}

void MainMenuPopUp::FreeGrenades(Callback positiveCall) {
    Preset("Watch Ad", "You want to watch ad to get free Grenades ?", std::move(positiveCall));
}

// The dialog is closed before the ad is requested, so the question is not still open when the
// player returns from it. The callback holds a reference to the popup until ResetPopup removes the
// listener.
MainMenuPopUp::Callback MainMenuPopUp::CloseWithInterstitial() {
    host::Ref<MainMenuPopUp> self(this);
    return [self] {
        self->NegativeButtonCallBack();
        AdsManager::ShowInterstitialIfAny();
    };
}

void MainMenuPopUp::PrivcyPolicy() {
    // The callback is built once and kept. Preset receives a copy, so moving that copy into the
    // button leaves the kept one usable for the next time.
    if (!openPrivacy_) {
        host::Ref<MainMenuPopUp> self(this);
        // The address is read from the field at the click, not when the callback is built, so a
        // later change to the field takes effect. The dialog stays open behind the page.
        openPrivacy_ = [self] { host::App::OpenURL(self->privacyPolicyUrl); };
    }
    Preset("Privacy Policy", "Do you want to review our Privcy Policy ?", openPrivacy_,
           CloseWithInterstitial());
}

void MainMenuPopUp::MoreGames() {
    if (!openMoreGames_) {
        host::Ref<MainMenuPopUp> self(this);
        openMoreGames_ = [self] { host::App::OpenURL(self->moreGamesUrl); };
    }
    Preset("More Games", "Do you want to try more games from our store ?", openMoreGames_,
           CloseWithInterstitial());
}

void MainMenuPopUp::Rateus() {
    if (!openRate_) {
        host::Ref<MainMenuPopUp> self(this);
        // Nothing is put between the two parts, so the field must end exactly where the
        // application identifier is to follow.
        openRate_ = [self] { host::App::OpenURL(self->storeDetailsUrl + host::App::Identifier()); };
    }
    Preset("Rate Us", " Share your valuable feedback with us ?", openRate_,
           CloseWithInterstitial());
}

}  // namespace vyk

VYK_REGISTER_AS(MainMenuPopUp, vyk::MainMenuPopUp, "MainMenuPopUp") {
    VYK_FIELDS(type, headingText, instructionText, positiveButton, negativeButton, Dialog,
               ScoreText, privacyPolicyUrl, moreGamesUrl, storeDetailsUrl);
    VYK_HANDLERS(type, PositiveButtonCallBack, NegativeButtonCallBack, NegativeReward, ResetPopup,
                 UpdateText);
    // These three names are overloaded, so the empty parameter list picks the version a scene
    // button can call without supplying a callback.
    VYK_HANDLER_OF(type, PrivcyPolicy, ());
    VYK_HANDLER_OF(type, MoreGames, ());
    VYK_HANDLER_OF(type, Rateus, ());
    VYK_INSTANCE(type, instance);
}
