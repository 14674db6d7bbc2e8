#include "data/CashReadout.h"

#include <string>

#include "data/GameConfiguration.h"
#include "host/registry.h"

namespace vyk {

void CashReadout::OnStart() {
    text_ = GetComponent<host::Text>();
    Show();
}

void CashReadout::OnEnabled() {
    if (!text_.alive()) text_ = GetComponent<host::Text>();
    shown_ = -1;
    Show();
}

void CashReadout::OnLateUpdate() {
    Show();
}

// Written only when the balance changed, so a steady frame builds no string.
void CashReadout::Show() {
    if (!text_.alive()) return;
    const int32_t cash = GameConfiguration::GetIntegerPrefsValue(GameConfiguration::gameCashKey);
    if (cash == shown_) return;
    shown_ = cash;
    text_->text = std::to_string(cash);
}

}  // namespace vyk

VYK_REGISTER_AS(CashReadout, vyk::CashReadout, "CashReadout") {}
