#include "play/UIGameController.h"

#include <cmath>
#include <string>

#include "host/registry.h"
#include "host/vehicles.h"

namespace vyk {

void UIGameController::OnCreated() {
    runtime = host::Ref<UIGameController>(this);
}

void UIGameController::OnUpdate() {
    if (!EngineForceView.alive()) return;
    const auto cam = host::CarCamera::Instance.get();
    const host::CarController* car =
        cam.alive() && cam->playerCar.alive() ? cam->playerCar.get() : nullptr;
    const int kmh = car ? int(std::lround(std::fabs(car->speed) * 3.6f)) : 0;
    // Written only when it changes: a text set every frame would re-lay its glyphs each time.
    if (kmh == shown_) return;
    shown_ = kmh;
    EngineForceView->text = std::to_string(kmh) + " km/h";
}

}  // namespace vyk

VYK_REGISTER_AS(UIGameController, vyk::UIGameController, "UIGameController") {
    VYK_FIELDS(type, EngineForceView);
    VYK_INSTANCE(type, runtime);
}
