#pragma once
// A live cash readout: the UI text on its object always shows the stored balance. The HUD's
// cash sits beside texts that the game refreshes at its own moments (the popup's, the shops'),
// and this one must follow every change, whoever makes it.
#include <cstdint>

#include "host/object.h"
#include "host/ui.h"

namespace vyk {

class CashReadout : public host::Component {
  public:
    void OnStart() override;
    void OnLateUpdate() override;

  private:
    void Show();
    host::Ref<host::Text> text_;
    int64_t shown_ = -1;  // none yet: the first frame writes it
};

}  // namespace vyk
