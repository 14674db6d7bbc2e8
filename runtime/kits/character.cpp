// The player on foot: the capsule character controller.
#include "host/character.h"

#include <algorithm>
#include <cmath>

#include "host/input.h"
#include "host/registry.h"
#include "host/time.h"
#include "runtime/kits/locomotion.h"

namespace host {

namespace {

constexpr float kDeg = Mathf::Deg2Rad;

Vector3 Flat(Vector3 v) {
    v.y = 0;
    const float m = v.magnitude();
    return m > 1e-5f ? v / m : Vector3();
}

}  // namespace

// ---- character controller -----------------------------------------------------------------

void CharacterController::OnCreated() {
    capsule_ = GetComponent<CapsuleCollider>();
    if (!capsule_) {
        capsule_ = gameObject().AddComponent<CapsuleCollider>();
        capsule_->setRadius(radius);
        capsule_->setHeight(height);
        capsule_->setCenter(Vector3(0, height * 0.5f, 0));
    }
    // It slides along walls and the ground; the controller sets its speed.
    capsule_->setFriction(0);
    body_ = GetComponent<Rigidbody>();
    if (!body_) {
        body_ = gameObject().AddComponent<Rigidbody>();
        body_->mass = 70;
    }
    body_->freezeRotation = true;
}

void CharacterController::OnReleased() {
    body_ = nullptr;
    capsule_ = nullptr;
    health_ = nullptr;
    camera = nullptr;
}

void CharacterController::SetCapsule(float h) {
    if (!capsule_) return;
    capsule_->setHeight(h);
    capsule_->setCenter(Vector3(0, h * 0.5f, 0));
    // The physics takes the new shape when the collider comes back.
    capsule_->setEnabled(false);
    capsule_->setEnabled(true);
}

void CharacterController::ToggleCrouch() {
    if (!crouching_) {
        crouching_ = true;
        SetCapsule(crouchHeight);
        return;
    }
    // Stands up only where there is room above.
    const Vector3 head = transform().position() + Vector3::up() * (height - radius);
    for (const auto& c :
         Physics::OverlapSphere(head, radius * 0.9f, LayerMask::Everything(), false))
        if (c.get() != capsule_.get()) return;
    crouching_ = false;
    SetCapsule(height);
}

float CharacterController::Speed() const {
    if (crouching_) return crouchSpeed;
    return running_ ? runSpeed : walkSpeed;
}

void CharacterController::OnUpdate() {
    if (Input::ButtonDown(jumpButton)) jumpAsked_ = true;
    if (Input::ButtonDown(crouchButton)) ToggleCrouch();
    running_ = Input::ButtonHeld(runButton);
    const float f =
        float(Input::ButtonHeld(forwardButton)) - float(Input::ButtonHeld(backwardButton));
    const float r = float(Input::ButtonHeld(rightButton)) - float(Input::ButtonHeld(leftButton));
    // Without one it looks again twice a second, not every frame: a search walks the scene.
    if (!camera.alive() && Time::frameCount() - cameraSought_ >= 30) {
        cameraSought_ = Time::frameCount();
        camera = GameObject::FindObjectOfType<ThirdPersonCamera>();
    }
    Vector3 fwd, right;
    if (camera.alive()) {
        fwd = camera->flatForward();
        right = camera->flatRight();
    } else {
        fwd = Flat(transform().forward());
        right = Vector3::Cross(Vector3::up(), fwd);
    }
    const Vector3 m = fwd * f + right * r;
    move_ = m.sqrMagnitude() > 1e-6f ? m.normalized() : Vector3();
    // A step down or a bump is not a fall: off the ground counts once it moves up or down.
    const Vector3 v = body_.alive() ? body_->velocity : Vector3();
    Animator* figure = runtime::kits::FigureAnimator(gameObject(), animator_);
    runtime::kits::AnimateMotion(figure, std::hypot(v.x, v.z), grounded_ || std::fabs(v.y) < 1.0f,
                                 crouching_);
    if (!healthSought_) {
        healthSought_ = true;
        health_ = GetComponent<HealthController>();
    }
    // Down while its health is gone, a revive offer's wait included.
    runtime::kits::AnimateDeath(figure, health_.alive() && health_->currentHealth() <= 0);
}

void CharacterController::Ground() {
    grounded_ = false;
    groundNormal_ = Vector3::up();
    const float r = (capsule_ ? capsule_->radius() : radius) * 0.95f;
    const Vector3 start = transform().position() + Vector3::up() * (r + 0.1f);
    const float walkable = std::cos(slopeLimit * kDeg) - 1e-3f;
    RaycastHit hit;
    if (!Physics::SphereCast(start, r, Vector3::down(), hit, 0.25f)) return;
    groundNormal_ = hit.normal;
    grounded_ = hit.normal.y >= walkable;
    if (grounded_) return;
    // The round of the capsule may touch the top edge of a kerb it is pressed against before the
    // road under it: standing on walkable ground straight below is standing, so it still walks
    // and steps up rather than sliding along the kerb as if in the air.
    RaycastHit under;
    if (!Physics::Raycast(transform().position() + Vector3::up() * 0.1f, Vector3::down(), under,
                          0.25f))
        return;
    if (under.normal.y < walkable) return;
    groundNormal_ = under.normal;
    grounded_ = true;
}

bool CharacterController::TryStep(const Vector3& dir) {
    const float r = capsule_ ? capsule_->radius() : radius;
    const Vector3 feet = transform().position();
    // Along the middle of the way it walks, then along either side of the capsule: walking at a
    // kerb's corner, or along a kerb at a slant, only a side may meet it.
    const Vector3 side = Vector3::Cross(Vector3::up(), dir).normalized() * (r * 0.8f);
    for (const Vector3& off : {Vector3(), side, -side}) {
        const Vector3 from = feet + off;
        RaycastHit low;
        if (!Physics::Raycast(from + Vector3::up() * 0.05f, dir, low, r + 0.2f)) continue;
        if (low.normal.y >= std::cos(slopeLimit * kDeg)) continue;  // a slope, not a step
        if (Physics::Raycast(from + Vector3::up() * (stepHeight + 0.05f), dir, r + 0.3f)) continue;
        RaycastHit top;
        const Vector3 above =
            from + dir * (low.distance + 0.05f) + Vector3::up() * (stepHeight + 0.05f);
        if (!Physics::Raycast(above, Vector3::down(), top, stepHeight + 0.05f)) continue;
        if (top.normal.y < 0.7f) continue;
        const float rise = top.point.y - feet.y;
        if (rise <= 0.01f || rise > stepHeight) continue;
        transform().setPosition(Vector3(feet.x, top.point.y + 0.01f, feet.z) + dir * 0.05f);
        return true;
    }
    return false;
}

void CharacterController::OnFixedStep() {
    if (!body_.alive() || !body_->enabled() || body_->isKinematic) return;
    const float dt = Time::fixedDeltaTime();
    jumpCooldown_ = std::max(0.0f, jumpCooldown_ - dt);
    Ground();
    if (jumpCooldown_ > 0) grounded_ = false;

    Vector3 want = move_ * Speed();
    if (!grounded_ && groundNormal_.y < 0.999f && groundNormal_ != Vector3::up()) {
        // Too steep to walk: nothing more into the slope.
        const Vector3 into = Flat(-groundNormal_);
        const float d = Vector3::Dot(want, into);
        if (d > 0) want = want - into * d;
    }
    Vector3 v = body_->velocity;
    Vector3 flat(v.x, 0, v.z);
    const float accel = grounded_ ? acceleration : acceleration * 0.1f;
    flat = Vector3::MoveTowards(flat, want, accel * dt);
    v.x = flat.x;
    v.z = flat.z;
    if (grounded_ && move_.sqrMagnitude() > 0) TryStep(move_);
    if (jumpAsked_ && grounded_ && !crouching_) {
        v.y = jumpSpeed;
        jumpCooldown_ = 0.2f;
        grounded_ = false;
    }
    jumpAsked_ = false;
    body_->velocity = v;
    if (body_->IsSleeping() && want.sqrMagnitude() > 0) body_->WakeUp();

    // Faces the way it walks, or the camera's way while aiming.
    Vector3 face = move_;
    if (auto shooter = GetComponent<ShooterManager>();
        shooter && shooter->isAiming() && camera.alive())
        face = camera->flatForward();
    if (face.sqrMagnitude() > 0) {
        const Quaternion to = Quaternion::LookRotation(face);
        transform().setRotation(
            Quaternion::RotateTowards(transform().rotation(), to, turnSpeed * dt));
    }
}

}  // namespace host

