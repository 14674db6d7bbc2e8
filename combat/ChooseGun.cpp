/*
 * Switches on the one object that belongs to the chosen gun mode, once at start. Modes count from
 * 1 and entries from 0, so mode 2 takes entry 1; another value changes nothing.
 */
#include "combat/ChooseGun.h"

#include "flow/GunSelection.h"
#include "host/registry.h"
#include "world/SiitingCar.h"

namespace vyk {

namespace {
void SwitchOn(const std::vector<host::Ref<host::GameObject>>& modes, size_t entry) {
    if (entry < modes.size() && modes[entry]) modes[entry]->SetActive(true);
}
}  // namespace

void ChooseGun::OnStart() {
    const int mode = GunSelection::Mode();
    switch (mode) {
        case 1:
            SwitchOn(Modes, 0);
            // Only mode 1 also switches off the car's drive camera, if there is one.
            if (const host::Ref<SiitingCar> car = SiitingCar::instance.get();
                car.alive() && car->drivecam)
                car->drivecam->SetActive(false);
            break;
        case 2:
            SwitchOn(Modes, 1);
            break;
        case 3:
            SwitchOn(Modes, 2);
            break;
        default:
            break;
    }
}

}  // namespace vyk

VYK_REGISTER_AS(ChooseGun, vyk::ChooseGun, "ChooseGun") {
    VYK_FIELDS(type, Modes);
}
