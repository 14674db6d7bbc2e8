#include "menu/CharacterCustomiztaion.h"

#include <string>

#include "data/GameConfiguration.h"
#include "host/registry.h"

namespace vyk {

void CharacterCustomiztaion::OnEnabled() {
    index = GameConfiguration::GetIntegerGameKeyValue(GameConfiguration::characterSelected);
    for (const Character& c : charactor)
        if (c.Model) c.Model->SetActive(false);
    setChar();
}

void CharacterCustomiztaion::setChar() {
    if (index >= 0 && index < int(charactor.size())) {
        const Character& c = charactor[size_t(index)];
        if (c.Model) c.Model->SetActive(true);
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
    using T = vyk::CharacterCustomiztaion;
    type.field("charactor", &T::charactor)
        .field("ScoreText", &T::ScoreText)
        .handler("setChar", &T::setChar)
        .handler("SetCurrentChar", &T::SetCurrentChar)
        .handler("Gun", &T::Gun)
        .handler("Back", &T::Back)
        .handler("GunButton", &T::GunButton)
        .handler("WatchVideo", &T::WatchVideo)
        .handler("UpdateText", &T::UpdateText);
}
