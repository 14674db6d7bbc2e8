// The helicopter kit's landing: low and not climbing it settles on its skids and stays there
// with nothing held, so its contact with the ground lasts until Up lifts it off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/object.h"
#include "host/physics.h"
#include "host/vehicles.h"
#include "runtime/input.h"
#include "world_fixture.h"

using namespace host;

namespace {

struct GroundContact : Component {
    std::vector<std::string> log;
    void OnCollisionEnter(const Collision&) override { log.push_back("Enter"); }
    void OnCollisionExit(const Collision&) override { log.push_back("Exit"); }
};

using vyktest::OneStepPerFrame;

class HelicopterLanding : public vyktest::WorldTest {
  protected:
    HelicopterLanding() : WorldTest(OneStepPerFrame()) {}
    void SetUp() override {
        world().Boot();
        auto ground = GameObject::Create("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->setSize({400, 1, 400});
        auto g = GameObject::Create("Helicopter");
        g->transform().setPosition({0, 6, 0});
        // The body's origin at the skids, as the city's helicopter has it.
        auto box = g->AddComponent<BoxCollider>();
        box->setCenter({0, 1.1f, 0});
        box->setSize({2.2f, 2.2f, 5.5f});
        body = g->AddComponent<Rigidbody>();
        body->mass = 2500;
        contact = g->AddComponent<GroundContact>();
        heli = g->AddComponent<HelicopterController>();
        heli->engine = 1;
    }
    void Hold(const char* name, bool held = true) {
        runtime::InputState::Of(world()).SetHeld(name, held);
    }
    void Seconds(float s) { world().RunFrames(int(std::lround(s * 50))); }
    float Y() const { return heli->transform().position().y; }

    Ref<Rigidbody> body;
    Ref<GroundContact> contact;
    Ref<HelicopterController> heli;
};

TEST_F(HelicopterLanding, HoversAboveTheLandingHeightWithoutTouchingTheGround) {
    Seconds(3);
    EXPECT_NEAR(heli->height, 6, 0.3f);
    EXPECT_FALSE(heli->grounded);
    EXPECT_TRUE(contact->log.empty());
    // Down to just above the landing height, then let go: it hovers there.
    Hold("Down");
    while (heli->height > heli->landingHeight + 3) world().RunFrames(1);
    Hold("Down", false);
    Seconds(4);
    const float hover = Y();
    EXPECT_GT(heli->height, heli->landingHeight);
    Seconds(3);
    EXPECT_NEAR(Y(), hover, 0.05f);
    EXPECT_TRUE(contact->log.empty());
}

TEST_F(HelicopterLanding, SettlesOnItsSkidsAndStaysDownUntilUpIsHeld) {
    Hold("Down");
    float fastest = 0;
    while (!heli->grounded && world().frameCount() < 1000) {
        world().RunFrames(1);
        if (heli->height < 0.3f) fastest = std::max(fastest, -body->velocity.y);
    }
    Hold("Down", false);
    ASSERT_TRUE(heli->grounded);
    Seconds(0.5f);
    // A soft touch, held down to the landing speed near the ground.
    EXPECT_LT(fastest, heli->landingSpeed + 0.3f);
    EXPECT_EQ(contact->log, std::vector<std::string>{"Enter"});
    // Nothing held, and the flying controls: it stays on its skids, level and still.
    for (const char* control : {"", "Forward", "Left", "YawRight"}) {
        if (*control) Hold(control);
        Seconds(2);
        if (*control) Hold(control, false);
        EXPECT_TRUE(heli->grounded) << control;
        EXPECT_LT(body->velocity.magnitude(), 0.05f) << control;
        EXPECT_GT((heli->transform().rotation() * Vector3::up()).y, 0.999f) << control;
    }
    EXPECT_EQ(contact->log, std::vector<std::string>{"Enter"});
    Hold("Up");
    Seconds(1);
    Hold("Up", false);
    EXPECT_GT(heli->height, 2.0f);
    EXPECT_EQ(contact->log, (std::vector<std::string>{"Enter", "Exit"}));
}

TEST_F(HelicopterLanding, ComesDownOnItsSkidsWhenItsEngineStops) {
    heli->setEnabled(false);
    Seconds(8);
    EXPECT_EQ(heli->engine, 0.0f);
    EXPECT_TRUE(heli->grounded);
    EXPECT_EQ(contact->log, std::vector<std::string>{"Enter"});
}

}  // namespace
