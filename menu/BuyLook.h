#pragma once
// How a buy button looks against the cash: in the scene's colour while the price is within
// reach, a dull red while the cash is short of it, so that a price out of reach reads as such.
// The button still takes the press (the shop then says why it cannot sell). Not a component: a
// shop keeps one for its buy button.
#include "host/math.h"
#include "host/object.h"
#include "host/ui.h"

namespace vyk {

class BuyLook {
  public:
    static constexpr host::Color kShort{0.62f, 0.3f, 0.26f, 1};

    // Sets the button's image to the look; the first call keeps the scene's colour. A fade of
    // the image's own alpha is left to run.
    void Show(const host::Ref<host::Button>& button, bool affordable) {
        auto image = button ? button->GetComponent<host::Image>() : nullptr;
        if (!image) return;
        if (!kept_) sceneColour_ = image->color, kept_ = true;
        host::Color look = affordable ? sceneColour_ : kShort;
        look.a = image->color.a;
        image->color = look;
    }

  private:
    bool kept_ = false;
    host::Color sceneColour_;
};

}  // namespace vyk
