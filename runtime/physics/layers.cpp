// Layer names and masks.
#include "host/layers.h"

#include <array>
#include <string>

#include "host/statics.h"

namespace host {

namespace {

using Names = std::array<std::string, Layers::kCount>;

// Slots not set here stay empty, which marks a layer without a name.
Names EngineNames() {
    Names n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
}

// The game's names go back to the engine's when a run ends.
Static<Names>& LayerNames() {
    static Static<Names> names{EngineNames()};
    return names;
}

}  // namespace

namespace Layers {

// The empty name is refused first, or it would match the first unnamed layer. With duplicate names
// the lowest layer wins.
int NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    const Names& names = LayerNames().get();
    for (int i = 0; i < kCount; ++i)
        if (names[i] == name) return i;
    return -1;
}

// An unnamed layer and an out-of-range number both give an empty string.
std::string LayerToName(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    return LayerNames().get()[layer];
}

// Layers below kFirstUserLayer keep the engine's names; an empty name makes a user layer unnamed
// again.
bool SetName(int layer, std::string name) {
    if (layer < kFirstUserLayer || layer >= kCount) return false;
    LayerNames().get()[layer] = std::move(name);
    return true;
}

void Reset() {
    LayerNames().get() = EngineNames();
}

}  // namespace Layers

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    for (std::string_view n : names) mask = mask | Layer(Layers::NameToLayer(n));
    return mask;
}

}  // namespace host
