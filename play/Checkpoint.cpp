#include "play/Checkpoint.h"

#include "host/minimap.h"
#include "host/physics.h"
#include "host/registry.h"
#include "play/GameManager.h"

namespace vyk {

void Checkpoint::OnTriggerEnter(host::Collider& other) {
    if (other.gameObject().tag() != "Player") return;
    CheckpointActivated.Invoke();
    if (GameManager::instance) GameManager::instance->CheckPlay();
    if (auto item = GetComponent<host::MapItem>()) item->DestroyIcon();
}

void Checkpoint::OnReleased() {
    // Subscribers hold their controller; a gone checkpoint lets go of them.
    CheckpointActivated.RemoveAllListeners();
}

}  // namespace vyk

VYK_REGISTER_AS(Checkpoint, vyk::Checkpoint, "Checkpoint") {}
