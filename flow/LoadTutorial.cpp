/*
 * Picks the first scene by build index from the saved tutorial flag, which TutorialComplete sets
 * to 1 on confirmation.
 */
#include "flow/LoadTutorial.h"

#include "host/prefs.h"
#include "host/registry.h"
#include "host/scene.h"

namespace vyk {

void LoadTutorial::OnStart() {
    First();
}

void LoadTutorial::First() {
    if (host::Prefs::GetInt("Tutorial") != 0)
        host::Scenes::Load(1);
    else
        host::Scenes::Load(4);
}

}  // namespace vyk

VYK_REGISTER_AS(LoadTutorial, vyk::LoadTutorial, "LoadTutorial") {
    VYK_HANDLERS(type, First);
}
