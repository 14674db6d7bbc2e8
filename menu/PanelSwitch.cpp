#include "menu/PanelSwitch.h"

#include "host/registry.h"

namespace vyk {

void PanelSwitch::Show(host::Ref<host::GameObject> panel) {
    if (panel) panel->SetActive(true);
}

void PanelSwitch::Hide(host::Ref<host::GameObject> panel) {
    if (panel) panel->SetActive(false);
}

}  // namespace vyk

VYK_REGISTER_AS(PanelSwitch, vyk::PanelSwitch, "PanelSwitch") {
    type.handler("Show", &vyk::PanelSwitch::Show).handler("Hide", &vyk::PanelSwitch::Hide);
}
