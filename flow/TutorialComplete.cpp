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
    co_await host::Wait(3.0f);
    if (pop) pop->SetActive(true);
    if (complete) complete->text = "Congratulation Tutorial Complete";
    if (te) te->text = "Complete";
    if (OkButton) OkButton->SetActive(true);
}

void TutorialComplete::OkT() {
    // The gate that sends new players through the tutorial opens for good.
    host::Prefs::SetInt("Tutorial", 1);
    if (pnloading) pnloading->SetActive(true);
    host::Scenes::Load("MainMenu");
}

}  // namespace vyk

VYK_REGISTER_AS(TutorialComplete, vyk::TutorialComplete, "TutorialComplete") {
    using T = vyk::TutorialComplete;
    type.field("pnloading", &T::pnloading)
        .field("pop", &T::pop)
        .field("OkButton", &T::OkButton)
        .field("complete", &T::complete)
        .field("te", &T::te)
        .handler("tcomplete", &T::tcomplete)
        .handler("OkT", &T::OkT)
        .instance("instance", T::instance);
}
