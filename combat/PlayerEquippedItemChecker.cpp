/*
 * Chooses what to watch from the active scene and the selected character. Both are read once per
 * Setup call, so a later change counts only when Setup runs again.
 */
#include "combat/PlayerEquippedItemChecker.h"

#include <string>

#include "combat/Characters.h"
#include "host/registry.h"
#include "host/scene.h"
#include "host/services.h"

namespace vyk {

void PlayerEquippedItemChecker::Setup() {
    const int scene = host::Scenes::ActiveIndex();
    if (scene != kCityScene) {
        Watch(nullptr);
        return;
    }
    host::Log::Write(std::to_string(scene));
    host::Ref<host::ItemManager> manager;
    if (const host::Ref<Characters> characters = Characters::_instance.get(); characters.alive())
        if (const auto character = characters->Selected(); character.alive())
            manager = character->GetComponent<host::ItemManager>();
    // The manager is still null here when the characters, the selection or its item manager is
    // missing.
    Watch(manager);
}

}  // namespace vyk

VYK_REGISTER_AS(PlayerEquippedItemChecker, vyk::PlayerEquippedItemChecker,
                "PlayerEquippedItemChecker") {
    VYK_FIELDS(type, itemManager);
    VYK_INSTANCE(type, instance);
}
