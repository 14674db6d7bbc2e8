/*
 * Turns power button presses into animator bools and animation callbacks into visible effects.
 * OnUpdate only sets the bools; the handlers registered at the bottom switch effects on or clear
 * bools again, and OnLateUpdate then moves the effects to their points. Enabling the component is
 * the one moment that hides the effects, so an effect switched on stays on as far as this class is
 * concerned.
 */
#include "combat/ParticleEffect.h"

#include <string_view>

#include "flow/GunSelection.h"
#include "host/controls.h"
#include "host/input.h"
#include "host/registry.h"

namespace vyk {

namespace {

void SwitchOn(const host::Ref<host::GameObject>& effect) {
    if (effect) effect->SetActive(true);
}

// An effect follows its point (position only) while both are set.
void Follow(const host::Ref<host::GameObject>& effect, const host::Ref<host::GameObject>& point) {
    if (effect && point) effect->transform().setPosition(point->transform().position());
}

struct Attack {
    std::string_view button;  // the virtual button
    const char* parameter;
};
// OnUpdate and AttackReseter both walk this table, so a new row is set and cleared without further
// code.
constexpr Attack kAttacks[] = {
    {host::Controls::H, "Attack"},    {host::Controls::U, "PunchAttack"},
    {host::Controls::L, "IceAttack"}, {host::Controls::K, "PinkAttack"},
    {host::Controls::O, "RedAttack"},
};

}  // namespace

void ParticleEffect::OnCreated() {
    anim = GetComponent<host::Animator>();
}

void ParticleEffect::OnEnabled() {
    // The list holds addresses of the fields, hence the double dereference; a field left unset is
    // skipped.
    for (const auto* effect : {&EffectBlue, &BlueRayHandOptimized, &Effect20_Hand, &EffectIce22,
                               &Add, &PinkEffect16, &EffectRed, &RedRayHandOptimized})
        if (*effect) (*effect)->SetActive(false);
}

void ParticleEffect::OnStart() {
    // Mode 1 shows the bag and mode 3 hides it; with another mode it stays as the scene left it.
    const int mode = GunSelection::Mode();
    if (!Bag) return;
    if (mode == 1) Bag->SetActive(true);
    if (mode == 3) Bag->SetActive(false);
}

void ParticleEffect::OnUpdate() {
    // The loop does not stop at the first match, so two buttons pressed in one frame set both
    // bools.
    for (const auto& attack : kAttacks) {
        if (!host::Input::ButtonDown(attack.button)) continue;
        SetBool(attack.parameter, true);
        if (attack.button == host::Controls::L) isOn = true;
    }
}

void ParticleEffect::OnLateUpdate() {
    Follow(EffectBlue, PlayerAttchPoint);
    Follow(BlueRayHandOptimized, PlayerRightHandPoint);
    Follow(Effect20_Hand, PlayerAttchPoint);
    // Runs after the attach point on purpose of order: with both points set the right hand wins,
    // and the attach point counts only when the hand point is missing.
    Follow(Effect20_Hand, PlayerRightHandPoint);
    // The ice effect is placed once per press and then stays behind while the body moves on,
    // unlike the effects around it, which are moved each frame.
    if (isOn) {
        Follow(EffectIce22, IceAttach);
        isOn = false;
    }
    Follow(PinkEffect16, Body);
    Follow(EffectRed, PlayerAttchPoint);
    Follow(RedRayHandOptimized, PlayerRightHandPoint);
}

void ParticleEffect::BlueEffect() {
    SwitchOn(EffectBlue);
}
void ParticleEffect::BlueCharacterEffect() {
    SwitchOn(BlueRayHandOptimized);
}
void ParticleEffect::PunchCharacterEffectTwo() {
    SwitchOn(Effect20_Hand);
}
void ParticleEffect::ActivateIceAttack() {
    SwitchOn(EffectIce22);
}
void ParticleEffect::AdditionalIceEffect() {
    SwitchOn(Add);
}
void ParticleEffect::PinkTypeEffect() {
    SwitchOn(PinkEffect16);
}
void ParticleEffect::RedEffect() {
    SwitchOn(EffectRed);
}
void ParticleEffect::RedCharacterEffect() {
    SwitchOn(RedRayHandOptimized);
}
void ParticleEffect::ActivateAdditionalEffect() {}
void ParticleEffect::RaycasterOn() {}
void ParticleEffect::IceAttackFalse() {
    SetBool("IceAttack", false);
}
void ParticleEffect::PinkAttackFalse() {
    SetBool("PinkAttack", false);
}
void ParticleEffect::PinkAttackDelya() {
    SetBool("PinkAttack", false);
}
void ParticleEffect::AttackReseter() {
    // Also clears Attack, PunchAttack and RedAttack, which have no reset handler of their own.
    for (const auto& attack : kAttacks) SetBool(attack.parameter, false);
}

void ParticleEffect::SetBool(const char* name, bool value) {
    if (anim) anim->SetBool(name, value);
}

}  // namespace vyk

VYK_REGISTER_AS(ParticleEffect, vyk::ParticleEffect, "ParticleEffect") {
    VYK_FIELDS(type, PlayerRightHandPoint, PlayerLeftHandPoint, PlayerAttchPoint,
               BlueRayHandOptimized, EffectBlue, Effect20_Hand, EffectIce22, Add, IceAttach,
               PinkEffect16, Body, RedRayHandOptimized, EffectRed, AdditionalEffect, anim, Bag);
    VYK_HANDLERS(type, BlueEffect, BlueCharacterEffect, PunchCharacterEffectTwo, ActivateIceAttack,
                 AdditionalIceEffect, PinkTypeEffect, RedEffect, RedCharacterEffect,
                 ActivateAdditionalEffect, RaycasterOn, IceAttackFalse, PinkAttackFalse,
                 PinkAttackDelya, AttackReseter);
}
