/*
 * Offers a car to a player on foot: entering shows the get-in button and stores the car in the
 * shared SiitingCar seats, leaving hides the button and disables the car's controller. The
 * controller also starts disabled, so the car does not respond until other code enables it.
 */
#include "world/DriveVehicle.h"

#include "host/physics.h"
#include "host/registry.h"
#include "host/vehicles.h"
#include "world/SiitingCar.h"

namespace vyk {

void DriveVehicle::OnStart() {
    Instance = host::Ref<DriveVehicle>(this);
    DisableCar();
    if (button) button->SetActive(false);
    if (Caroutbutton) Caroutbutton->SetActive(false);
}

void DriveVehicle::OnTriggerEnter(host::Collider& other) {
    if (!SiitingCar::OnFoot(other)) return;
    if (button) button->SetActive(true);
    // There is one currentCar for all volumes, so the last one entered decides it. Leaving does
    // not clear it.
    if (SiitingCar::instance) SiitingCar::instance->currentCar = car;
}

void DriveVehicle::OnTriggerExit(host::Collider& other) {
    if (!SiitingCar::OnFoot(other)) return;
    // A player switched off as they take the seat has not walked away from the car.
    if (!other.isActiveAndEnabled()) return;
    DisableCar();
    if (button) button->SetActive(false);
}

void DriveVehicle::DisableCar() {
    if (!car) return;
    if (auto controller = car->GetComponent<host::CarController>()) controller->setEnabled(false);
}

}  // namespace vyk

VYK_REGISTER_AS(DriveVehicle, vyk::DriveVehicle, "DriveVehicle") {
    VYK_FIELDS(type, car, button, AimCanvas, Caroutbutton);
    VYK_INSTANCE(type, Instance);
}
