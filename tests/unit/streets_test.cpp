// The bot's street grid: stretches of street whose ends meet make crossroads, and routes run
// along them by the shortest way.
#include "app/scenario/bot/streets.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "host/object.h"
#include "host/physics.h"
#include "world_fixture.h"

using app::streets::Grid;
using app::streets::Stretch;
using host::Vector3;

namespace {

// Two blocks by two, 40 m blocks between 10 m streets: crossroads at 0, 50 and 100 both ways.
Stretch AlongX(float x, float z) {
    return {{x + 5, 0, z}, {x + 45, 0, z}, 10};
}
Stretch AlongZ(float x, float z) {
    return {{x, 0, z + 5}, {x, 0, z + 45}, 10};
}
std::vector<Stretch> Streets(const Stretch* without = nullptr) {
    std::vector<Stretch> out;
    for (float a : {0.0f, 50.0f})
        for (float b : {0.0f, 50.0f, 100.0f})
            for (const Stretch& s : {AlongX(a, b), AlongZ(b, a)})
                if (!without || s.a.x != without->a.x || s.a.z != without->a.z ||
                    s.b.x != without->b.x || s.b.z != without->b.z)
                    out.push_back(s);
    return out;
}

std::string Show(const std::vector<Vector3>& route) {
    std::string out;
    for (const Vector3& p : route)
        out += "(" + std::to_string(int(p.x)) + "," + std::to_string(int(p.z)) + ")";
    return out;
}

struct RouteCase {
    const char* name;
    Vector3 from, to, heading;
    float turnBack;
    bool withoutEastStretch;  // the stretch from 50 to 100 along z = 0 is missing
    const char* route;        // the points, (x,z) each
};

std::ostream& operator<<(std::ostream& os, const RouteCase& c) {
    return os << c.name;
}

class StreetRoutes : public ::testing::TestWithParam<RouteCase> {};

TEST_P(StreetRoutes, RunAlongTheStreetsByTheShortestWay) {
    const RouteCase& c = GetParam();
    const Stretch east = AlongX(50, 0);
    const Grid grid(Streets(c.withoutEastStretch ? &east : nullptr));
    EXPECT_EQ(grid.crossroads(), 9u);
    EXPECT_EQ(Show(grid.Route(c.from, c.to, c.heading, c.turnBack)), c.route);
}

INSTANTIATE_TEST_SUITE_P(
    Grid, StreetRoutes,
    ::testing::Values(
        // On the streets at both ends: from crossroad to crossroad, no step aside.
        RouteCase{"Straight",
                  {25, 0, 0},
                  {100, 0, 25},
                  {1, 0, 0},
                  40,
                  false,
                  "(25,0)(50,0)(100,0)(100,25)"},
        RouteCase{"RoundAMissingStretch",
                  {25, 0, 0},
                  {100, 0, 25},
                  {1, 0, 0},
                  40,
                  true,
                  "(25,0)(50,0)(50,50)(100,50)(100,25)"},
        // Facing away, it still turns back when the other way is longer than a U-turn costs...
        RouteCase{"TurnsBack",
                  {25, 0, 0},
                  {100, 0, 25},
                  {-1, 0, 0},
                  40,
                  false,
                  "(25,0)(50,0)(100,0)(100,25)"},
        // ...and goes on the way it faces when turning back costs more.
        RouteCase{"GoesOn",
                  {25, 0, 0},
                  {100, 0, 25},
                  {-1, 0, 0},
                  200,
                  false,
                  "(25,0)(0,0)(0,50)(50,50)(100,50)(100,25)"},
        // Off the street at either end: first onto the nearest one, last off it.
        RouteCase{"OffTheStreets",
                  {25, 0, 20},
                  {120, 0, 25},
                  {},
                  40,
                  false,
                  "(25,20)(25,0)(50,0)(100,0)(100,25)(120,25)"},
        // Both on one stretch: straight there.
        RouteCase{"OneStretch", {10, 0, 0}, {40, 0, 1}, {1, 0, 0}, 40, false, "(10,0)(40,1)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StreetGrid, WithoutStreetsTheRouteIsTheStraightLine) {
    const Grid grid({});
    EXPECT_TRUE(grid.empty());
    EXPECT_EQ(Show(grid.Route({0, 0, 0}, {30, 0, 40})), "(0,0)(30,40)");
}

class StreetsOfAScene : public vyktest::WorldTest {};

TEST_F(StreetsOfAScene, TheObjectsTaggedRoadAreStretchesAlongTheirBoxes) {
    world().Boot();
    // A corner: one stretch along z, one along x turned by 90 degrees, as the Road template is
    // placed: a flat box scaled to the street's width and length.
    auto road = [](const char* name, Vector3 at, float yaw, const char* tag) {
        auto g = host::GameObject::Create(name);
        g->setTag(tag);
        g->transform().setPosition(at);
        g->transform().setRotation(host::Quaternion::Euler(0, yaw, 0));
        g->transform().setLocalScale({10, 1, 40});
        auto box = g->AddComponent<host::BoxCollider>();
        box->setCenter({0, -0.04f, 0});
        box->setSize({1, 0.12f, 1});
        return g;
    };
    road("North", {0, 0, 25}, 0, "Road");
    road("East", {25, 0, 0}, 90, "Road");
    road("Kerb", {0, 0, -25}, 0, "Untagged");
    host::GameObject::Create("Sign")->setTag("Road");  // no box: not a street
    const Grid grid = Grid::FromScene();
    ASSERT_EQ(grid.crossroads(), 3u);
    // The corner is where the centre lines cross, at the asphalt's top.
    bool corner = false;
    for (size_t i = 0; i < grid.crossroads(); ++i) {
        const Vector3& p = grid.crossroad(i);
        if (std::abs(p.x) < 1e-3f && std::abs(p.z) < 1e-3f) {
            corner = true;
            EXPECT_NEAR(p.y, 0.02f, 1e-3f);
        }
    }
    EXPECT_TRUE(corner);
    EXPECT_EQ(Show(grid.Route({0, 0, 40}, {40, 0, 0}, {0, 0, -1})), "(0,40)(0,0)(40,0)");
}

}  // namespace
