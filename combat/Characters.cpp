/*
 * Keeps the list of character models and answers which one is selected. OnCreated publishes the
 * instance through which other scripts reach the list, and OnStart then rebuilds it from the child
 * objects, so the stored index counts children in their order. The sound and picture methods work
 * apart from the selection.
 */
#include "combat/Characters.h"

#include <string>

#include "data/GameConfiguration.h"
#include "host/minimap.h"
#include "host/registry.h"
#include "host/services.h"

namespace vyk {

namespace {

int SelectedIndex() {
    return GameConfiguration::GetIntegerGameKeyValue(GameConfiguration::characterSelected);
}

// The pointer leads into the list itself, so it holds only until the list changes; an index
// outside the list gives null instead of a bad read.
template <class T>
const T* At(const std::vector<T>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? &list[i] : nullptr;
}

}  // namespace

void Characters::OnCreated() {
    _instance = host::Ref<Characters>(this);
}

void Characters::OnEnabled() {
    // The first enable comes before the list is rebuilt: the scene's list is used then.
    auto map = host::Minimap::Find();
    if (!map) return;
    if (const auto* character = At(Characterlist, SelectedIndex())) map->SetTarget(*character);
}

void Characters::OnStart() {
    index = SelectedIndex();
    Characterlist.clear();
    for (int i = 0; i < transform().childCount(); ++i)
        Characterlist.emplace_back(&transform().GetChild(i).gameObject());
    // All go off before one goes on, so whatever the scene left active cannot stay beside the
    // selected character. With an index outside the list, none is shown.
    for (const auto& character : Characterlist) character->SetActive(false);
    if (const auto* character = At(Characterlist, index)) (*character)->SetActive(true);
    if (const auto* buttons = At(PowersButtons, index); buttons && *buttons)
        (*buttons)->gameObject().SetActive(true);
}

void Characters::EffectsActivate(int) {
    PlayAll(EffectsClip);
}

void Characters::EffectsPunches(int) {
    PlayAll(EffectsPunch);
}

// The clips are started in one pass without waiting, so they sound together. The positions are
// logged even when there is no audio source.
void Characters::PlayAll(const std::vector<host::AudioClip>& clips) {
    for (size_t i = 0; i < clips.size(); ++i) {
        if (SoundEffects) SoundEffects->PlayOneShot(clips[i]);
        host::Log::Write(std::to_string(i));
    }
}

void Characters::ImagesEffect() {
    if (!Effectsimage.empty()) {
        const auto& picture =
            Effectsimage[host::Random::Range(static_cast<int>(Effectsimage.size()))];
        if (picture) picture->gameObject().SetActive(true);
    }
    if (SoundEffects) SoundEffects->PlayOneShot(imageclip);
    StartSequence(EffectOff());
}

host::Sequence Characters::EffectOff() {
    // Every picture goes off in turn, whichever one was shown.
    for (size_t i = 0; i < Effectsimage.size(); ++i) {
        // The wait comes before each picture: with three, they go off after about 0.4, 0.8 and 1.2
        // seconds.
        co_await host::Wait(0.4f);
        // The list may have shrunk during the wait, so the position is checked again.
        if (i < Effectsimage.size() && Effectsimage[i])
            Effectsimage[i]->gameObject().SetActive(false);
    }
}

host::Ref<host::GameObject> Characters::Selected() const {
    const auto* character = At(Characterlist, SelectedIndex());
    return character ? *character : host::Ref<host::GameObject>();
}

}  // namespace vyk

VYK_REGISTER_AS(Characters, vyk::Characters, "Characters") {
    VYK_FIELDS(type, Characterlist, SoundEffects, EffectsClip, Effectsimage, EffectsPunch,
               imageclip, PowersButtons);
    VYK_HANDLERS(type, EffectsActivate, EffectsPunches, ImagesEffect);
    VYK_INSTANCE(type, _instance);
}
