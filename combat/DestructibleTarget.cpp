/*
 * Hands one push strength to the non-trigger colliders of a destructible prop at creation, through
 * one damage receiver per object.
 */
#include "combat/DestructibleTarget.h"

#include "combat/DestructibleCollider.h"
#include "host/destruction.h"
#include "host/physics.h"
#include "host/registry.h"

namespace vyk {

void DestructibleTarget::OnCreated() {
    const auto prop = GetComponent<host::DestructibleProp>();
    if (!prop) return;
    for (const auto& collider : prop->gameObject().GetComponentsInChildren<host::Collider>()) {
        if (!collider.alive() || collider->isTrigger()) continue;
        host::GameObject& part = collider->gameObject();
        auto receiver = part.GetComponent<DestructibleCollider>();
        // Colliders sharing an object share one receiver; a receiver already there is kept, but
        // its multiplier is overwritten below.
        if (!receiver) receiver = part.AddComponent<DestructibleCollider>();
        receiver->ForceMultiplier = forceMultiplier;
    }
}

}  // namespace vyk

VYK_REGISTER_AS(DestructibleTarget, vyk::DestructibleTarget, "DestructibleTarget") {
    VYK_FIELDS(type, forceMultiplier);
}
