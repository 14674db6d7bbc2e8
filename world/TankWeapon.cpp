/*
 * Looks the weapon controller up once at start, and later calls test it first, so a tank without
 * one ignores its controls.
 */
#include "world/TankWeapon.h"

#include "host/controls.h"
#include "host/input.h"
#include "host/registry.h"

namespace vyk {

void TankWeapon::OnStart() {
    weapon = gameObject().GetComponentInChildren<host::WeaponController>();
}

void TankWeapon::Fire() {
    if (weapon && host::Input::ButtonHeld(host::Controls::Fire1)) weapon->Launch();
    if (weapon && host::Input::ButtonHeld(host::Controls::Fire2)) weapon->SwitchWeapon();
    // Tested apart from Fire1, so one frame can call Launch twice.
    if (weapon && host::Input::ButtonDown(host::Controls::O)) weapon->Launch();
}

void TankWeapon::FireButton() {
    if (weapon) weapon->Launch();
}

}  // namespace vyk

VYK_REGISTER_AS(TankWeapon, vyk::TankWeapon, "TankWeapon") {
    VYK_FIELDS(type, weapon);
    VYK_HANDLERS(type, Fire, FireButton);
}
