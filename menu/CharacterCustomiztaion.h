#pragma once
// The customization screen: shows the selected character.
#include <vector>

#include "host/object.h"
#include "host/registry.h"
#include "host/ui.h"

namespace vyk {

class CharacterCustomiztaion : public host::Component {
  public:
    struct Character {
        host::Ref<host::GameObject> Model;

        static void Fields(host::RecordBuilder<Character>& r) { VYK_FIELDS(r, Model); }
    };

    std::vector<Character> charactor;
    host::Ref<host::Text> ScoreText;

    void OnEnabled() override;

    void setChar();
    void SetCurrentChar(int i);
    void Gun(int j);
    void Back();
    void UpdateText();
    // Bound in the scene; they do nothing.
    void GunButton() {}
    void WatchVideo() {}

    int current() const { return index; }
    // The element of charactor that is the current character, -1 before one is set.
    int currentCharacter() const { return currentChar; }

  private:
    int currentChar = -1;
    int index = 0;
    int score = 10000;  // held, never read
    int GunIndex = 0;   // held, never read
};

}  // namespace vyk
