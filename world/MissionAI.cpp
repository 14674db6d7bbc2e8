/*
 * Sets up the level for its mission and keeps the enemy counter on screen. OnStart picks the
 * cameras, canvases and character position by mission, using the objects held by the shared
 * SiitingCar seats, and then points the minimap at the vehicle in missions that begin in one.
 * OnUpdate copies the counter to its label, and MissionDone sets off the blast of Mission11.
 */
#include "world/MissionAI.h"

#include <string>

#include "data/Preferences.h"
#include "host/minimap.h"
#include "host/registry.h"
#include "host/services.h"
#include "host/vehicles.h"
#include "world/SiitingCar.h"

namespace vyk {

// Twelve names in numeric order, one for each mission that OnStart handles.
std::vector<std::string_view> EnumNames(Mission*) {
    return {"Mission1", "Mission2", "Mission3", "Mission4",  "Mission5",  "Mission6",
            "Mission7", "Mission8", "Mission9", "Mission10", "Mission11", "Mission12"};
}

namespace {}  // namespace

void MissionAI::OnCreated() {
    instance = host::Ref<MissionAI>(this);
}

void MissionAI::OnStart() {
    const auto& seats = SiitingCar::instance.get();
    auto counterShown = [this](bool on) {
        if (EnemiesCounter) EnemiesCounter->setEnabled(on);
    };
    switch (mission) {
        case Mission::Mission3:
            // The sequence's first step runs now, before the tank camera is switched on.
            StartSequence(levelcamoff());
            if (seats) {
                host::SetActive(seats->tpscam, false);
                host::SetActive(seats->footcanvas, false);
                host::SetActive(seats->drivecam, false);
                host::SetActive(seats->drivecanvas, false);
                host::SetActive(seats->shooters, false);
                // Must come after the sequence has started, since its first step switches this
                // same camera off; in the other order the mission would begin without the tank
                // view.
                host::SetActive(seats->tankcamnew, true);
                host::SetActive(seats->TankCanvasNew, true);
            }
            break;
        case Mission::Mission4:
            // Moved while the list may still be off, so the characters first appear at the
            // starting point.
            PlaceCharacters();
            host::SetActive(Characterlist, true);
            if (seats) host::SetActive(seats->tpscam, true);
            counterShown(true);
            if (seats) host::SetActive(seats->footcanvas, true);
            break;
        case Mission::Mission6:
            PlaceCharacters();
            host::SetActive(Characterlist, true);
            if (seats) host::SetActive(seats->tpscam, true);
            // Same start as Mission4, but without the counter, and the foot canvas is left as the
            // scene has it.
            counterShown(false);
            break;
        case Mission::Mission12:
            host::SetActive(Characterlist, false);
            if (seats) host::SetActive(seats->tpscam, false);
            counterShown(false);
            if (seats) {
                host::SetActive(seats->footcanvas, false);
                host::SetActive(seats->drivecam, true);
                host::SetActive(seats->drivecanvas, true);
            }
            break;
        // These missions only move the characters; cameras, canvases and the counter's visibility
        // stay as the scene set them.
        case Mission::Mission1:
        case Mission::Mission2:
        case Mission::Mission5:
        case Mission::Mission7:
        case Mission::Mission8:
        case Mission::Mission9:
        case Mission::Mission10:
        case Mission::Mission11:
            PlaceCharacters();
            break;
        default:
            break;
    }
    host::Log::Write("******* Level NO : " + std::to_string(Preferences::Instance().Level()));
    // The map follows what the level starts the player in (the tank, the armored truck, the
    // getaway car), not the character left switched off where the menu put it.
    if (mission == Mission::Mission3 || mission == Mission::Mission7 ||
        mission == Mission::Mission12)
        FollowStartVehicle();
}

// Looks among this object's children for a tank first and a car second, so a mission holding both
// follows the tank. With neither, the map keeps its target.
void MissionAI::FollowStartVehicle() {
    host::Ref<host::GameObject> vehicle;
    if (auto tank = gameObject().GetComponentInChildren<host::TankController>(true))
        vehicle = &tank->gameObject();
    else if (auto car = gameObject().GetComponentInChildren<host::CarController>(true))
        vehicle = &car->gameObject();
    if (!vehicle) return;
    if (auto map = host::GameObject::FindObjectOfType<host::Minimap>(true)) map->SetTarget(vehicle);
}

// Runs up to the wait at once, then switches the intro camera off 3 seconds later.
host::Sequence MissionAI::levelcamoff() {
    if (auto& seats = SiitingCar::instance.get()) host::SetActive(seats->tankcamnew, false);
    co_await host::Wait(3.0f);
    host::SetActive(animcam, false);
}

void MissionAI::OnUpdate() {
    // Rewritten on each update, so code that changes counter need not refresh the label.
    ShowCounter();
}

void MissionAI::ShowCounter() {
    if (EnemiesCounter) EnemiesCounter->text = std::to_string(counter);
}

void MissionAI::MissionDone() {
    switch (mission) {
        case Mission::Mission11:
            // Only a count of exactly 1 sets off the blast: a call with 2 or 0 does nothing.
            if (counter == 1) Blast();
            break;
        case Mission::Mission1:
        case Mission::Mission2:
            host::Log::Write("Mission 1 Done");
            break;
        default:
            break;
    }
}

void MissionAI::Blast() {
    if (!BLAST || !Car) return;
    host::GameObject::Instantiate(BLAST, Car->transform().position(), Car->transform().rotation());
}

// Copies the position only, so the characters keep their rotation. If either object is missing
// they stay where they are.
void MissionAI::PlaceCharacters() {
    if (Characterlist && startingpoint)
        Characterlist->transform().setPosition(startingpoint->transform().position());
}

}  // namespace vyk

VYK_REGISTER_AS(MissionAI, vyk::MissionAI, "MissionAI") {
    VYK_FIELDS(type, EnemiesCounter, counter, startingpoint, Characterlist, animcam, BLAST, Car,
               mission);
    VYK_HANDLERS(type, MissionDone);
    VYK_INSTANCE(type, instance);
}
