/*
 * Forwards the first press to the running tutorial; the press is used up even when no tutorial is
 * registered.
 */
#include "flow/StatusCheck.h"

#include "flow/ControlsTutorial.h"
#include "host/registry.h"

namespace vyk {

void StatusCheck::BtnFn() {
    if (status) return;
    if (ControlsTutorial::_instance) ControlsTutorial::_instance->FirstTutorial(true);
    status = true;
}

}  // namespace vyk

VYK_REGISTER_AS(StatusCheck, vyk::StatusCheck, "StatusCheck") {
    VYK_FIELDS(type, status);
    VYK_HANDLERS(type, BtnFn);
}
