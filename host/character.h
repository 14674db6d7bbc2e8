#pragma once
// The player on foot: a capsule that walks, runs, jumps and crouches from the on-foot controls,
// relative to the third-person camera that follows it; and the ragdoll's physical bodies for
// the low-poly characters.
#include <memory>
#include <string>
#include <vector>

#include "host/controls.h"
#include "host/math.h"
#include "host/object.h"
#include "host/physics.h"
#include "host/ref.h"
#include "host/shooter.h"

namespace host {

class ThirdPersonCamera;

// Walks its object on a capsule moved by the physics (a Rigidbody that keeps upright and slides
// on the ground): buildings, cars and other bodies stop it; it climbs steps up to stepHeight
// and slopes up to slopeLimit, and falls off edges. The object's position is the feet.
// Created with a CapsuleCollider and a Rigidbody when its object has none. Every frame it hands
// its figure's animator (on its object or under it) the speed over the ground, whether it
// stands on the ground, whether it crouches and whether its health (a HealthController on its
// object) is gone.
class CharacterController : public Component {
  public:
    float walkSpeed = 3;
    float runSpeed = 6;
    float crouchSpeed = 1.5f;
    // Units per second squared, speeding up and braking on the ground (a tenth in the air).
    float acceleration = 30;
    // Upward speed of a jump.
    float jumpSpeed = 5;
    float stepHeight = 0.4f;
    float slopeLimit = 45;
    float radius = 0.4f;
    float height = 1.8f;
    float crouchHeight = 1.1f;
    // Degrees per second, turning to face the way it walks.
    float turnSpeed = 720;
    // The camera whose heading the controls follow; empty: the first in the scene, else the
    // object's own heading.
    Ref<ThirdPersonCamera> camera;

    // Touch-input controls: held to walk and run, tapped to jump and to crouch or stand up.
    std::string forwardButton{Controls::Forward};
    std::string backwardButton{Controls::Backward};
    std::string leftButton{Controls::Left};
    std::string rightButton{Controls::Right};
    std::string runButton{Controls::Run};
    std::string jumpButton{Controls::Jump};
    std::string crouchButton{Controls::Crouch};

    bool isGrounded() const { return grounded_; }
    bool isCrouching() const { return crouching_; }
    bool isRunning() const { return running_; }
    // The surface under the feet (up when in the air).
    Vector3 groundNormal() const { return groundNormal_; }
    // The horizontal world direction the controls ask for (unit, or zero).
    Vector3 moveDirection() const { return move_; }
    // Handler forms.
    void Jump() { jumpAsked_ = true; }
    void ToggleCrouch();

    void OnCreated() override;
    void OnUpdate() override;
    void OnFixedStep() override;
    void OnReleased() override;

  private:
    void Ground();
    float Speed() const;
    bool TryStep(const Vector3& dir);
    void SetCapsule(float h);

    Ref<Rigidbody> body_;
    Ref<CapsuleCollider> capsule_;
    Ref<Animator> animator_;
    Ref<HealthController> health_;
    bool healthSought_ = false;
    int cameraSought_ = -1000;  // the frame it last looked for a camera in the scene
    Vector3 move_;
    Vector3 groundNormal_ = Vector3::up();
    bool grounded_ = false;
    bool crouching_ = false;
    bool running_ = false;
    bool jumpAsked_ = false;
    float jumpCooldown_ = 0;
};

// Follows a target from behind and above, turned by dragging the primary pointer; comes closer
// while the target's shooter manager aims, and never sinks into walls: a sphere cast from the
// target's head towards the camera keeps it in front of what it would enter. It also hands the
// shooter manager its aim ray: from the camera through the middle of the screen.
class ThirdPersonCamera : public Component {
  public:
    // Whom it follows; empty: the object tagged "Player".
    Ref<GameObject> target;
    float distance = 4;
    float aimingDistance = 1.8f;
    // Height above the target's feet of the point it turns about.
    float pivotHeight = 1.6f;
    // Sideways offset of that point while aiming (over the shoulder).
    float aimShoulder = 0.5f;
    // Degrees per pixel of pointer drag.
    float sensitivity = 0.25f;
    float minPitch = -40;
    float maxPitch = 70;
    // Of the sphere kept clear of walls.
    float collisionRadius = 0.25f;
    // Units per second that the distance closes and opens at while aiming starts and stops.
    float zoomSpeed = 8;
    float yaw = 0;     // degrees about the vertical, 0: looking along +z
    float pitch = 10;  // degrees down

    // Turns to look at a world point from where the target stands (the `aim` of scripts).
    void LookAt(const Vector3& point);
    // The heading of the controls: horizontal forward and right.
    Vector3 flatForward() const;
    Vector3 flatRight() const;
    // Where the camera is now, and how far from the pivot (shorter than asked against a wall).
    Vector3 position() const { return position_; }
    float currentDistance() const { return current_; }
    Vector3 pivot() const;
    Vector3 forward() const;

    void OnCreated() override;
    void OnLateUpdate() override;

  private:
    GameObject* Target();
    void Place();
    Vector3 position_;
    Vector2 lastPointer_;
    bool dragging_ = false;
    float zoom_ = -1;  // the distance asked now, between aimingDistance and distance
    float current_ = 0;
    Ref<GameObject> found_;  // the target it found by the tag itself, not one it was given
};

// The ragdoll's bodies for a low-poly character: each limb named in `limbs` (a child object)
// becomes a capsule body joined to its parent limb (the first: to nothing) by a cone-twist
// joint while the ragdoll is on; the character's own capsule and body step aside meanwhile.
// When the ragdoll switches off, the limbs go back to their poses and their bodies go.
// Plugs itself into the Ragdoll on the same object at creation.
class RagdollLimbs : public Component {
  public:
    // Child paths below the object, the hips first; each limb is joined to the nearest limb
    // above it in the hierarchy, else to the first.
    std::vector<std::string> limbs = {"Hips", "Hips/Chest", "Hips/Chest/Head"};
    float limbRadius = 0.15f;
    float limbLength = 0.5f;
    // Of the whole character, shared among the limbs.
    float mass = 60;
    // Of the hit, given to the limb nearest the hit position.
    float hitImpulse = 4;

    // Whether the bodies are in the physics now.
    bool simulated() const;
    // The limbs' bodies while simulated.
    const std::vector<Ref<Rigidbody>>& bodies() const;

    void OnCreated() override;
    void OnStart() override;
    // Limbs lying apart from the character are destroyed with it.
    void OnDestroyed() override;
    void OnReleased() override;

  private:
    std::shared_ptr<RagdollBodies> bodies_;
};

}  // namespace host
