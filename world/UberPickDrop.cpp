/*
 * Runs the two stops of the passenger job from one trigger handler that tells them apart by the
 * tag of the collider entered. Each stop freezes the carrier, starts the fade and shows a message;
 * the pick-up also closes its own point and opens the end point, and UberFade later releases the
 * carrier.
 */
#include "world/UberPickDrop.h"

#include "host/minimap.h"
#include "host/physics.h"
#include "host/registry.h"
#include "host/ui.h"
#include "play/GameManager.h"
#include "world/SiitingCar.h"

namespace vyk {

namespace {

void Brief(const char* text) {
    auto& gm = GameManager::instance.get();
    if (!gm) return;
    if (gm->msnPanel) gm->msnPanel->SetActive(true);
    if (gm->gameMsgs) gm->gameMsgs->text = text;
}

// Switches a job point off and takes its icon off the map at once.
void CloseStop(const host::Ref<host::GameObject>& point) {
    // A missing point is skipped, and so is the icon of a point without a MapItem.
    if (!point) return;
    point->SetActive(false);
    if (auto item = point->GetComponent<host::MapItem>()) item->DestroyIcon();
}

}  // namespace

void UberPickDrop::OnTriggerEnter(host::Collider& other) {
    auto& seats = SiitingCar::instance.get();
    if (other.gameObject().tag() == "UberPick") {
        // Frozen before the fade starts; UberFade is what lets go again, so a stop without that
        // sequence would leave the carrier stuck.
        Hold(true);
        StartSequence(UberFade());
        Brief("Drop the Passenger near Ice-Cream Shop. ");
        if (seats) {
            CloseStop(seats->uberPickpoint);
            // Opened only now, so that the drop-off comes into play after the pick-up.
            if (seats->UberEndPoint) seats->UberEndPoint->SetActive(true);
        }
    }
    if (other.gameObject().tag() == "UberDrop") {
        Hold(true);
        StartSequence(UberFade());
        Brief("Mission Successful. ");
        if (seats) CloseStop(seats->UberEndPoint);
    }
}

void UberPickDrop::Hold(bool held) {
    // A kinematic body ignores forces, which is what holds the carrier still.
    if (auto body = GetComponent<host::Rigidbody>()) body->isKinematic = held;
}

host::Sequence UberPickDrop::UberFade() {
    host::Ref<GameManager> gm = GameManager::instance;
    host::Ref<host::Image> image = gm ? gm->pnWait : nullptr;
    if (image) image->CrossFadeAlpha(1, 0, true);
    co_await host::Wait(0.7f);
    // The carrier goes on as the image starts to clear.
    if (image) image->CrossFadeAlpha(0, 2, true);
    Hold(false);
    // Runs at both stops; by the drop-off the passenger is already off, so it changes nothing
    // there.
    if (UberCustomer) UberCustomer->SetActive(false);
}

}  // namespace vyk

VYK_REGISTER_AS(UberPickDrop, vyk::UberPickDrop, "UberPickDrop") {
    VYK_FIELDS(type, UberCustomer);
}
