/*
 * Both clearing functions look the animator up afresh on each call, going from the Characters
 * instance through the stored index to the character's ParticleEffect, so a changed selection
 * counts from the next call.
 */
#include "combat/AttackEnd.h"

#include <string>

#include "combat/Characters.h"
#include "combat/ParticleEffect.h"
#include "data/GameConfiguration.h"
#include "host/animation.h"
#include "host/prefs.h"

namespace vyk::AttackEnd {

namespace {

host::Animator* SelectedAnimator() {
    const host::Ref<Characters> characters = Characters::_instance.get();
    if (!characters.alive()) return nullptr;
    // The effects ask every frame: the stored key is spelt once.
    static const std::string key =
        GameConfiguration::PrefixedKey(GameConfiguration::characterSelected);
    // With nothing stored the index is 0, the first character.
    const int index = host::Prefs::GetInt(key, 0);
    const auto& list = characters->Characterlist;
    // Tested before the cast below, which would turn -1 into a huge position; with three
    // characters, 0 to 2 pass and 3 gives null.
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    const host::Ref<host::GameObject>& character = list[static_cast<size_t>(index)];
    if (!character.alive()) return nullptr;
    const host::Ref<ParticleEffect> effect = character->GetComponent<ParticleEffect>();
    if (!effect || !effect->anim.alive()) return nullptr;
    return effect->anim.get();
}

}  // namespace

void Clear(std::initializer_list<const char*> bools) {
    host::Animator* anim = SelectedAnimator();
    if (!anim) return;
    for (const char* name : bools) anim->SetBool(name, false);
}

void ClearFlightBools() {
    host::Animator* anim = SelectedAnimator();
    if (!anim) return;
    for (const char* name : kFlightBools) anim->SetBool(name, false);
}

}  // namespace vyk::AttackEnd
