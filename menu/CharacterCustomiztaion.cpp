/*
 * Shows the stored character's model and the cash total each time the screen is enabled. Enabling
 * reads the selection again, hides the models, and lets setChar turn one back on and rewrite the
 * cash text.
 */
#include "menu/CharacterCustomiztaion.h"

#include <string>

#include "data/GameConfiguration.h"
#include "host/registry.h"

namespace vyk {

void CharacterCustomiztaion::OnEnabled() {
    index = GameConfiguration::GetIntegerGameKeyValue(GameConfiguration::characterSelected);
    // setChar only turns a model on, so without this loop an earlier choice would stay visible
    // beside the new one.
    for (const Character& c : charactor) host::SetActive(c.Model, false);
    setChar();
}

void CharacterCustomiztaion::setChar() {
    // With three characters, an index of 3 shows no model and leaves currentChar as it was; the
    // cash text is still written.
    if (index >= 0 && index < int(charactor.size())) {
        const Character& c = charactor[size_t(index)];
        host::SetActive(c.Model, true);
        currentChar = index;
    }
    UpdateText();
}

void CharacterCustomiztaion::SetCurrentChar(int i) {
    // Only the record changes; nothing is shown or hidden.
    if (i >= 0 && i < int(charactor.size())) currentChar = i;
}

void CharacterCustomiztaion::Gun(int j) {
    GunIndex = j;
}

void CharacterCustomiztaion::Back() {
    gameObject().SetActive(false);
}

void CharacterCustomiztaion::UpdateText() {
    if (ScoreText)
        ScoreText->text = std::to_string(
            GameConfiguration::GetIntegerGameKeyValue(GameConfiguration::gameCashKey));
}

}  // namespace vyk

VYK_REGISTER_AS(CharacterCustomiztaion, vyk::CharacterCustomiztaion, "CharacterCustomiztaion") {
    VYK_FIELDS(type, charactor, ScoreText);
    VYK_HANDLERS(type, setChar, SetCurrentChar, Gun, Back, GunButton, WatchVideo, UpdateText);
}
