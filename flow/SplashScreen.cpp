/*
 * Starts a sequence that waits one second without blocking, then loads the menu scene by name.
 */
#include "flow/SplashScreen.h"

#include "host/registry.h"
#include "host/scene.h"

namespace vyk {

void SplashScreen::OnStart() {
    StartSequence(ToMenu());
}

host::Sequence SplashScreen::ToMenu() {
    co_await host::Wait(1.0f);
    host::Scenes::Load("MainMenu");
}

}  // namespace vyk

VYK_REGISTER_AS(SplashScreen, vyk::SplashScreen, "SplashScreen") {}
