#pragma once
// Where the level in play sends the player now, read from the level's live state for the map:
// the next checkpoint of a course (or its finish once every checkpoint is passed), the nearest
// enemy left while a mission counts kills, the drop-off while the mission's car is driven, the
// volume to walk into, the finish line; a stunt course's finish. Nothing outside a level.
#include <optional>

#include "host/math.h"
#include "host/minimap.h"
#include "runtime/scene_index.h"

namespace app {

struct Objective {
    host::Vector3 position;
    // A checkpoint course's arch is a checkpoint; everything else an objective.
    host::MapIconKind kind = host::MapIconKind::Objective;
    // The object that is the objective (to tell whether its own map item shows it already).
    const host::GameObject* object = nullptr;
};

// The objective now; `from` is where the player is (for the nearest enemy).
std::optional<Objective> CurrentObjective(runtime::SceneIndex& scene, const host::Vector3& from);

// The objective as a map icon: gold (ffd633), drawn as a diamond and an arrow at the map's edge
// when it lies off the map. None when the objective's own map item already shows it.
std::optional<host::MapIcon> ObjectiveIcon(runtime::SceneIndex& scene, const host::Vector3& from);

}  // namespace app
