/*
 * Puts a player on foot straight into the helicopter's controls on entering the volume, with no
 * button in between. The walking canvases, camera and characters go off, and the minimap turns to
 * Helicop.
 */
#include "world/Helicpter.h"

#include "host/minimap.h"
#include "host/physics.h"
#include "host/registry.h"
#include "world/SiitingCar.h"

namespace vyk {

namespace {}  // namespace

void Helicpter::OnTriggerEnter(host::Collider& other) {
    if (!SiitingCar::OnFoot(other)) return;
    host::SetActive(touchcanvas, true);
    host::SetActive(AimCanvas, false);
    // Without the shared seats the camera and characters stay as they are, while the canvases and
    // map still change.
    if (auto& seats = SiitingCar::instance.get()) {
        host::SetActive(seats->tpscam, false);
        host::SetActive(seats->characters, false);
    }
    host::SetActive(footcanvas, false);
    if (auto map = host::Minimap::Find()) map->SetTarget(Helicop);
}

}  // namespace vyk

VYK_REGISTER_AS(Helicpter, vyk::Helicpter, "Helicpter") {
    VYK_FIELDS(type, AimCanvas, touchcanvas, footcanvas, Helicop);
}
