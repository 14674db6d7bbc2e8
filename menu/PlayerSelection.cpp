/*
 * Pressing a player hides the list and then shows the loading panel; the level number passed in is
 * ignored.
 */
#include "menu/PlayerSelection.h"

#include "host/registry.h"

namespace vyk {

void PlayerSelection::PressPlayer(int /*levelNo*/) {
    host::SetActive(dailPlayerSelection, false);
    host::SetActive(loading, true);
}

}  // namespace vyk

VYK_REGISTER_AS(PlayerSelection, vyk::PlayerSelection, "PlayerSelection") {
    VYK_FIELDS(type, dailPlayerSelection, loading);
    VYK_HANDLERS(type, PressPlayer);
}
