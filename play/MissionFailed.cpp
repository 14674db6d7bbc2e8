/*
 * Reports a lost level to the game manager when a collider tagged "Player" enters; without a
 * manager, nothing happens.
 */
#include "play/MissionFailed.h"

#include "host/physics.h"
#include "host/registry.h"
#include "play/GameManager.h"

namespace vyk {

void MissionFailed::OnTriggerEnter(host::Collider& other) {
    if (other.gameObject().tag() == "Player" && GameManager::instance)
        GameManager::instance->GameOver();
}

}  // namespace vyk

VYK_REGISTER_AS(MissionFailed, vyk::MissionFailed, "MissionFailed") {}
