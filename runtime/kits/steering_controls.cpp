/*
 * Switches on whichever of three steering objects matches the car's control setting, and switches
 * the others off.
 */
#include "host/steering_controls.h"

#include "host/registry.h"
#include "host/vehicles.h"

namespace host {

void SteeringControls::Show() {
    const int setting = CarController::mobileController.get();
    // The order matters: the index is the setting, so 1 is tilt and 2 the wheel, as in
    // CarController::SteerInput.
    const Ref<GameObject>* parts[] = {&arrows, &tilt, &wheel};
    for (int k = 0; k < 3; ++k) {
        const Ref<GameObject>& part = *parts[k];
        // An unknown setting steers by the arrows (the car reads it so).
        const bool on = k == (setting == 1 || setting == 2 ? setting : 0);
        // Unset or destroyed parts are skipped, and SetActive runs only on a change.
        if (part.alive() && part->activeSelf() != on) part->SetActive(on);
    }
}

}  // namespace host

VYK_REGISTER_AS(SteeringControls, host::SteeringControls, "SteeringControls") {
    using S = host::SteeringControls;
    type.field("arrows", &S::arrows).field("tilt", &S::tilt).field("wheel", &S::wheel);
}
