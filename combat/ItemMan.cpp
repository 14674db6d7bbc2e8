#include "combat/ItemMan.h"

#include "host/registry.h"

namespace vyk {

void ItemMan::OnEnabled() {
    Invoke("Check", 0.5f);
}

void ItemMan::Check() {
    itemManager =
        player.alive() ? player->GetComponent<host::ItemManager>() : host::Ref<host::ItemManager>();
    // Without a checker there is nothing to replace it with: the player's stays.
    const host::Ref<host::EquippedItemChecker> checker = host::EquippedItemChecker::instance.get();
    if (checker.alive()) itemManager = checker->itemManager;
}

}  // namespace vyk

VYK_REGISTER_AS(ItemMan, vyk::ItemMan, "ItemMan") {
    VYK_FIELDS(type, itemManager, player);
    VYK_HANDLERS(type, Check);
}
