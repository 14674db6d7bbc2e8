/*
 * Switches the player between walking and flying. The volume shows the get-in button, and the two
 * button listeners added in OnStart call HeliCopIn and HelicopOut, which swap the controls, the
 * character, the minimap target and the helicopter's controller. Collisions keep a contact count
 * that decides whether getting out is allowed.
 */
#include "world/HelicopterInOut.h"

#include "host/minimap.h"
#include "host/physics.h"
#include "host/registry.h"
#include "host/vehicles.h"
#include "world/Controllers.h"
#include "world/SiitingCar.h"

namespace vyk {

namespace {

void Follow(host::Ref<host::GameObject> target) {
    if (auto map = host::Minimap::Find()) map->SetTarget(std::move(target));
}

void ShowButton(const host::Ref<host::Button>& button, bool on) {
    if (button) button->gameObject().SetActive(on);
}

}  // namespace

void HelicopterInOut::OnStart() {
    host::Ref<HelicopterInOut> self(this);
    if (iIn) iIn->AddListener([self] { self->HeliCopIn(); });
    if (Oout) Oout->AddListener([self] { self->HelicopOut(); });
}

void HelicopterInOut::OnCollisionEnter(const host::Collision&) {
    ++contacts_;
    IsOnGround = true;
}

// With two contacts, losing one leaves 1 and the helicopter stays grounded; losing the second
// gives 0 and it counts as airborne. The guard keeps an exit without a counted enter from pushing
// the count below zero, which would make the next landing count as 0.
void HelicopterInOut::OnCollisionExit(const host::Collision&) {
    if (contacts_ > 0) --contacts_;
    IsOnGround = contacts_ > 0;
}

void HelicopterInOut::OnTriggerEnter(host::Collider& other) {
    if (!SiitingCar::OnFoot(other)) return;
    ShowButton(iIn, true);
    Follow(host::Ref<host::GameObject>(&gameObject()));
}

void HelicopterInOut::OnTriggerExit(host::Collider& other) {
    // The map stays on the helicopter.
    if (SiitingCar::OnFoot(other)) ShowButton(iIn, false);
}

void HelicopterInOut::HeliCopIn() {
    if (auto& controls = Controllers::_instance.get()) controls->Fly(true);
    if (auto character = SiitingCar::SelectedCharacter()) character->SetActive(false);
    Follow(host::Ref<host::GameObject>(&gameObject()));
    ShowButton(Oout, true);
    ShowButton(iIn, false);
    EnableController(true);
    SetMapIcon(false);
}

// Does nothing in the air. The character is moved to the helicopter's first child before being
// switched on, so it appears at the exit point and not where it boarded. Without a child it keeps
// its old position.
void HelicopterInOut::HelicopOut() {
    if (!IsOnGround) return;
    auto character = SiitingCar::SelectedCharacter();
    if (character && transform().childCount() > 0)
        character->transform().setPosition(transform().GetChild(0).position());
    if (character) character->SetActive(true);
    if (auto& controls = Controllers::_instance.get()) controls->Fly(false);
    Follow(character);
    EnableController(false);
    // The icon is removed during flight and made again here, once the map follows the character.
    SetMapIcon(true);
}

void HelicopterInOut::SetMapIcon(bool shown) {
    auto item = GetComponent<host::MapItem>();
    if (!item) return;
    if (shown)
        item->CreateIcon();
    else
        item->DestroyIcon();
}

void HelicopterInOut::EnableController(bool on) {
    if (auto controller = GetComponent<host::HelicopterController>()) controller->setEnabled(on);
}

}  // namespace vyk

VYK_REGISTER_AS(HelicopterInOut, vyk::HelicopterInOut, "HelicopterInOut") {
    VYK_FIELDS(type, iIn, Oout, IsOnGround);
    VYK_HANDLERS(type, HeliCopIn, HelicopOut);
}
