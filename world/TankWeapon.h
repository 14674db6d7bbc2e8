#pragma once
// The tank's guns: held fire buttons launch and switch every frame, the virtual "O" button and a
// UI button launch once.
#include "host/object.h"
#include "host/weapons.h"

namespace vyk {

class TankWeapon : public host::Component {
  public:
    host::Ref<host::WeaponController> weapon;  // found on the tank or its children

    void OnStart() override;
    void OnUpdate() override { Fire(); }

    void Fire();
    void FireButton();
};

}  // namespace vyk
