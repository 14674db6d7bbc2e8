#pragma once
// The small seeded generator of the kits and the window's sounds (xorshift32): the same
// sequence on every machine, and a state of its own for each user, so that one component's
// draws do not shift another's (host::Random is the run's shared one).
#include <cstdint>

namespace runtime {

// The state after `s` (a state of 0 stays 0: seed with anything else).
constexpr uint32_t XorShift(uint32_t s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// Steps the state; a number in [0, 1) from its top 24 bits.
inline float NextUnit(uint32_t& s) {
    s = XorShift(s);
    return float(s >> 8) / float(1u << 24);
}

}  // namespace runtime
