/*
 * Publishes the component through a static reference on creation; one created later takes the
 * place of the earlier.
 */
#include "play/UIGameController.h"

#include "host/registry.h"

namespace vyk {

void UIGameController::OnCreated() {
    runtime = host::Ref<UIGameController>(this);
}

}  // namespace vyk

VYK_REGISTER_AS(UIGameController, vyk::UIGameController, "UIGameController") {
    VYK_FIELDS(type, EngineForceView);
    VYK_INSTANCE(type, runtime);
}
