#pragma once
// The parent of every character model of the level: switches the selected character and its
// power buttons on, points the minimap at it, and plays the power sounds and picture effects.
#include <vector>

#include "host/audio.h"
#include "host/object.h"
#include "host/sequence.h"
#include "host/statics.h"
#include "host/ui.h"

namespace vyk {

class Characters : public host::Component {
  public:
    std::vector<host::Ref<host::GameObject>> Characterlist;
    host::Ref<host::AudioSource> SoundEffects;
    std::vector<host::AudioClip> EffectsClip;
    std::vector<host::Ref<host::Image>> Effectsimage;
    std::vector<host::AudioClip> EffectsPunch;
    host::AudioClip imageclip;
    std::vector<host::Ref<host::Button>> PowersButtons;
    static inline host::Static<host::Ref<Characters>> _instance;

    void OnCreated() override;
    void OnEnabled() override;
    void OnStart() override;

    void EffectsActivate(int i);
    void EffectsPunches(int i);
    void ImagesEffect();

    // The character the player controls now; null when the stored index names none.
    host::Ref<host::GameObject> Selected() const;

  private:
    host::Sequence EffectOff();
    void PlayAll(const std::vector<host::AudioClip>& clips);

    int index = 0;
};

}  // namespace vyk
