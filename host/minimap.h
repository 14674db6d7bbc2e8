#pragma once
// The minimap kit: a map that follows a target, and map items whose icons it shows. Headless
// nothing is drawn; Minimap::Icons() gives a window everything it needs to draw the map.
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/math.h"
#include "host/object.h"
#include "host/ref.h"
#include "host/registry.h"

namespace host {

enum class MapIconKind : uint8_t {
    Player,
    Enemy,
    Police,
    Vehicle,
    Objective,
    Checkpoint,
    Shop,
    Pickup
};
inline std::vector<std::string_view> EnumNames(MapIconKind*) {
    return {"Player", "Enemy", "Police", "Vehicle", "Objective", "Checkpoint", "Shop", "Pickup"};
}

// Puts an icon for its object on the map. DestroyIcon takes it off the map at once, CreateIcon
// puts it back. An item whose object is inactive or that is disabled shows no icon, and shows it
// again (unless destroyed) when it comes back.
class MapItem : public Component {
  public:
    MapIconKind kind = MapIconKind::Objective;
    Color color = Color::white();
    float size = 1;
    // The icon turns with its object's heading (a vehicle's arrow).
    bool rotates = false;

    void DestroyIcon() { hasIcon_ = false; }
    void CreateIcon() { hasIcon_ = true; }
    bool hasIcon() const { return hasIcon_; }
    // On the map now.
    bool shown() const { return hasIcon_ && isActiveAndEnabled(); }

  private:
    bool hasIcon_ = true;
};

// An icon as the window draws it.
struct MapIcon {
    Ref<MapItem> item;
    MapIconKind kind = MapIconKind::Objective;
    Color color;
    float size = 1;
    Vector3 position;       // world space
    float heading = 0;      // degrees about the world up axis, 0 along +z
    bool isTarget = false;  // the item on the map's follow target
};

// A street as the map draws it: a strip of `width` world units from `from` to `to` (x, z).
struct MapRoad {
    Vector2 from, to;
    float width = 10;

    static void Fields(RecordBuilder<MapRoad>& r) {
        r.field("from", &MapRoad::from).field("to", &MapRoad::to).field("width", &MapRoad::width);
    }
};

// The map: centred on its follow target, `range` world units from the centre to its edge, and
// turned with the target's heading when rotatesWithTarget. Found in the scene by type
// (GameObject::FindObjectOfType<Minimap>(), or Minimap::Find()).
class Minimap : public Component {
  public:
    Ref<GameObject> target;
    float range = 60;
    bool rotatesWithTarget = false;
    // The streets drawn under the icons (the scene gives them; none: a plain ground).
    std::vector<MapRoad> roads;

    static Ref<Minimap> Find();
    void SetTarget(Ref<GameObject> t) { target = std::move(t); }

    // The point the map is centred on: the target's position, else the map's own.
    Vector3 center() const;
    float heading() const;
    // Every icon shown on the map now, in the items' creation order (those farther than range
    // from the centre included: the window clips them to the map's edge).
    std::vector<MapIcon> Icons() const;
    // The same from the scenes' items in the order of the tree, active or not (a window keeps
    // that list from frame to frame).
    std::vector<MapIcon> Icons(const std::vector<MapItem*>& items) const;
    // A world position on the map, from -1 to 1 across it (x right, y up), after the turn.
    Vector2 ToMap(const Vector3& world) const;
    // The same for a point of the ground plane (x, z) seen from `center` at `range`, turned by
    // `heading` degrees: the full map uses it with a centre and a range of its own.
    static Vector2 ToMap(Vector2 groundXZ, const Vector3& center, float range, float heading);

    void OnReleased() override { target = nullptr; }
};

}  // namespace host
