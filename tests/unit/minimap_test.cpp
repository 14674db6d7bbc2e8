// The minimap kit: the map found by type, its follow target, and the items' icons.
#include "host/minimap.h"

#include <gtest/gtest.h>

#include "host/object.h"
#include "world_fixture.h"

using namespace host;

namespace {

class MinimapTest : public vyktest::WorldTest {
  protected:
    void SetUp() override { world().Boot(); }
    static int Shown(const Minimap& map, const GameObject& g) {
        int n = 0;
        for (const MapIcon& i : map.Icons()) n += &i.item->gameObject() == &g;
        return n;
    }
};

TEST_F(MinimapTest, AnItemRemovesItsIconAtOnceAndMakesItAgain) {
    auto map = GameObject::Create("Map")->AddComponent<Minimap>();
    auto car = GameObject::Create("Car");
    car->transform().setPosition({4, 0, 9});
    auto item = car->AddComponent<MapItem>();
    item->kind = MapIconKind::Vehicle;
    item->color = Color::yellow();
    ASSERT_EQ(Shown(*map, *car), 1);
    const MapIcon icon = map->Icons().front();
    EXPECT_EQ(icon.kind, MapIconKind::Vehicle);
    EXPECT_EQ(icon.color, Color::yellow());
    EXPECT_EQ(icon.position, Vector3(4, 0, 9));

    item->DestroyIcon();
    EXPECT_EQ(Shown(*map, *car), 0) << "gone in the same frame";
    item->DestroyIcon();
    item->CreateIcon();
    EXPECT_EQ(Shown(*map, *car), 1);
    item->CreateIcon();
    EXPECT_EQ(Shown(*map, *car), 1) << "one icon, however often it is made";
    // Bound in a scene: by message too.
    car->SendMessage("DestroyIcon");
    EXPECT_FALSE(item->hasIcon());

    // An inactive object shows no icon, and a removed one stays removed when it comes back.
    car->SendMessage("CreateIcon");
    car->SetActive(false);
    EXPECT_EQ(Shown(*map, *car), 0);
    car->SetActive(true);
    EXPECT_EQ(Shown(*map, *car), 1);
    item->DestroyIcon();
    car->SetActive(false);
    car->SetActive(true);
    EXPECT_EQ(Shown(*map, *car), 0);
    GameObject::DestroyImmediate(car);
    EXPECT_TRUE(map->Icons().empty());
}

TEST_F(MinimapTest, TheMapIsFoundByTypeAndFollowsItsTarget) {
    EXPECT_FALSE(Minimap::Find());
    auto map = GameObject::Create("Map")->AddComponent<Minimap>();
    EXPECT_EQ(Minimap::Find(), map);
    map->range = 10;
    auto hero = GameObject::Create("Hero");
    hero->transform().setPosition({100, 0, 50});
    hero->AddComponent<MapItem>()->kind = MapIconKind::Player;
    auto heli = GameObject::Create("Helicopter");
    heli->transform().setPosition({105, 20, 50});
    heli->AddComponent<MapItem>()->kind = MapIconKind::Vehicle;

    map->SetTarget(hero);
    EXPECT_EQ(map->center(), Vector3(100, 0, 50));
    EXPECT_EQ(map->ToMap({105, 7, 50}), Vector2(0.5f, 0));
    auto icons = map->Icons();
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_TRUE(icons[0].isTarget);
    EXPECT_FALSE(icons[1].isTarget);
    map->gameObject().SendMessage("SetTarget", Value(heli));
    EXPECT_EQ(map->center(), Vector3(105, 20, 50));

    // Turned with a target that faces +x, what lies ahead of it is up on the map.
    map->rotatesWithTarget = true;
    heli->transform().setEulerAngles({0, 90, 0});
    const Vector2 ahead = map->ToMap({115, 0, 50});
    EXPECT_NEAR(ahead.x, 0, 1e-5);
    EXPECT_NEAR(ahead.y, 1, 1e-5);
    // A target that is gone leaves the map where the map object is.
    GameObject::DestroyImmediate(heli);
    EXPECT_EQ(map->center(), Vector3(0, 0, 0));
}

}  // namespace
