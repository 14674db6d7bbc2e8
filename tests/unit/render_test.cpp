// Render data: the main camera lookup and the camera matrices.
#include "host/render.h"

#include <gtest/gtest.h>

#include "host/object.h"
#include "world_fixture.h"

using namespace host;

namespace {

// Checks which camera counts as the main one and what the camera matrices do to known points. The
// helper builds an object with a camera, optionally tagged, and the tests then change depth,
// enabled state or position.
class RenderTest : public vyktest::WorldTest {
  protected:
    void SetUp() override { world().Boot(); }
    Ref<Camera> Cam(const std::string& name, float depth, bool tagged) {
        auto g = GameObject::Create(name);
        if (tagged) g->setTag("MainCamera");
        auto c = g->AddComponent<Camera>();
        c->depth = depth;
        return c;
    }
};

TEST_F(RenderTest, MainCameraPrefersTheTaggedOneWithTheHighestDepth) {
    EXPECT_EQ(Camera::main(), nullptr);
    auto overlay = Cam("Overlay", 10, false);
    EXPECT_EQ(Camera::main(), overlay) << "untagged only: the highest depth";
    auto low = Cam("Low", -1, true);
    EXPECT_EQ(Camera::main(), low) << "a tagged camera wins over a deeper untagged one";
    auto high = Cam("High", 2, true);
    EXPECT_EQ(Camera::main(), high);
    high->setEnabled(false);
    EXPECT_EQ(Camera::main(), low);
    low->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), overlay);
    // Only `overlay` is left: a disabled camera and one on an inactive object are both left out of
    // the list.
    EXPECT_EQ(Camera::allCameras().size(), 1u);
}

TEST_F(RenderTest, ViewLooksAlongTheObjectsForward) {
    auto c = Cam("Main", 0, true);
    c->transform().setPosition({0, 0, -10});
    // The camera stands at z = -10, so a point at z = 5 is 15 units ahead.
    const Vector3 ahead = c->worldToCameraMatrix().MultiplyPoint({0, 0, 5});
    EXPECT_NEAR(ahead.x, 0, 1e-4);
    EXPECT_NEAR(ahead.y, 0, 1e-4);
    EXPECT_NEAR(ahead.z, -15, 1e-4) << "view space looks down -z";
    c->orthographic = true;
    c->orthographicSize = 5;
    // The orthographic size is half the height: 5 up and 5 * 2 = 10 across, so this point lands on
    // the corner (1, 1).
    const Vector3 edge = c->projectionMatrix(2).MultiplyPoint({10, 5, -1});
    EXPECT_NEAR(edge.x, 1, 1e-4);
    EXPECT_NEAR(edge.y, 1, 1e-4);
}

}  // namespace