// ---- registrations ------------------------------------------------------------------------

VYK_REGISTER_AS(CharacterController, host::CharacterController, "CharacterController") {
    using C = host::CharacterController;
    type.field("walkSpeed", &C::walkSpeed)
        .field("runSpeed", &C::runSpeed)
        .field("crouchSpeed", &C::crouchSpeed)
        .field("acceleration", &C::acceleration)
        .field("jumpSpeed", &C::jumpSpeed)
        .field("stepHeight", &C::stepHeight)
        .field("slopeLimit", &C::slopeLimit)
        .field("radius", &C::radius)
        .field("height", &C::height)
        .field("crouchHeight", &C::crouchHeight)
        .field("turnSpeed", &C::turnSpeed)
        .field("camera", &C::camera)
        .control("forwardButton", &C::forwardButton, host::ControlKind::Hold)
        .control("backwardButton", &C::backwardButton, host::ControlKind::Hold)
        .control("leftButton", &C::leftButton, host::ControlKind::Hold)
        .control("rightButton", &C::rightButton, host::ControlKind::Hold)
        .control("runButton", &C::runButton, host::ControlKind::Hold)
        .control("jumpButton", &C::jumpButton, host::ControlKind::Tap)
        .control("crouchButton", &C::crouchButton, host::ControlKind::Tap)
        .handler("Jump", &C::Jump)
        .handler("ToggleCrouch", &C::ToggleCrouch);
}
