/*
 * Leaves the intro camera on for 4 s from level start, then switches it off if one is assigned.
 */
#include "world/Levefour.h"

#include "host/registry.h"

namespace vyk {

void Levefour::OnStart() {
    StartSequence(CameraToggle());
}

host::Sequence Levefour::CameraToggle() {
    co_await host::Wait(4.0f);
    if (Maincamera) Maincamera->SetActive(false);
}

}  // namespace vyk

VYK_REGISTER_AS(Levefour, vyk::Levefour, "Levefour") {
    VYK_FIELDS(type, Maincamera);
}
