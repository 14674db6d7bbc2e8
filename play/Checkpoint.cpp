/*
 * Reacts to the player entering a trigger by telling its subscribers, then the game manager if
 * there is one, and finally removing its own map icon if it has one.
 */
#include "play/Checkpoint.h"

#include "host/minimap.h"
#include "host/physics.h"
#include "host/registry.h"
#include "play/GameManager.h"
#include "play/Volumes.h"

namespace vyk {

void Checkpoint::OnTriggerEnter(host::Collider& other) {
    // Other colliders also reach this trigger, so the tag decides; Needs declares the same
    // "Player" tag.
    if (other.gameObject().tag() != "Player") return;
    CheckpointActivated.Invoke();
    if (GameManager::instance) GameManager::instance->CheckPlay();
    if (auto item = GetComponent<host::MapItem>()) item->DestroyIcon();
}

void Checkpoint::OnReleased() {
    // Subscribers hold their controller; a gone checkpoint lets go of them.
    CheckpointActivated.RemoveAllListeners();
}

std::vector<std::pair<std::string, std::string>> Checkpoint::Needs() const {
    return VolumeNeeds(*this, {"Player"}, "volume");
}

}  // namespace vyk

VYK_REGISTER_AS(Checkpoint, vyk::Checkpoint, "Checkpoint") {
    type.needs(&vyk::Checkpoint::Needs);
}
