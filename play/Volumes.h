#pragma once
// What a finish, checkpoint or failure volume needs of its scene to be entered at all.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/object.h"

namespace vyk {

// Problems of the volume on `volume`'s object, as `vyk check` names them (field, what is wrong):
// no trigger collider on it (nothing can enter it), or, in a level scene (one with a
// GameManager), none of `tags` on any collider of the scene, counting "Player" for a vehicle
// the player can drive (its seat tags it while driven). `field` names the field the tags come
// from, or the volume itself when they are the game's own.
std::vector<std::pair<std::string, std::string>> VolumeNeeds(const host::Component& volume,
                                                             const std::vector<std::string>& tags,
                                                             std::string field);

}  // namespace vyk
