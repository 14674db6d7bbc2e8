#pragma once
// What the shooter kit's controllers tell the animator that poses a character's figure. The
// parameters are the figures' own: "Speed" (float, m/s over the ground), "Grounded" (bool),
// "Crouch" (bool, crouched), "Dead" (bool, its health at 0 or less), "Aiming" (bool) and the
// trigger "Shoot", set at every shot. An animator that declares none of them is still handed
// them and ignores them.
#include "host/animation.h"
#include "host/object.h"
#include "host/ref.h"

namespace runtime::kits {

// The animator of a character: on its object, else the first under it (a figure placed as a
// child). Kept in `cache` while it lives.
host::Animator* FigureAnimator(host::GameObject& character, host::Ref<host::Animator>& cache);

void AnimateMotion(host::Animator* a, float speed, bool grounded, bool crouched = false);
void AnimateDeath(host::Animator* a, bool dead);
void AnimateAim(host::Animator* a, bool aiming);
void AnimateShot(host::Animator* a);

}  // namespace runtime::kits
