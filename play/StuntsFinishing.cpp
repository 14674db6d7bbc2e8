/*
 * Turns the player's arrival into GameManager::LevelComplete, which in mode 4 also hides the next
 * button on the last stunt course.
 */
#include "play/StuntsFinishing.h"

#include "host/physics.h"
#include "host/registry.h"
#include "play/GameManager.h"
#include "play/Volumes.h"

namespace vyk {

void StuntsFinishing::OnTriggerEnter(host::Collider& other) {
    // Without a registered manager the entry has no effect.
    if (other.gameObject().tag() == "Player" && GameManager::instance)
        GameManager::instance->LevelComplete();
}

std::vector<std::pair<std::string, std::string>> StuntsFinishing::Needs() const {
    return VolumeNeeds(*this, {"Player"}, "volume");
}

}  // namespace vyk

VYK_REGISTER_AS(StuntsFinishing, vyk::StuntsFinishing, "StuntsFinishing") {
    type.needs(&vyk::StuntsFinishing::Needs);
}
