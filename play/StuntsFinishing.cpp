/*
 * Completes the level through the game manager when a collider tagged "Player" enters; without a
 * manager the entry is ignored.
 */
#include "play/StuntsFinishing.h"

#include "host/physics.h"
#include "host/registry.h"
#include "play/GameManager.h"

namespace vyk {

void StuntsFinishing::OnTriggerEnter(host::Collider& other) {
    if (other.gameObject().tag() == "Player" && GameManager::instance)
        GameManager::instance->LevelComplete();
}

}  // namespace vyk

VYK_REGISTER_AS(StuntsFinishing, vyk::StuntsFinishing, "StuntsFinishing") {}
