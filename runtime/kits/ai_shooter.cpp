// The AI shooter controller: an armed character that patrols, hunts its target along the
// navigation mesh, takes cover and shoots when it has a clear shot.
#include <algorithm>
#include <cmath>

#include "host/navigation.h"
#include "host/physics.h"
#include "host/registry.h"
#include "host/services.h"
#include "host/shooter.h"
#include "host/time.h"
#include "host/weapons.h"
#include "runtime/kits/locomotion.h"
#include "runtime/xorshift.h"

namespace host {

using runtime::NextUnit;

void AIShooterController::OnCreated() {
    // Room for the corners of a long path across the streets, so that hunting does not
    // allocate frame after frame.
    path_.corners.reserve(128);
    if (!weaponController)
        weaponController = gameObject().GetComponentInChildren<WeaponController>(true);
    SetMaxHealth(maxHealth);
}

void AIShooterController::SetMaxHealth(int value) {
    maxHealth = value;
    if (auto health = GetComponent<HealthController>()) {
        health->maxHealth = float(value);
        if (health->currentHealth() > float(value)) health->setCurrentHealth(float(value));
    }
}

float AIShooterController::NextRandom() {
    if (state_ == 0) {
        // Seeded at the first shot, so that a seed set after creation counts.
        state_ = seed != 0 ? uint32_t(seed) : uint32_t(Random::Range(1, 0x7fffffff));
        if (state_ == 0) state_ = 1;
    }
    return NextUnit(state_);
}

GameObject* AIShooterController::Target() const {
    if (target.alive()) return target.get();
    return nullptr;
}

bool AIShooterController::CanSeeTarget() const {
    GameObject* t = Target();
    if (!t || !t->activeInHierarchy()) return false;
    const Vector3 eye = transform().position() + Vector3::up() * eyeHeight;
    const Vector3 aim = t->transform().position() + Vector3::up() * eyeHeight;
    const Vector3 d = aim - eye;
    const float dist = d.magnitude();
    if (dist > sightRange || dist < 1e-4f) return false;
    RaycastHit hit;
    if (!Physics::Raycast(eye, d / dist, hit, dist)) return true;
    // Seen when the first thing on the line belongs to the target.
    GameObject* h = &hit.collider->gameObject();
    for (; h; h = h->parent())
        if (h == t) return true;
    return false;
}

bool AIShooterController::HasClearShot() const {
    GameObject* t = Target();
    if (!t || !t->activeInHierarchy()) return false;
    const Vector3 eye = transform().position() + Vector3::up() * eyeHeight;
    const Vector3 chest = t->transform().position() + Vector3::up() * (eyeHeight * 0.75f);
    Vector3 flat = chest - eye;
    flat.y = 0;
    if (flat.sqrMagnitude() < 1e-6f) return true;
    // A human body's half width either side of the middle.
    const Vector3 side = Vector3::Cross(Vector3::up(), flat).normalized() * 0.3f;
    for (const Vector3& aim : {chest, chest + side, chest - side}) {
        const Vector3 d = aim - eye;
        const float dist = d.magnitude();
        RaycastHit hit;
        if (!Physics::Raycast(eye, d / dist, hit, dist)) continue;
        const bool target = hit.collider->transform().IsChildOf(t->transform());
        // Something short of the body takes the shots; past the side of a slim figure a line
        // may meet nothing, or what stands behind it.
        if (!target && hit.distance < dist - 0.3f) return false;
    }
    return true;
}

void AIShooterController::MoveTowards(const Vector3& destination, float distance) {
    const float dt = Time::deltaTime();
    Vector3 me = transform().position();
    repathIn_ -= dt;
    const Vector3 moved = destination - pathGoal_;
    if (repathIn_ <= 0 || moved.sqrMagnitude() > 1.0f || path_.corners.empty()) {
        // A new path twice a second, or when the goal moved on.
        pathGoal_ = destination;
        repathIn_ = 0.5f;
        if (!NavMesh::CalculatePath(me, destination, path_)) path_.corners.clear();
        corner_ = 1;
    }
    float left = std::min(distance, moveSpeed * dt);
    while (left > 1e-5f) {
        Vector3 next = destination;
        if (!path_.corners.empty()) {
            if (corner_ >= path_.corners.size()) return;  // at the end of the path
            next = path_.corners[corner_];
        }
        Vector3 to = next - me;
        if (path_.corners.empty()) to.y = 0;
        const float len = to.magnitude();
        if (len <= left) {
            me = me + to;
            left -= len;
            if (path_.corners.empty()) break;
            ++corner_;
            continue;
        }
        me = me + to / len * left;
        break;
    }
    transform().setPosition(me);
}

void AIShooterController::Patrol() {
    if (patrolPoints.empty()) return;
    for (size_t tries = 0; tries < patrolPoints.size(); ++tries) {
        const Ref<GameObject>& p = patrolPoints[patrolIndex_ % patrolPoints.size()];
        if (!p.alive()) {
            ++patrolIndex_;
            continue;
        }
        Vector3 to = p->transform().position() - transform().position();
        to.y = 0;
        if (to.magnitude() < 0.3f) {
            ++patrolIndex_;
            continue;
        }
        transform().setRotation(Quaternion::LookRotation(to));
        MoveTowards(p->transform().position(), Mathf::Infinity);
        return;
    }
}

bool AIShooterController::FindCover(const Vector3& threat, Vector3& cover) {
    // Points round it on the mesh, nearest first, the first that the threat cannot see.
    const Vector3 me = transform().position();
    for (float ring : {0.35f, 0.7f, 1.0f}) {
        for (int k = 0; k < 16; ++k) {
            const float a = float(k) * (2 * Mathf::PI / 16);
            const Vector3 probe = me + Vector3(std::sin(a), 0, std::cos(a)) * (coverRange * ring);
            NavMeshHit on;
            if (!NavMesh::SamplePosition(probe, on, 1.5f)) continue;
            const Vector3 eye = on.position + Vector3::up() * eyeHeight;
            const Vector3 d = eye - threat;
            const float dist = d.magnitude();
            if (dist < 1e-3f) continue;
            RaycastHit hit;
            if (!Physics::Raycast(threat, d / dist, hit, dist)) continue;
            bool mine = false;
            for (GameObject* h = &hit.collider->gameObject(); h; h = h->parent())
                if (h == &gameObject()) mine = true;
            if (mine) continue;
            cover = on.position;
            return true;
        }
    }
    return false;
}

void AIShooterController::OnReleased() {
    if (health_.alive() && hitListener_) health_->onReceiveDamage.RemoveListener(hitListener_);
    hitListener_ = 0;
    health_ = nullptr;
    target = nullptr;
    weaponController = nullptr;
    patrolPoints.clear();
}

void AIShooterController::OnUpdate() {
    const Vector3 before = transform().position();
    Think();
    if (destroyed()) return;
    Animator* a = runtime::kits::FigureAnimator(gameObject(), animator_);
    const Vector3 moved = transform().position() - before;
    const float dt = Time::deltaTime();
    runtime::kits::AnimateMotion(a, dt > 0 ? std::hypot(moved.x, moved.z) / dt : 0.0f, true);
    runtime::kits::AnimateAim(a, sees_);
    runtime::kits::AnimateDeath(a, health_.alive() && health_->currentHealth() <= 0);
}

void AIShooterController::Think() {
    if (!health_) health_ = GetComponent<HealthController>();
    if (health_.alive() && health_->isDead()) return;
    if (auto ragdoll = GetComponent<Ragdoll>(); ragdoll && ragdoll->isActive()) return;
    if (!target) {
        if (auto player = GameObject::FindWithTag("Player")) target = player;
    }
    if (coverTime > 0 && health_.alive() && !hitListener_)
        hitListener_ = health_->onReceiveDamage.AddListener([this](const DamageRecord&) {
            if (coverLeft_ <= 0) cover_ = Vector3(Mathf::Infinity, 0, 0);
            coverLeft_ = coverTime;
        });
    sees_ = CanSeeTarget();
    GameObject* t = Target();
    if (sees_ || alerted) alerted_ = true;
    if (coverLeft_ > 0 && t) {
        coverLeft_ -= Time::deltaTime();
        if (cover_.x == Mathf::Infinity &&
            !FindCover(t->transform().position() + Vector3::up() * eyeHeight, cover_))
            coverLeft_ = 0;  // nowhere to hide: it fights on
        if (coverLeft_ > 0) {
            MoveTowards(cover_, Mathf::Infinity);
            return;
        }
    }
    if (!alerted_ || !t) {
        Patrol();
        return;
    }
    if (!sees_) {
        // Out of sight: it hunts the target through the streets.
        if (!t->activeInHierarchy()) return;
        const Vector3 flat = t->transform().position() - transform().position();
        if (Vector3(flat.x, 0, flat.z).sqrMagnitude() > 1e-6f && !path_.corners.empty() &&
            corner_ < path_.corners.size()) {
            Vector3 way = path_.corners[corner_] - transform().position();
            way.y = 0;
            if (way.sqrMagnitude() > 1e-6f) transform().setRotation(Quaternion::LookRotation(way));
        }
        MoveTowards(t->transform().position(), Mathf::Infinity);
        return;
    }
    const Vector3 me = transform().position(), there = t->transform().position();
    Vector3 flat = there - me;
    flat.y = 0;
    if (flat.sqrMagnitude() > 1e-6f) transform().setRotation(Quaternion::LookRotation(flat));
    const float dist = flat.magnitude();
    // With something in the line of fire it keeps coming, round it along the mesh, as near as
    // it would back off from. Farther off than it fights from, it comes on anyway.
    clearCheckIn_ -= Time::deltaTime();
    if (dist > fightDistance + 0.5f) {
        clearShot_ = true;
        clearCheckIn_ = 0;
    } else if (clearCheckIn_ <= 0) {
        clearShot_ = HasClearShot();
        clearCheckIn_ = 0.2f;
    }
    const float stand = clearShot_ ? fightDistance : fightDistance * 0.5f;
    if (dist > stand) {
        MoveTowards(there, dist - stand);
    } else if (dist < fightDistance * 0.5f && dist > 1e-3f) {
        // Too close: it backs off along the mesh, facing the target.
        const float back = fightDistance * 0.5f - dist;
        Vector3 away = me - flat / dist * (back + 0.5f);
        NavMeshHit edge;
        if (NavMesh::Raycast(me, away, edge)) away = edge.position;
        MoveTowards(away, back);
    }
    if (!weaponController.alive()) return;
    if (auto th = t->GetComponent<HealthController>(); th && th->isDead()) return;
    // Aim at the chest with a seeded error of up to `inaccuracy` degrees.
    const Vector3 eye = me + Vector3::up() * eyeHeight;
    Vector3 dir = (there + Vector3::up() * (eyeHeight * 0.75f) - eye).normalized();
    const float yaw = (NextRandom() * 2 - 1) * inaccuracy;
    const float pitch = (NextRandom() * 2 - 1) * inaccuracy;
    dir = Quaternion::AngleAxis(yaw, Vector3::up()) *
          (Quaternion::AngleAxis(pitch, Vector3::Cross(Vector3::up(), dir).normalized()) * dir);
    if (weaponController->Launch(eye, dir)) {
        ++shots_;
        runtime::kits::AnimateShot(runtime::kits::FigureAnimator(gameObject(), animator_));
    }
}

}  // namespace host

VYK_REGISTER_AS(AIShooterController, host::AIShooterController, "AIShooterController") {
    using A = host::AIShooterController;
    type.field("target", &A::target)
        .field("weaponController", &A::weaponController)
        .field("sightRange", &A::sightRange)
        .field("fightDistance", &A::fightDistance)
        .field("moveSpeed", &A::moveSpeed)
        .field("inaccuracy", &A::inaccuracy)
        .field("eyeHeight", &A::eyeHeight)
        .field("seed", &A::seed)
        .field("maxHealth", &A::maxHealth)
        .field("patrolPoints", &A::patrolPoints)
        .field("coverTime", &A::coverTime)
        .field("coverRange", &A::coverRange)
        .field("alerted", &A::alerted)
        .handler("SetMaxHealth", &A::SetMaxHealth);
}
