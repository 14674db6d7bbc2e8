/*
 * Turns the player's entry into GameManager::GameOver, and ignores other tags or a scene without a
 * registered manager.
 */
#include "play/MissionFailed.h"

#include "host/physics.h"
#include "host/registry.h"
#include "play/GameManager.h"
#include "play/Volumes.h"

namespace vyk {

void MissionFailed::OnTriggerEnter(host::Collider& other) {
    if (other.gameObject().tag() == "Player" && GameManager::instance)
        GameManager::instance->GameOver();
}

std::vector<std::pair<std::string, std::string>> MissionFailed::Needs() const {
    // The tag repeats the one tested in OnTriggerEnter; change both together.
    return VolumeNeeds(*this, {"Player"}, "volume");
}

}  // namespace vyk

VYK_REGISTER_AS(MissionFailed, vyk::MissionFailed, "MissionFailed") {
    type.needs(&vyk::MissionFailed::Needs);
}
