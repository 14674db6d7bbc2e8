/*
 * Passes the entry of a player or helicopter on to GameManager::LevelComplete, and does nothing
 * while no GameManager is registered.
 */
#include "play/CheckpointComplete.h"

#include "host/physics.h"
#include "host/registry.h"
#include "play/GameManager.h"
#include "play/Volumes.h"

namespace vyk {

void CheckpointComplete::OnTriggerEnter(host::Collider& other) {
    const std::string& tag = other.gameObject().tag();
    if ((tag == "Player" || tag == "Helicopter") && GameManager::instance)
        GameManager::instance->LevelComplete();
}

std::vector<std::pair<std::string, std::string>> CheckpointComplete::Needs() const {
    // These tags have to match the ones OnTriggerEnter tests, or the check judges the wrong
    // entrants.
    return VolumeNeeds(*this, {"Player", "Helicopter"}, "volume");
}

}  // namespace vyk

VYK_REGISTER_AS(CheckpointComplete, vyk::CheckpointComplete, "CheckpointComplete") {
    type.needs(&vyk::CheckpointComplete::Needs);
}
