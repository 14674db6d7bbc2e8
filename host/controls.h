#pragma once
// The game's named controls, in one list: the buttons held while a key or a finger is on them,
// the buttons tapped (down for one frame), and the two steering axes. The window's keys and
// pads, the kits' control fields, the bot and the scripts name them from here, and a name that
// is not in the list is refused where it is written: a scene file fails its check (the loader,
// `vyk check`), a script stops with a script error, C++ names a constant.
//
// Adding a control: a constant and its line in kAll, both below; then a key for it in the
// window's key table (app/window/input.cpp) and its row in docs/window.md if it has one
// (docs/architecture.md, "Adding a control, a command, a level").
#include <string>
#include <string_view>

namespace host {

enum class ControlKind {
    Hold,  // read with Input::ButtonHeld
    Tap,   // read with Input::ButtonDown, for the frame after it went down
    Axis,  // read with Input::Axis, -1 to 1
};

struct ControlName {
    std::string_view name;
    ControlKind kind;
};

namespace Controls {

// Held.
inline constexpr std::string_view Forward = "Forward";
inline constexpr std::string_view Backward = "Backward";
inline constexpr std::string_view Left = "Left";
inline constexpr std::string_view Right = "Right";
inline constexpr std::string_view Run = "Run";
inline constexpr std::string_view Nitro = "Nitro";
inline constexpr std::string_view Brake = "Brake";  // the car's handbrake
inline constexpr std::string_view Fire = "Fire";
inline constexpr std::string_view Aim = "Aim";
inline constexpr std::string_view Up = "Up";            // the helicopter's climb
inline constexpr std::string_view Down = "Down";        // and descent
inline constexpr std::string_view YawLeft = "YawLeft";  // the helicopter turning on the spot
inline constexpr std::string_view YawRight = "YawRight";
inline constexpr std::string_view Fire1 = "Fire1";  // the tank's gun
inline constexpr std::string_view Fire2 = "Fire2";  // the tank's next gun

// Tapped.
inline constexpr std::string_view Jump = "Jump";
inline constexpr std::string_view Crouch = "Crouch";
inline constexpr std::string_view Enter = "Enter";
inline constexpr std::string_view Reload = "Reload";
// The power characters' five attacks, as their power buttons tap them.
inline constexpr std::string_view H = "H";
inline constexpr std::string_view U = "U";
inline constexpr std::string_view L = "L";
inline constexpr std::string_view K = "K";
inline constexpr std::string_view O = "O";

// Axes: the device's tilt and the on-screen steering wheel's turn, -1 (left) to 1 (right). The
// car reads the one its steering setting picks (CarController::mobileController).
inline constexpr std::string_view Tilt = "Tilt";
inline constexpr std::string_view Wheel = "Wheel";

inline constexpr ControlName kAll[] = {
    {Forward, ControlKind::Hold},  {Backward, ControlKind::Hold}, {Left, ControlKind::Hold},
    {Right, ControlKind::Hold},    {Run, ControlKind::Hold},      {Nitro, ControlKind::Hold},
    {Brake, ControlKind::Hold},    {Fire, ControlKind::Hold},     {Aim, ControlKind::Hold},
    {Up, ControlKind::Hold},       {Down, ControlKind::Hold},     {YawLeft, ControlKind::Hold},
    {YawRight, ControlKind::Hold}, {Fire1, ControlKind::Hold},    {Fire2, ControlKind::Hold},
    {Jump, ControlKind::Tap},      {Crouch, ControlKind::Tap},    {Enter, ControlKind::Tap},
    {Reload, ControlKind::Tap},    {H, ControlKind::Tap},         {U, ControlKind::Tap},
    {L, ControlKind::Tap},         {K, ControlKind::Tap},         {O, ControlKind::Tap},
    {Tilt, ControlKind::Axis},     {Wheel, ControlKind::Axis},
};

// The control of that name (case matters), or null.
constexpr const ControlName* Find(std::string_view name) {
    for (const ControlName& c : kAll)
        if (c.name == name) return &c;
    return nullptr;
}

// Why `name` is not a control of that kind ("no control named ..., the held ones are ...", or
// "... is tapped, not held"); empty when it is one.
std::string Refusal(std::string_view name, ControlKind kind);

// A UI image whose sprite names a pad ("pad", "round pad": the word, in any case) is an
// on-screen pad of the control its object is named after, unless its object is a button.
bool IsPadSprite(std::string_view sprite);

}  // namespace Controls

}  // namespace host
