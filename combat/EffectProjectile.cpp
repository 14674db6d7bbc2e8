#include "combat/EffectProjectile.h"

#include <cmath>

#include "host/effects.h"
#include "host/pools.h"
#include "host/registry.h"
#include "host/services.h"
#include "host/time.h"
#include "host/weapons.h"

namespace vyk {

void EffectProjectile::OnStart() {
    t = &transform();
    startQuaternion = t->rotation();
    startPositionLocal = t->localPosition();
    oldPos = StartWorldPosition();
    Initialize();
    isInitialized = true;
}

void EffectProjectile::OnEnabled() {
    if (isInitialized) Initialize();
}

void EffectProjectile::OnDisabled() {
    if (isInitialized) Initialize();
}

void EffectProjectile::OnReleased() {
    CollisionEnter.RemoveAllListeners();
    CollidedInstances.clear();
    DeactivatedObjectsOnCollision.clear();
}

host::Vector3 EffectProjectile::StartWorldPosition() const {
    // The start point is the local position taken in the object's own space: a bolt placed
    // 0.3 m ahead of the hand sets off 0.3 m further along its own axes.
    return transform().TransformPoint(startPositionLocal);
}

void EffectProjectile::SetDeactivated(bool active) {
    for (const auto& part : DeactivatedObjectsOnCollision)
        if (part.alive()) part->SetActive(active);
}

void EffectProjectile::Initialize() {
    isCollided = false;
    isOutDistance = false;
    currentSpeed = Speed;
    currentDelay = 0;
    startQuaternion = transform().rotation();
    transform().setLocalPosition(startPositionLocal);
    oldPos = StartWorldPosition();
    SetDeactivated(true);
    dropFirstFrameForFixTarnBugWithParticles = true;
}

void EffectProjectile::OnUpdate() {
    // The first frame after a restart does not move.
    if (dropFirstFrameForFixTarnBugWithParticles) {
        dropFirstFrameForFixTarnBugWithParticles = false;
        return;
    }
    UpdateWorldPosition();
}

void EffectProjectile::UpdateWorldPosition() {
    host::Transform& tr = t ? *t : transform();
    const float dt = host::Time::deltaTime();
    currentDelay += dt;
    if (currentDelay < TimeDelay) return;

    host::Vector3 localOffset = host::Vector3::zero();
    host::Vector3 worldOffset = host::Vector3::zero();
    if (!isCollided && !isOutDistance) {
        currentSpeed = host::Mathf::Clamp(currentSpeed - Speed * Dampeen * dt, MinSpeed, Speed);
        const host::Vector3 step = host::Vector3::forward() * (currentSpeed * dt);
        localOffset = tr.localRotation() * step;
        // The path keeps the direction of the restart; the ray below turns with the object.
        worldOffset = startQuaternion * step;
    }
    const float travelled = (tr.localPosition() + localOffset - startPositionLocal).magnitude();

    if (!isCollided) {
        host::RaycastHit hit;
        if (host::Physics::Raycast(tr.position(), tr.forward(), hit, kRayLength, CollidesWith) &&
            hit.distance < localOffset.magnitude() + RayCastTolerance) {
            isCollided = true;
            tr.setPosition(hit.point);
            oldPos = hit.point;
            const host::Ref<EffectProjectile> self(this);
            OnHit(hit);
            // A listener or a death may have taken the projectile away or restarted it.
            if (self->destroyed() || !isCollided) return;
            SetDeactivated(false);
            return;
        }
    }

    if (!isOutDistance && travelled > Distance) {
        isOutDistance = true;
        tr.setLocalPosition(startPositionLocal +
                            tr.localRotation() * host::Vector3::forward() * Distance);
    } else {
        tr.setPosition(oldPos + worldOffset);
    }
    oldPos = tr.position();
}

void EffectProjectile::OnHit(const host::RaycastHit& hit) {
    const host::Ref<EffectProjectile> self(this);
    if (CollisionEnter.listenerCount() > 0) {
        const CollisionInfo info{hit};
        CollisionEnter.Invoke(*this, info);
        if (self->destroyed()) return;
    }
    CollidedInstances.clear();

    if (host::Transform* hitTransform = hit.transform()) {
        host::GameObject& target = hitTransform->gameObject();
        if (target.CompareTag("Enemy")) {
            host::Log::Write(target.tag());
            // A prop of the destruction kit carries the tag without a damage manager. A target
            // already dead (still there until the end of the frame) is not killed twice.
            if (auto manager = target.GetComponent<host::DamageManager>();
                manager && !manager->dead())
                manager->Dead();
            if (self->destroyed()) return;
        }
    }

    for (const host::Template& effect : EffectsOnCollision) {
        if (!effect) continue;
        const host::Vector3 at = hit.point + hit.normal * CollisionOffset;
        host::Ref<host::GameObject> made =
            host::GameObject::Instantiate(effect, at, host::Quaternion::identity());
        if (!made) continue;
        CollidedInstances.push_back(made);
        // Hues go round a circle: one a little below 0 is one a little below 1 (the kit leaves
        // a negative hue alone).
        if (HUE > -0.9f) host::Effects::SetHue(*made, HUE - std::floor(HUE));
        // Forward points out of the surface.
        made->transform().LookAt(hit.point + hit.normal + hit.normal * CollisionOffset);
        if (!CollisionEffectInWorldSpace) made->transform().SetParent(&transform());
        host::GameObject::Destroy(made, DestroyTimeDelay);
    }
}

}  // namespace vyk

VYK_REGISTER_AS(EffectProjectile, vyk::EffectProjectile, "EffectProjectile") {
    VYK_FIELDS(type, Distance, Speed, Dampeen, MinSpeed, TimeDelay, CollidesWith,
               EffectsOnCollision, CollisionOffset, DestroyTimeDelay, CollisionEffectInWorldSpace,
               DeactivatedObjectsOnCollision, HUE, CollidedInstances);
}
