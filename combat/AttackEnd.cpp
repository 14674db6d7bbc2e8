#include "combat/AttackEnd.h"

#include "combat/Characters.h"
#include "combat/ParticleEffect.h"
#include "host/animation.h"

namespace vyk::AttackEnd {

namespace {

host::Animator* SelectedAnimator() {
    const host::Ref<Characters> characters = Characters::_instance.get();
    if (!characters.alive()) return nullptr;
    const host::Ref<host::GameObject> character = characters->Selected();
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
