#pragma once
// The vehicle kits: the car controller and its camera rig, the tank controller, the helicopter
// controller.
//
// Each controller sits on an object with a Rigidbody and moves it by forces every fixed step.
// They read the on-screen controls of host/controls.h (host::Input::ButtonHeld): Forward,
// Backward, Left, Right, Nitro, Brake (the car's handbrake), Up and Down (the helicopter's climb
// and descent), YawLeft and YawRight (the helicopter turning on the spot), and the car the
// steering axes Tilt and Wheel. A controller that is switched off reads nothing; a car or a tank
// then holds its brakes, a helicopter's engine stops and it comes down. Controllers are found in
// the scene by type (GameObject::FindObjectOfType<CarController>()).
#include <vector>

#include "host/character.h"
#include "host/layers.h"
#include "host/math.h"
#include "host/object.h"
#include "host/ref.h"
#include "host/statics.h"

namespace host {

class Rigidbody;

// A car on four wheels held up by springs along rays: the engine pulls with a torque that
// follows its curve up to the top speed, the tyres grip sideways up to their limit, the
// handbrake lets the rear wheels slide (a drift).
class CarController final : public Component {
  public:
    // How the steering is read, for every car of the run: 0 the Left and Right buttons, 1 the
    // device's tilt (the input axis Controls::Tilt), 2 the on-screen steering wheel (the axis
    // Controls::Wheel), as the platform's sensors and the wheel control set them.
    static inline Static<int> mobileController{0};

    float topSpeed = 40;       // forward, m/s
    float reverseSpeed = 10;   // m/s
    float engineForce = 9000;  // at the peak of the torque curve, newtons at the wheels
    // The engine's pull as a share of its peak at rest, at half the top speed and near the top
    // speed (it falls to nothing at the top speed).
    Vector3 torqueCurve{0.7f, 1.0f, 0.45f};
    float brakeDeceleration = 9;    // m/s^2 with the brakes full on
    float maxSteerAngle = 35;       // degrees, at rest
    float highSpeedSteerAngle = 6;  // degrees, at the top speed: steering eases with speed
    float steerSpeed = 4;           // of the wheel, full turns of the input per second
    float grip = 1.2f;              // of the tyres sideways, as a share of the load
    float driftGrip = 0.35f;        // of the rear tyres with the handbrake on
    float nitroBoost = 1.6f;        // the engine's pull with nitro
    float nitroTopSpeed = 1.25f;    // the top speed's share with nitro
    float nitroSeconds = 4;         // of nitro when full; it fills again in 4 times as long
    float drag = 0.4f;              // air and rolling, newtons per (m/s) per 100 kg
    // The wheels: their mounts at (+-track/2, mountHeight, +-wheelBase/2) in the car's space.
    float wheelBase = 2.6f;
    float track = 1.6f;
    float mountHeight = 0;
    float wheelRadius = 0.35f;
    float suspensionLength = 0.35f;
    float suspensionSpring = 40000;  // newtons per metre
    float suspensionDamper = 4000;   // newtons per m/s
    // The wheels' objects, front left, front right, rear left, rear right: every fixed step they
    // roll with the speed (about the car's right) and the front two turn with the steering
    // (about its up), on top of the rotation the scene gave them. Empty: the children named
    // "Wheel FL", "Wheel FR", "Wheel RL" and "Wheel RR", those there are.
    std::vector<Ref<GameObject>> wheels;

    // Read-outs.
    float speed = 0;  // along the car's forward, m/s
    float steer = 0;  // -1 to 1
    float nitro = 1;  // left, 0 to 1
    bool grounded = false;
    float wheelSpin = 0;   // degrees the wheels have rolled, 0 to 360
    float steerAngle = 0;  // degrees the front wheels are turned, to the right above 0

    // The steering the controls ask for now, -1 to 1, by the mobile-controller setting.
    float SteerInput() const;
    void OnCreated() override;
    void OnFixedStep() override;

  private:
    friend struct CarPhysics;
    void Drive(bool controls);
    void PoseWheels();
    bool wheelsFound_ = false;
    std::vector<Quaternion> wheelRest_;  // the wheels' rotations as the scene gave them
};

// Follows the player's car from behind and above, smoothly, and stays on the car's side of any
// wall between them.
class CarCamera final : public Component {
  public:
    static inline Static<Ref<CarCamera>> Instance;

    Ref<CarController> playerCar;
    float distance = 6;
    float height = 2.2f;
    float lookHeight = 1;  // above the car's origin, what it looks at
    float smoothTime = 0.25f;
    float clearance = 0.3f;  // kept from walls
    LayerMask obstacles = LayerMask::Layer(0);

