#pragma once
// A power character's attacks: the power buttons set the animator's attack bools, the attack
// animations switch the effects on through their events and reset the bools, and every effect
// follows its point on the body after each frame.
#include "host/animation.h"
#include "host/object.h"

namespace vyk {

class ParticleEffect : public host::Component {
  public:
    host::Ref<host::GameObject> PlayerRightHandPoint;
    host::Ref<host::GameObject> PlayerLeftHandPoint;
    host::Ref<host::GameObject> PlayerAttchPoint;
    host::Ref<host::GameObject> BlueRayHandOptimized;
    host::Ref<host::GameObject> EffectBlue;
    host::Ref<host::GameObject> Effect20_Hand;
    host::Ref<host::GameObject> EffectIce22;
    host::Ref<host::GameObject> Add;
    host::Ref<host::GameObject> IceAttach;
    host::Ref<host::GameObject> PinkEffect16;
    host::Ref<host::GameObject> Body;
    host::Ref<host::GameObject> RedRayHandOptimized;
    host::Ref<host::GameObject> EffectRed;
    host::Ref<host::GameObject> AdditionalEffect;
    host::Ref<host::Animator> anim;
    host::Ref<host::GameObject> Bag;

    void OnCreated() override;
    void OnEnabled() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnLateUpdate() override;

    // Animation events.
    void BlueEffect();
    void BlueCharacterEffect();
    void PunchCharacterEffectTwo();
    void ActivateIceAttack();
    void AdditionalIceEffect();
    void PinkTypeEffect();
    void RedEffect();
    void RedCharacterEffect();
    void ActivateAdditionalEffect();
    void RaycasterOn();
    void IceAttackFalse();
    void PinkAttackFalse();
    void PinkAttackDelya();
    void AttackReseter();

  private:
    void SetBool(const char* name, bool value);

    bool isOn = false;  // the ice button went down in this frame
};

}  // namespace vyk
