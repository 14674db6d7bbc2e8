/*
 * Switches off the finish marker's animator and renderers when the player enters, then reports the
 * completed level to the GameManager if there is one.
 */
#include "play/LevelComplete.h"

#include "host/animation.h"
#include "host/physics.h"
#include "host/registry.h"
#include "host/render.h"
#include "host/services.h"
#include "play/GameManager.h"
#include "play/Volumes.h"

namespace vyk {

void LevelComplete::OnTriggerEnter(host::Collider& other) {
    // Anything else passes through without touching the marker, so it is still there for the
    // player.
    if (other.gameObject().tag() != "Player") return;
    if (auto animator = gameObject().GetComponentInParent<host::Animator>())
        animator->setEnabled(false);
    // Only components are disabled here; the objects that carry them stay active.
    if (auto renderer = gameObject().GetComponentInParent<host::ShapeRenderer>())
        renderer->setEnabled(false);
    // The marker's parts below the volume (the flag's spinning board) go with it.
    for (const auto& part : gameObject().GetComponentsInChildren<host::ShapeRenderer>())
        part->setEnabled(false);
    if (GameManager::instance) GameManager::instance->LevelComplete();
    host::Log::Write("MeshRenderer");
}

std::vector<std::pair<std::string, std::string>> LevelComplete::Needs() const {
    return VolumeNeeds(*this, {"Player"}, "volume");
}

}  // namespace vyk

VYK_REGISTER_AS(LevelComplete, vyk::LevelComplete, "LevelComplete") {
    type.needs(&vyk::LevelComplete::Needs);
}
