#pragma once
// The volume of the whole mix on the settings panel: a slider the player drags and a readout
// beside it. The slider shows the stored volume whenever the panel opens; moving it stores the
// new volume at once and the music and effects play at it.
#include "host/object.h"
#include "host/ui.h"

namespace vyk {

class VolumeSetting : public host::Component {
  public:
    host::Ref<host::Slider> slider;  // 0..1
    host::Ref<host::Text> readout;   // "80%"

    void OnCreated() override;
    void OnEnabled() override;

  private:
    void Show(float volume);
};

}  // namespace vyk
