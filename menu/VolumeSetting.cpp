/*
 * Ties a slider and a percentage label to the stored volume.
 */
#include "menu/VolumeSetting.h"

#include <cmath>
#include <string>

#include "data/GameConfiguration.h"
#include "host/registry.h"

namespace vyk {

void VolumeSetting::OnCreated() {
    if (!slider) return;
    host::Ref<VolumeSetting> self(this);
    slider->onValueChanged.AddListener([self](float v) {
        GameConfiguration::SetVolume(v);
        // Reads the volume back, so the label shows what is stored, not the raw slider value.
        self->Show(GameConfiguration::StoredVolume());
    });
}

void VolumeSetting::OnEnabled() {
    const float volume = GameConfiguration::StoredVolume();
    // Skips the listener, so opening the panel does not store the volume again.
    if (slider) slider->SetValueWithoutNotify(volume);
    Show(volume);
}

void VolumeSetting::Show(float volume) {
    // Rounds to the nearest percent: 0.256 shows as 26%.
    if (readout) readout->text = std::to_string(int(std::lround(volume * 100))) + "%";
}

}  // namespace vyk

VYK_REGISTER_AS(VolumeSetting, vyk::VolumeSetting, "VolumeSetting") {
    VYK_FIELDS(type, slider, readout);
}
