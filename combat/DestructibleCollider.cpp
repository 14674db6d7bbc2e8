/*
 * Turns a hit on one collider into damage and movement of the prop it belongs to. OnCreated looks
 * up the prop and the rigidbody once through the parents, and TakeDamage uses them for each hit
 * until OnReleased drops them. Without a live prop a hit does nothing; without a rigidbody the
 * prop still takes damage.
 */
#include "combat/DestructibleCollider.h"

#include <string>

#include "host/layers.h"
#include "host/registry.h"
#include "host/services.h"

namespace vyk {

void DestructibleCollider::OnCreated() {
    _destObj = gameObject().GetComponentInParent<host::DestructibleProp>();
    _rbody = gameObject().GetComponentInParent<host::Rigidbody>();
    if (!gameObject().CompareTag("Enemy")) gameObject().setTag("Enemy");
    const int layer = host::Layers::NameToLayer("Default");
    // A negative layer number is skipped, so the object then keeps the layer it has.
    if (layer >= 0 && gameObject().layer() != layer) gameObject().setLayer(layer);
}

void DestructibleCollider::TakeDamage(const host::DamageRecord& damage) {
    if (!_destObj.alive()) return;
    if (ForceMultiplier <= 0) ForceMultiplier = 0.5f;
    host::Log::Write("[" + _destObj->gameObject().name() + "] was hit for " +
                     std::to_string(damage.damageValue) + " points of damage!");

    if (auto effects = gameObject().GetComponentInParent<host::HitEffects>();
        effects && !effects->empty()) {
        // It faces the shooter. A hit without a sender (gone, or a script's) faces up.
        const host::Transform* sender = damage.senderTransform();
        const host::Vector3 facing = sender ? -sender->forward() : host::Vector3::up();
        effects->PlayEffect(host::HitKind::Axe, damage.hitPosition, facing);
    }

    _destObj->ApplyDamage(static_cast<float>(damage.damageValue), damage.hitPosition);

    if (_rbody.alive()) {
        // The push grows with the distance from the hit point: an offset of (2, 1, 0) with
        // multiplier 0.5 and 10 damage gives (10, 5, 0), then (10, 0, 0) once the height is
        // cleared.
        host::Vector3 push = (transform().position() - damage.hitPosition) * ForceMultiplier *
                             static_cast<float>(damage.damageValue);
        push.y = 0;
        _rbody->AddForce(push, host::ForceMode::Impulse);
    }
}

void DestructibleCollider::OnReleased() {
    host::DamageReceiver::OnReleased();
    _rbody = nullptr;
    _destObj = nullptr;
}

}  // namespace vyk

VYK_REGISTER_AS(DestructibleCollider, vyk::DestructibleCollider, "DestructibleCollider") {
    VYK_FIELDS(type, ForceMultiplier);
}
