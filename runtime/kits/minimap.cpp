// The minimap kit: the follow target and the icons of the map items.
#include "host/minimap.h"

#include <cmath>

namespace host {

namespace {
// World positions and facings become map icons and map coordinates around a followed target. Icons
// gathers the shown items with their world data, and ToMap separately turns a world point into map
// units using the same centre and heading. Headings are in degrees about the vertical, 0 along +z
// and 90 along +x, and a direction pointing straight up or down counts as 0.
float HeadingOf(const Transform& t) {
    const Vector3 f = t.forward();
    if (std::fabs(f.x) < 1e-6f && std::fabs(f.z) < 1e-6f) return 0;
    return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}
}  // namespace

Ref<Minimap> Minimap::Find() {
    return GameObject::FindObjectOfType<Minimap>();
}

Vector3 Minimap::center() const {
    // Without a living target the map centres on its own object, and heading falls back to 0.
    return target.alive() ? target->transform().position() : transform().position();
}

float Minimap::heading() const {
    return rotatesWithTarget && target.alive() ? HeadingOf(target->transform()) : 0;
}

std::vector<MapIcon> Minimap::Icons() const {
    const std::vector<Ref<MapItem>> found = GameObject::FindObjectsOfType<MapItem>();
    std::vector<MapItem*> items;
    items.reserve(found.size());
    for (const Ref<MapItem>& item : found) items.push_back(item.get());
    return Icons(items);
}

std::vector<MapIcon> Minimap::Icons(const std::vector<MapItem*>& items) const {
    std::vector<MapIcon> out;
    for (MapItem* item : items) {
        // Hidden items are left out. The pointers must be valid, since they are used unchecked.
        if (!item->shown()) continue;
        MapIcon icon;
        icon.item = Ref<MapItem>(item);
        icon.kind = item->kind;
        icon.color = item->color;
        icon.size = item->size;
        icon.position = item->transform().position();
        icon.heading = item->rotates ? HeadingOf(item->transform()) : 0;
        icon.isTarget = target.alive() && &item->gameObject() == target.get();
        out.push_back(std::move(icon));
    }
    return out;
}

Vector2 Minimap::ToMap(const Vector3& world) const {
    return ToMap({world.x, world.z}, center(), range, heading());
}

// Turns the offset by the heading so that the target's forward points up the map. With heading 90
// and range 20, a point 10 along +x lands at (0, 0.5). Results are not clamped, so points beyond
// the range have a length above 1.
Vector2 Minimap::ToMap(Vector2 ground, const Vector3& c, float range, float heading) {
    const float dx = ground.x - c.x, dz = ground.y - c.z;
    const float a = -heading * Mathf::Deg2Rad;
    const float x = dx * std::cos(a) + dz * std::sin(a);
    const float y = -dx * std::sin(a) + dz * std::cos(a);
    // A range of 0 or less divides by 1 instead.
    const float r = range > 0 ? range : 1;
    return {x / r, y / r};
}

}  // namespace host

VYK_REGISTER_AS(MapItem, host::MapItem, "MapItem") {
    using I = host::MapItem;
    type.field("kind", &I::kind)
        .field("color", &I::color)
        .field("size", &I::size)
        .field("rotates", &I::rotates)
        .handler("DestroyIcon", &I::DestroyIcon)
        .handler("CreateIcon", &I::CreateIcon);
}
VYK_REGISTER_AS(Minimap, host::Minimap, "Minimap") {
    using M = host::Minimap;
    type.field("target", &M::target)
        .field("range", &M::range)
        .field("rotatesWithTarget", &M::rotatesWithTarget)
        .field("roads", &M::roads)
        .handler("SetTarget", &M::SetTarget);
}
