/*
 * Shows the tank's get-in button while a player on foot stands in the volume, and hides it at the
 * start and on leaving. Colliders that SiitingCar::OnFoot rejects change nothing.
 */
#include "world/DriveTank.h"

#include "host/physics.h"
#include "host/registry.h"
#include "world/SiitingCar.h"

namespace vyk {

void DriveTank::OnStart() {
    // Set at start, so the static is not filled by this component before then, and a tank that
    // starts later replaces it.
    _instnce = host::Ref<DriveTank>(this);
    if (TankIn) TankIn->gameObject().SetActive(false);
}

void DriveTank::OnTriggerEnter(host::Collider& other) {
    if (SiitingCar::OnFoot(other)) ButtonACTIVATION();
}

void DriveTank::OnTriggerExit(host::Collider& other) {
    if (SiitingCar::OnFoot(other) && TankIn) TankIn->gameObject().SetActive(false);
}

void DriveTank::ButtonACTIVATION() {
    if (TankIn) TankIn->gameObject().SetActive(true);
}

}  // namespace vyk

VYK_REGISTER_AS(DriveTank, vyk::DriveTank, "DriveTank") {
    VYK_FIELDS(type, TankIn, TankOut, Aimcanvas);
    VYK_HANDLERS(type, ButtonACTIVATION);
    VYK_INSTANCE(type, _instnce);
}
