/*
 * Adds to the inherited background load a handler that goes straight to scene 1 or 4, depending on
 * the saved tutorial flag.
 */
#include "flow/SplashLoading.h"

#include "host/prefs.h"
#include "host/registry.h"

namespace vyk {

void SplashLoading::LoadTutorial() {
    if (host::Prefs::GetInt("Tutorial") != 0)
        host::Scenes::Load(1);
    else
        host::Scenes::Load(4);
}

}  // namespace vyk

VYK_REGISTER_AS(SplashLoading, vyk::SplashLoading, "SplashLoading") {
    VYK_FIELDS(type, sceneToLoad, fillImag);
    VYK_HANDLERS(type, _Loading, LoadTutorial);
}
