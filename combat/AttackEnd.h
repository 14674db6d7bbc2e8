#pragma once
// The attack effects end the power attacks: their motion, force and ray scripts clear attack
// bools on the animator of the selected character's ParticleEffect.
#include <initializer_list>

namespace vyk::AttackEnd {

// What the motion and force scripts clear, in this order. The red ray's bool is written as the
// scripts have it: "RedParticles", not "RedAttack".
inline constexpr const char* kFlightBools[] = {"IceAttack", "PunchAttack", "RedParticles", "Attack",
                                               "PinkAttack"};

// Sets each bool false on the selected character's animator, in order; nothing when there is
// no character list, no selected character, no ParticleEffect or no animator.
void Clear(std::initializer_list<const char*> bools);
// The five bools of kFlightBools.
void ClearFlightBools();

}  // namespace vyk::AttackEnd
