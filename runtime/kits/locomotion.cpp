// The shooter kit's controllers hand a character's motion to its figure's animator.
#include "runtime/kits/locomotion.h"

namespace runtime::kits {

// A character's animator is looked up once and cached while it lives, then the controllers' speed,
// stance, death, aim and shots are written to it as named parameters, with null ignored
// throughout.
host::Animator* FigureAnimator(host::GameObject& character, host::Ref<host::Animator>& cache) {
    if (cache.alive()) return cache.get();
    cache = character.GetComponent<host::Animator>();
    // Searched only when the character's own object has no animator.
    if (!cache) cache = character.GetComponentInChildren<host::Animator>(true);
    return cache.get();
}

void AnimateMotion(host::Animator* a, float speed, bool grounded, bool crouched) {
    if (!a) return;
    a->SetFloat("Speed", speed);
    a->SetBool("Grounded", grounded);
    a->SetBool("Crouch", crouched);
}

void AnimateDeath(host::Animator* a, bool dead) {
    if (a) a->SetBool("Dead", dead);
}

void AnimateAim(host::Animator* a, bool aiming) {
    if (a) a->SetBool("Aiming", aiming);
}

void AnimateShot(host::Animator* a) {
    if (a) a->SetTrigger("Shoot");
}

}  // namespace runtime::kits
