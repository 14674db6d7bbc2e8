// The vehicles' moving parts: a car's wheels roll and steer, a tank's road wheels roll with
// their side of the hull, a helicopter's rotors spin with its engine. Posed every fixed step after
// the physics forces, so headless runs show them too.
#include <algorithm>
#include <cmath>

#include "host/physics.h"
#include "host/vehicles.h"

namespace host {

namespace {

constexpr float kStep = 0.02f;

Ref<GameObject> Named(GameObject& root, const char* name) {
    Transform* t = root.transform().Find(name);
    return t ? Ref<GameObject>(&t->gameObject()) : Ref<GameObject>();
}

float Wrap(float degrees) {
    degrees = std::fmod(degrees, 360.0f);
    return degrees < 0 ? degrees + 360 : degrees;
}

}  // namespace

void CarController::PoseWheels() {
    if (!wheelsFound_) {
        wheelsFound_ = true;
        if (wheels.empty())
            for (const char* n : {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"})
                wheels.push_back(Named(gameObject(), n));
        wheelRest_.clear();
        for (const auto& w : wheels)
            wheelRest_.push_back(w.alive() ? w->transform().localRotation() : Quaternion());
    }
    // The same steering as the tyres' grip: it eases with speed.
    const float ease = Mathf::Clamp01(std::fabs(speed) / std::max(topSpeed, 0.1f));
    const float angle = steer * Mathf::Lerp(maxSteerAngle, highSpeedSteerAngle, ease);
    const float spin =
        Wrap(wheelSpin + speed / std::max(wheelRadius, 0.01f) * Mathf::Rad2Deg * kStep);
    // A parked car's wheels stay as they are.
    if (spin == wheelSpin && angle == steerAngle) return;
    wheelSpin = spin;
    steerAngle = angle;
    const Quaternion roll = Quaternion::Euler(spin, 0, 0);
    const Quaternion turned = Quaternion::Euler(0, angle, 0) * roll;
    for (size_t i = 0; i < wheels.size() && i < wheelRest_.size(); ++i) {
        if (!wheels[i].alive()) continue;
        wheels[i]->transform().setLocalRotation((i < 2 ? turned : roll) * wheelRest_[i]);
    }
}

void TankController::RollWheels() {
    if (!wheelsFound_) {
        wheelsFound_ = true;
        if (wheels.empty())
            for (const auto& c : gameObject().children())
                if (c.alive() && c->name().rfind("Wheel", 0) == 0) wheels.push_back(c);
        wheelRest_.clear();
        for (const auto& w : wheels)
            wheelRest_.push_back(w.alive() ? w->transform().localRotation() : Quaternion());
        wheelRoll_.assign(wheels.size(), 0.0f);
    }
    const Ref<Rigidbody> rb = GetComponent<Rigidbody>();
    if (!rb || rb->IsSleeping()) return;
    const Vector3 fwd = transform().forward();
    for (size_t i = 0; i < wheels.size() && i < wheelRest_.size(); ++i) {
        if (!wheels[i].alive()) continue;
        Transform& w = wheels[i]->transform();
        // The ground speed under this wheel: the hull's speed and its turn at the wheel's side.
        const float v = Vector3::Dot(rb->GetPointVelocity(w.position()), fwd);
        const float roll =
            Wrap(wheelRoll_[i] + v / std::max(wheelRadius, 0.01f) * Mathf::Rad2Deg * kStep);
        if (roll == wheelRoll_[i]) continue;
        wheelRoll_[i] = roll;
        w.setLocalRotation(Quaternion::Euler(roll, 0, 0) * wheelRest_[i]);
    }
}

void HelicopterController::SpinRotors() {
    if (!rotorsFound_) {
        rotorsFound_ = true;
        if (!rotor) rotor = Named(gameObject(), "Rotor");
        if (!tailRotor) tailRotor = Named(gameObject(), "Tail Rotor");
        if (rotor.alive()) rotorRest_ = rotor->transform().localRotation();
        if (tailRotor.alive()) tailRest_ = tailRotor->transform().localRotation();
    }
    if (engine <= 0) return;
    rotorAngle = Wrap(rotorAngle + rotorSpeed * engine * kStep);
    if (rotor.alive())
        rotor->transform().setLocalRotation(Quaternion::Euler(0, rotorAngle, 0) * rotorRest_);
    if (tailRotor.alive())
        tailRotor->transform().setLocalRotation(Quaternion::Euler(rotorAngle, 0, 0) * tailRest_);
}

}  // namespace host
