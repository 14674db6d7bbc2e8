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
    using T = vyk::SplashLoading;
    type.field("sceneToLoad", &T::sceneToLoad)
        .field("fillImag", &T::fillImag)
        .handler("_Loading", &T::_Loading)
        .handler("LoadTutorial", &T::LoadTutorial);
}
