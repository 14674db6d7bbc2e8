/*
 * Ends the level when an object tagged Player or Helicopter enters the trigger; other tags, or an
 * empty GameManager::instance, change nothing.
 */
#include "play/CheckpointComplete.h"

#include "host/physics.h"
#include "host/registry.h"
#include "play/GameManager.h"

namespace vyk {

void CheckpointComplete::OnTriggerEnter(host::Collider& other) {
    const std::string& tag = other.gameObject().tag();
    if ((tag == "Player" || tag == "Helicopter") && GameManager::instance)
        GameManager::instance->LevelComplete();
}

}  // namespace vyk

VYK_REGISTER_AS(CheckpointComplete, vyk::CheckpointComplete, "CheckpointComplete") {}
