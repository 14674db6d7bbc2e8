#pragma once
// A live cash readout: the UI text on its object always shows the stored balance. The game
// writes its cash texts only at its own moments (a purchase, the popup's refresh), so a text
// shown later (the HUD, a shop opened after kills and sales) would show an old balance.
#include <cstdint>

#include "host/object.h"
#include "host/ui.h"

namespace vyk {

class CashReadout : public host::Component {
  public:
    void OnStart() override;
    // Shown again at once: what wrote the text while it was off may have left another value.
    void OnEnabled() override;
    void OnLateUpdate() override;

  private:
    void Show();
    host::Ref<host::Text> text_;
    int64_t shown_ = -1;  // none yet: the first frame writes it
};

}  // namespace vyk
