// The car canvas's steering part follows the mobile-controller setting, from the first frame and
// whenever the setting changes.
#include "host/steering_controls.h"

#include <gtest/gtest.h>

#include "host/vehicles.h"
#include "tests/unit/world_fixture.h"

namespace {

using host::CarController;

class SteeringControlsTest : public vyktest::WorldTest {};

TEST_F(SteeringControlsTest, ShowsTheSchemeOfTheSettingOnly) {
    world().Boot();
    auto canvas = host::GameObject::Create("Drive Controls");
    auto arrows = vyktest::Child(canvas, "Arrows");
    auto tilt = vyktest::Child(canvas, "Tilt");
    auto wheel = vyktest::Child(canvas, "Wheel");
    tilt->SetActive(false);
    auto s = canvas->AddComponent<host::SteeringControls>();
    s->arrows = arrows;
    s->tilt = tilt;
    s->wheel = wheel;
    struct Case {
        int setting;
        bool arrows, tilt, wheel;
    };
    // An unknown setting steers by the arrows, as the car reads it.
    const Case cases[] = {{0, true, false, false},
                          {2, false, false, true},
                          {1, false, true, false},
                          {7, true, false, false}};
    for (const Case& c : cases) {
        CarController::mobileController = c.setting;
        world().Frame();
        EXPECT_EQ(arrows->activeSelf(), c.arrows) << c.setting;
        EXPECT_EQ(tilt->activeSelf(), c.tilt) << c.setting;
        EXPECT_EQ(wheel->activeSelf(), c.wheel) << c.setting;
    }
    // A part that is gone is skipped.
    host::GameObject::Destroy(wheel);
    CarController::mobileController = 2;
    world().Frame();
    EXPECT_FALSE(arrows->activeSelf());
}

}  // namespace
