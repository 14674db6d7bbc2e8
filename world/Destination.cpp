/*
 * Ends the drive in two stages: entering freezes the car and calls CarOut at once, while the
 * PlayerActive sequence covers the change with the wait image and later switches off the driving
 * rig and camera.
 */
#include "world/Destination.h"

#include "host/physics.h"
#include "host/registry.h"
#include "host/services.h"
#include "host/ui.h"
#include "world/SiitingCar.h"

namespace vyk {

void Destination::OnTriggerEnter(host::Collider& other) {
    if (other.gameObject().tag() != "Player") return;
    host::Log::Write("Car Triggered");
    // Kinematic bodies ignore forces, so the car stays put until PlayerActive releases it after
    // the half-second wait.
    SetCarKinematic(true);
    StartSequence(PlayerActive());
    if (SiitingCar::instance) SiitingCar::instance->CarOut();
}

host::Sequence Destination::PlayerActive() {
    host::Ref<host::Image> image = pnWait ? pnWait->GetComponent<host::Image>() : nullptr;
    if (image) image->CrossFadeAlpha(1, 0, true);
    co_await host::Wait(0.5f);
    // The fade runs on for 2 s while the lines below execute immediately.
    if (image) image->CrossFadeAlpha(0, 2, true);
    if (carrig) carrig->SetActive(false);
    if (drivecam) drivecam->SetActive(false);
    SetCarKinematic(false);
}

void Destination::SetCarKinematic(bool kinematic) {
    if (!car) return;
    if (auto body = car->GetComponent<host::Rigidbody>()) body->isKinematic = kinematic;
}

}  // namespace vyk

VYK_REGISTER_AS(Destination, vyk::Destination, "Destination") {
    VYK_FIELDS(type, drivecam, carrig, car, pnWait);
}
