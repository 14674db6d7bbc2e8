/*
 * Both handlers pass the panel named by a scene binding straight to host::SetActive, and the
 * component keeps no state.
 */
#include "menu/PanelSwitch.h"

#include "host/registry.h"

namespace vyk {

void PanelSwitch::Show(host::Ref<host::GameObject> panel) {
    host::SetActive(panel, true);
}

void PanelSwitch::Hide(host::Ref<host::GameObject> panel) {
    host::SetActive(panel, false);
}

}  // namespace vyk

VYK_REGISTER_AS(PanelSwitch, vyk::PanelSwitch, "PanelSwitch") {
    VYK_HANDLERS(type, Show, Hide);
}
