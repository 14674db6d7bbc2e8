#pragma once
// Layers: every scene object is on one of 32 layers (GameObject::layer()). Physics queries and
// contacts filter by layer through a LayerMask.
//
// Layers 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water" and 5 "UI" are named by
// the engine; the game may name layers 6..31. Names set by the game are reset to these defaults
// when a run ends, with the other statics of the game.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "host/registry.h"

namespace host {

namespace Layers {
constexpr int kCount = 32;
// The first layer the game may name.
constexpr int kFirstUserLayer = 6;

// The layer of that name, or -1.
int NameToLayer(std::string_view name);
// The name of a layer, or "" for an unnamed or out-of-range one.
std::string LayerToName(int layer);
// Names a layer the game may name (6..31); false (and nothing changed) for another layer.
// An empty name unnames it.
bool SetName(int layer, std::string name);
// Back to the engine's names only.
void Reset();
}  // namespace Layers

// A set of layers, one bit per layer.
struct LayerMask {
    int32_t value = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(int32_t bits) : value(bits) {}

    // The mask of the named layers; unknown names add nothing.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    static constexpr LayerMask Everything() { return LayerMask(-1); }
    static constexpr LayerMask None() { return LayerMask(0); }
    static constexpr LayerMask Layer(int layer) {
        return (layer >= 0 && layer < Layers::kCount) ? LayerMask(int32_t(uint32_t(1) << layer))
                                                      : LayerMask();
    }

    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < Layers::kCount && ((uint32_t(value) >> layer) & 1u) != 0;
    }
    constexpr LayerMask operator|(LayerMask o) const { return LayerMask(value | o.value); }
    constexpr LayerMask operator&(LayerMask o) const { return LayerMask(value & o.value); }
    constexpr LayerMask operator~() const { return LayerMask(~value); }
    constexpr bool operator==(const LayerMask& o) const { return value == o.value; }
    constexpr bool operator!=(const LayerMask& o) const { return value != o.value; }
};

// A LayerMask field is read and written as the int32_t bit set at its address.
static_assert(sizeof(LayerMask) == sizeof(int32_t));

template <>
struct FieldTraits<LayerMask> {
    static const FieldType& type() {
        static const FieldType t = detail::Simple(FieldKind::LayerMask, "LayerMask");
        return t;
    }
};

}  // namespace host