    void OnCreated() override;
    void OnLateUpdate() override;

  private:
    Vector3 velocity_;
    bool placed_ = false;
};

// A tank on tracks: forward and back, turning on the spot, gripping the ground sideways; its
// turret turns towards the aim about its up and the barrel lifts to it within its limits. Its
// road wheels roll every fixed step with the ground speed of their side of the hull, so on the
// spot the two sides roll opposite ways.
class TankController final : public Component {
  public:
    float topSpeed = 12;          // m/s
    float engineForce = 250000;   // newtons
    float brakeDeceleration = 8;  // m/s^2
    float turnSpeed = 40;         // degrees per second on the spot
    float trackWidth = 3;
    float length = 6;
    float mountHeight = 0;
    float suspensionLength = 0.5f;
    float suspensionSpring = 1800000;  // newtons per metre, all springs together
    float suspensionDamper = 300000;

    Ref<GameObject> turret;  // turns about its local up
    Ref<GameObject> barrel;  // lifts about its local right
    bool hasAim = false;
    Vector3 aimPoint;        // in the world
    float turretSpeed = 60;  // degrees per second
    float barrelSpeed = 30;
    float minElevation = -8;  // degrees
    float maxElevation = 25;
    // The camera that follows this tank. Once the player turns it (its yaw or pitch changes
    // while it is on and its target is this tank), the aim is what its centre ray hits within
    // aimRange, else the point aimRange along it, every frame, until AimAt is called; AimAt
    // holds until the player turns the camera again.
    Ref<ThirdPersonCamera> camera;
    float aimRange = 300;
    bool followsCamera = false;  // read-out: the aim is the camera's

    // The road wheels, rolling about the hull's right; empty: the children whose names start
    // with "Wheel".
    std::vector<Ref<GameObject>> wheels;
    float wheelRadius = 0.35f;

    float speed = 0;  // read-out, m/s along forward
    bool grounded = false;

    void AimAt(const Vector3& point);
    void OnCreated() override;
    void OnFixedStep() override;
    void OnUpdate() override;

  private:
    friend struct CarPhysics;
    void Drive(bool controls);
    void RollWheels();
    void FollowCamera();
    bool wheelsFound_ = false;
    std::vector<Quaternion> wheelRest_;
    std::vector<float> wheelRoll_;  // degrees, by wheel
    // The camera's turn as last seen, to tell when the player turns it.
    bool cameraSeen_ = false;
    float cameraYaw_ = 0, cameraPitch_ = 0;
};

// A helicopter: lift and descent, pitch (Forward/Backward) and roll (Left/Right) that carry it
// over the ground, yaw, and a steady hover when nothing is held. Low over the ground and not
// climbing, it lands by itself: it sinks slowly onto its skids and, once they touch, its rotor
// lets its weight rest on them, so it stays down until Up is held. Its rotors turn with the
// engine: they spin up while the controller is on and run down to a stop when it is off.
class HelicopterController final : public Component {
  public:
    float climbSpeed = 6;        // m/s
    float descentSpeed = 4;      // m/s
    float landingHeight = 1.5f;  // of the skids over the ground, below which it settles
    float landingSpeed = 1;      // m/s, of the settling
    float skids = 0;             // the skids' bottom, along the body's up from its origin
    float maxTilt = 20;          // degrees of pitch and roll
    float yawSpeed = 60;         // degrees per second
    float bankYaw = 0.6f;        // of yawSpeed while rolling: it turns into the bank
    float spinUpSeconds = 1.5f;
    float responsiveness = 3;        // how fast speeds and angles follow the controls, per second
    float horizontalDamping = 0.6f;  // per second, of the drift when nothing is held

    // The main rotor turns about its up, the tail rotor about its right, at rotorSpeed degrees
    // a second with the engine full on. Empty: the children named "Rotor" and "Tail Rotor".
    Ref<GameObject> rotor;
    Ref<GameObject> tailRotor;
    float rotorSpeed = 1080;

    // Read-outs.
    float engine = 0;       // 0 stopped to 1 full
    float rotorAngle = 0;   // degrees the rotors have turned, 0 to 360
    float height = 0;       // of the skids over what is below them (up to 1000)
    bool grounded = false;  // the skids on the ground

    void OnCreated() override;
    void OnFixedStep() override;

  private:
    friend struct CarPhysics;
    void Fly(bool controls);
    void SpinRotors();
    bool rotorsFound_ = false;
    Quaternion rotorRest_, tailRest_;
};

}  // namespace host
