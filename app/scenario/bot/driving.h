#pragma once
// The bot at the wheel: `goto` with the player in a car, the tank or the helicopter, played with
// the vehicle's own controls held through the input state, as the window's keys hold them.
#include <string>

#include "app/scenario/language/scenario.h"
#include "host/math.h"

namespace app::bot {

// Where a goto is bound: T's position, within D on the ground plane, in S seconds.
struct Errand {
    host::Vector3 goal;
    double within = 1;
    double timeout = 30;
};

// "(x, y, z)" with two decimals, as the bot's messages write places.
std::string Place(const host::Vector3& p);
float Flat(const host::Vector3& a, const host::Vector3& b);

// The expectation that failed: the bot did not reach the target; `found` says where it stands.
[[noreturn]] void NotThere(ScenarioContext& s, const Errand& errand, const std::string& found);

// Drives or flies the vehicle whose controller is switched on (the player sits in it) to the
// target, and stops it there; false, having done nothing, when no vehicle is being driven.
bool Drive(ScenarioContext& s, const Errand& errand);

}  // namespace app::bot
