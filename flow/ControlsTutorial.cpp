#include "flow/ControlsTutorial.h"

#include <string>

#include "flow/TutorialComplete.h"
#include "host/registry.h"
#include "host/services.h"

namespace vyk {

namespace {
// Shows step i when the scene has it; a missing step is a scene fault worth a log line.
void ShowStep(const std::vector<host::Ref<host::GameObject>>& steps, int i) {
    if (i < 0 || i >= int(steps.size()) || !steps[i]) {
        host::Log::Error("ControlsTutorial: the scene has no tutorial step " + std::to_string(i));
        return;
    }
    steps[i]->SetActive(true);
}
}  // namespace

void ControlsTutorial::OnStart() {
    _instance = host::Ref<ControlsTutorial>(this);
    host::SetActive(poppup, true);
}

void ControlsTutorial::Ok() {
    host::SetActive(poppup, false);
    ShowStep(Tutorials, 0);
}

void ControlsTutorial::FirstTutorial(bool /*status*/) {
    index += 1;
    if (index > 11) {
        if (TutorialComplete::instance) TutorialComplete::instance->tcomplete();
        return;
    }
    // Earlier steps stay as the scene arranges them.
    ShowStep(Tutorials, index);
    host::Log::Write(std::to_string(index));
}

}  // namespace vyk

VYK_REGISTER_AS(ControlsTutorial, vyk::ControlsTutorial, "ControlsTutorial") {
    VYK_FIELDS(type, Tutorials, index, poppup);
    VYK_HANDLERS(type, Ok, FirstTutorial);
    VYK_INSTANCE(type, _instance);
}
