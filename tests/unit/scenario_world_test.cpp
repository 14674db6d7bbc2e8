// The script commands of the world: trigger volumes and the touch-input kits.
#include <gtest/gtest.h>

#include <sstream>

#include "app/scenario/language/scenario.h"
#include "host/input.h"
#include "host/physics.h"
#include "host/registry.h"

using namespace host;

namespace {

// Counts what reaches a trigger volume and what the player presses.
struct SwTrigger : Component {
    int enters = 0;
    int exits = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerExit(Collider&) override { ++exits; }
    // This switches off only the box. The SwTrigger stays enabled, so its counters can still be
    // read by the expect commands that follow.
    void Shut() { GetComponent<BoxCollider>()->setEnabled(false); }
};
struct SwControls : Component {
    int heldFrames = 0;
    int taps = 0;
    void OnUpdate() override {
        // ButtonHeld adds one for each update while the button is down, so the count measures time
        // in frames. ButtonDown below counts presses, so a long press adds one.
        if (Input::ButtonHeld("Fire")) ++heldFrames;
        if (Input::ButtonDown("Jump")) ++taps;
    }
};

}  // namespace

VYK_REGISTER(SwTrigger) {
    type.field("enters", &SwTrigger::enters).field("exits", &SwTrigger::exits);
    type.handler("Shut", &SwTrigger::Shut);
}
VYK_REGISTER(SwControls) {
    type.field("heldFrames", &SwControls::heldFrames).field("taps", &SwControls::taps);
}

namespace {

// /Player (tag Player, kinematic body, capsule) at the origin; /Shop a trigger box at x = 20.
bool BuildWorld(int index, const std::string&) {
    if (index != 0) return false;
    auto player = GameObject::Create("Player");
    player->setTag("Player");
    player->AddComponent<Rigidbody>()->isKinematic = true;
    player->AddComponent<BoxCollider>();
    player->AddComponent<SwControls>();
    auto shop = GameObject::Create("Shop");
    shop->transform().setPosition(Vector3(20, 0, 0));
    auto box = shop->AddComponent<BoxCollider>();
    box->setTrigger(true);
    // A box 4 wide centred on x = 20 spans x from 18 to 22, so the player at the origin starts
    // well clear of it.
    box->setSize(Vector3(4, 4, 4));
    shop->AddComponent<SwTrigger>();
    return true;
}

struct Outcome {
    int code;
    std::string errors;
};

Outcome Play(const std::string& text) {
    app::scenario::Script script;
    // A text that does not parse gives code 2 without building a world, the same code the tests
    // expect when a target turns out wrong during the run.
    if (auto err = app::scenario::ParseScript(text, "w.vyk", script)) return {2, err->message};
    std::ostringstream errors;
    app::ScenarioOptions options;
    options.errors = &errors;
    options.prepare = [](runtime::World& w) { w.SetSceneSource(&BuildWorld); };
    // Braced initialisers are evaluated from left to right, so the script has finished writing to
    // the stream before errors.str() reads it.
    return {app::RunScenario(script, options).exitCode, errors.str()};
}

}  // namespace

TEST(ScenarioWorld, EnterAndLeaveReportOnceAtTheNextFixedStep) {
    auto r = Play(
        "boot\n"
        "enter /Shop\n"
        "frames 2\n"
        "expect SwTrigger.enters 1\n"
        "frames 10\n"
        "expect SwTrigger.enters 1\n"
        "expect SwTrigger.exits 0\n"
        "leave /Shop\n"
        "frames 2\n"
        "expect SwTrigger.exits 1\n"
        "enter /Shop\n"
        "frames 2\n"
        "expect SwTrigger.enters 2\n");
    EXPECT_EQ(r.code, 0) << r.errors;
}

// The one enter is counted before Shut. The later leave and enter must add nothing, yet the final
// near check shows that enter still moves the player to a shop whose collider is off.
TEST(ScenarioWorld, AVolumeSwitchedOffIsWalkedIntoAndReportsNothing) {
    auto r = Play(
        "boot\n"
        "enter /Shop\n"
        "frames 2\n"
        "call SwTrigger.Shut\n"
        "leave /Shop\n"
        "frames 2\n"
        "enter /Shop\n"
        "frames 2\n"
        "expect SwTrigger.enters 1\n"
        "expect near /Player /Shop 0.01\n");
    EXPECT_EQ(r.code, 0) << r.errors;
}

// The 30 held frames for 0.5 seconds mean 60 frames a second. Waiting a full second runs past the
// end of the hold, so a button that stayed down would count more than 30.
TEST(ScenarioWorld, HoldLastsItsSecondsAndTapOneFrame) {
    auto r = Play(
        "boot\n"
        "frames 1\n"
        "hold Fire 0.5\n"
        "tap Jump\n"
        "wait 1\n"
        "expect SwControls.heldFrames 30\n"
        "expect SwControls.taps 1\n");
    EXPECT_EQ(r.code, 0) << r.errors;
}

TEST(ScenarioWorld, BadTargetsAreScriptErrors) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"enter /Player\n", "no trigger collider, enabled or not"},
        {"enter /Nowhere\n", ""},
        {"hold Fire -1\n", "0 seconds or more"},
        {"tap\n", ""},
    };
    for (const auto& c : cases) {
        auto r = Play(c.script);
        EXPECT_EQ(r.code, 2) << c.script;
        EXPECT_NE(r.errors.find(c.error), std::string::npos) << c.script << r.errors;
    }
}
