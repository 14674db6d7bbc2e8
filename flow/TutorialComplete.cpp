/*
 * Ends the tutorial in two stages: ControlsTutorial calls tcomplete after its last step, which
 * shows the popup after a delay, and OkT then saves completion and leaves.
 */
#include "flow/TutorialComplete.h"

#include "host/prefs.h"
#include "host/registry.h"
#include "host/scene.h"

namespace vyk {

void TutorialComplete::OnCreated() {
    instance = host::Ref<TutorialComplete>(this);
}

void TutorialComplete::tcomplete() {
    StartSequence(Complete());
}

host::Sequence TutorialComplete::Complete() {
    // The popup and its button appear three seconds after the last step.
    co_await host::Wait(3.0f);
    host::SetActive(pop, true);
    if (complete) complete->text = "Congratulation Tutorial Complete";
    if (te) te->text = "Complete";
    host::SetActive(OkButton, true);
}

void TutorialComplete::OkT() {
    // The gate that sends new players through the tutorial opens for good.
    host::Prefs::SetInt("Tutorial", 1);
    // Shown before the load is requested, to cover the scene change.
    host::SetActive(pnloading, true);
    host::Scenes::Load("MainMenu");
}

}  // namespace vyk

VYK_REGISTER_AS(TutorialComplete, vyk::TutorialComplete, "TutorialComplete") {
    VYK_FIELDS(type, pnloading, pop, OkButton, complete, te);
    VYK_HANDLERS(type, tcomplete, OkT);
    VYK_INSTANCE(type, instance);
}
