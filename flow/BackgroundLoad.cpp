#include "flow/BackgroundLoad.h"

#include "host/services.h"
#include "host/time.h"
#include "host/tween.h"

namespace vyk {

void BackgroundLoad::OnStart() {
    host::Time::setTimeScale(1);
    async = host::Scenes::LoadAsync(sceneToLoad);
    if (!async) return;  // the scene is not in the build list; the host logged it
    async->setAllowSceneActivation(false);
    _Loading();
}

void BackgroundLoad::_Loading() {
    if (!async) return;
    host::Ref<BackgroundLoad> self(this);
    float progress = async->progress();
    if (progress >= 0.9f) {
        host::Tween::FillAmount(fillImag, 1.0f, 1.0f, [self] {
            self->BeforeActivation();
            self->async->setAllowSceneActivation(true);
        });
    } else {
        // A load that never reaches 0.9 keeps polling, every 1.5 s, without limit.
        host::Tween::FillAmount(fillImag, progress, 1.0f,
                                [self] { self->Invoke("_Loading", 0.5f); });
    }
}

}  // namespace vyk
