#include "world/Dead.h"

#include "host/physics.h"
#include "host/registry.h"
#include "host/weapons.h"

namespace vyk {

void Dead::OnCollisionEnter(const host::Collision& collision) {
    if (!collision.gameObject || collision.gameObject->tag() != "Enemy") return;
    // Not the enemy that touched: the damage manager created last.
    if (auto& target = host::DamageManager::instance.get()) target->Dead();
}

}  // namespace vyk

VYK_REGISTER_AS(Dead, vyk::Dead, "Dead") {}
