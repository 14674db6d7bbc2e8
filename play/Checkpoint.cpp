#include "play/Checkpoint.h"

#include "host/physics.h"
#include "host/registry.h"
#include "play/GameManager.h"
#include "play/MapIcon.h"

namespace vyk {

void Checkpoint::OnTriggerEnter(host::Collider& other) {
    if (other.gameObject().tag() != "Player") return;
    CheckpointActivated.Invoke();
    if (GameManager::instance) GameManager::instance->CheckPlay();
    RemoveMapIcon(gameObject());
}

void Checkpoint::OnReleased() {
    // Subscribers hold their controller; a gone checkpoint lets go of them.
    CheckpointActivated.RemoveAllListeners();
}

}  // namespace vyk

VYK_REGISTER_AS(Checkpoint, vyk::Checkpoint, "Checkpoint") {}
