#include "menu/PlayerSelection.h"

#include "host/registry.h"

namespace vyk {

void PlayerSelection::PressPlayer(int /*levelNo*/) {
    if (dailPlayerSelection) dailPlayerSelection->SetActive(false);
    if (loading) loading->SetActive(true);
}

}  // namespace vyk

VYK_REGISTER_AS(PlayerSelection, vyk::PlayerSelection, "PlayerSelection") {
    using T = vyk::PlayerSelection;
    type.field("dailPlayerSelection", &T::dailPlayerSelection)
        .field("loading", &T::loading)
        .handler("PressPlayer", &T::PressPlayer);
}
