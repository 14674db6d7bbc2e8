#pragma once
// The game's rules for a death, run by the kits at the points they leave for them: the damage
// manager's kill operation (cash for the kill, the mission's count, level complete at zero) and
// the ragdoll's activation (cash and a picture per knock-down, a new enemy in the hunt, the
// mission's count, the police in free roam, the mission car's blast).
#include "host/shooter.h"
#include "host/weapons.h"

namespace vyk {

void DamageManagerDead(host::DamageManager& target);
void RagdollActivated(host::Ragdoll& ragdoll, const host::DamageRecord& damage);

}  // namespace vyk
