#pragma once
// An attack effect that flies: it moves forward from where it starts (slowing down if asked)
// until a ray ahead of it meets something on its layers or it has gone its distance. On a hit it
// stops at the hit point, kills the enemy it hit, creates its hit effects facing out of the
// surface, switches its impact parts off and raises CollisionEnter. Switching its object on (or
// off) again starts the flight over. Nothing is allocated while it flies.
#include <vector>

#include "host/layers.h"
#include "host/math.h"
#include "host/object.h"
#include "host/physics.h"
#include "host/template.h"
#include "host/ui.h"

namespace vyk {

class EffectProjectile;

// What CollisionEnter carries: the complete ray hit.
struct CollisionInfo {
    host::RaycastHit Hit;
};

class EffectProjectile : public host::Component {
  public:
    float Distance = 30;
    float Speed = 1;
    float Dampeen = 0;
    float MinSpeed = 1;
    float TimeDelay = 0;
    host::LayerMask CollidesWith = host::LayerMask::Everything();
    std::vector<host::Template> EffectsOnCollision;
    float CollisionOffset = 0;
    float DestroyTimeDelay = 5;
    bool CollisionEffectInWorldSpace = true;
    std::vector<host::Ref<host::GameObject>> DeactivatedObjectsOnCollision;
    float HUE = -1;
    // The hit effects created by the latest hit.
    std::vector<host::Ref<host::GameObject>> CollidedInstances;

    static constexpr float RayCastTolerance = 0.3f;
    // The farthest the hit test looks ahead in one frame.
    static constexpr float kRayLength = 10;

    // Raised on a hit with the projectile and the hit.
    host::Event<EffectProjectile&, const CollisionInfo&> CollisionEnter;

    bool collided() const { return isCollided; }
    bool outOfDistance() const { return isOutDistance; }
    float speed() const { return currentSpeed; }

    void OnEnabled() override;
    void OnDisabled() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnReleased() override;

  private:
    void Initialize();
    void UpdateWorldPosition();
    void OnHit(const host::RaycastHit& hit);
    // The world position of the start point (the local start position in the parent's space).
    host::Vector3 StartWorldPosition() const;
    void SetDeactivated(bool active);

    host::Vector3 startPositionLocal;
    host::Transform* t = nullptr;
    host::Vector3 oldPos;
    bool isCollided = false;
    bool isOutDistance = false;
    host::Quaternion startQuaternion;
    float currentSpeed = 0;
    float currentDelay = 0;
    bool isInitialized = false;
    bool dropFirstFrameForFixTarnBugWithParticles = false;
};

}  // namespace vyk
