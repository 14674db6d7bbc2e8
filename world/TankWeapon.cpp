/*
 * Passes fire input to a WeaponController: Fire polls the buttons on each update, while FireButton
 * launches without reading any input.
 */
#include "world/TankWeapon.h"

#include "host/input.h"
#include "host/registry.h"

namespace vyk {

void TankWeapon::OnStart() {
    // Overwrites whatever the weapon field held; if none is found, the null tests below turn
    // firing off.
    weapon = gameObject().GetComponentInChildren<host::WeaponController>();
}

void TankWeapon::Fire() {
    if (weapon && host::Input::ButtonHeld("Fire1")) weapon->Launch();
    if (weapon && host::Input::ButtonHeld("Fire2")) weapon->SwitchWeapon();
    if (weapon && host::Input::ButtonDown("O")) weapon->Launch();
}

void TankWeapon::FireButton() {
    if (weapon) weapon->Launch();
}

}  // namespace vyk

VYK_REGISTER_AS(TankWeapon, vyk::TankWeapon, "TankWeapon") {
    VYK_FIELDS(type, weapon);
    VYK_HANDLERS(type, Fire, FireButton);
}
