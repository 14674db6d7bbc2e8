// The game's controls in one list: the names and their kinds, the pads' sprites, and an unknown
// or misplaced name refused where it is written, in a scene file and in a script.
#include "host/controls.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "app/scenario/language/parse.h"
#include "app/scenario/language/scenario.h"
#include "runtime/scene/files.h"
#include "world_fixture.h"

namespace {

using host::ControlKind;
namespace Controls = host::Controls;

// Walks the whole control table, so a newly added control is covered without touching this test.
// Find must return the entry for the exact name, and Refusal must be empty when the name is used
// as its own kind.
TEST(Controls, EveryNameIsListedOnceAndFoundAsItIsWritten) {
    std::set<std::string_view> seen;
    for (const auto& c : Controls::kAll) {
        EXPECT_TRUE(seen.insert(c.name).second) << c.name << " twice";
        // Stops the test here on a missing name, because the next line dereferences the result.
        ASSERT_NE(Controls::Find(c.name), nullptr) << c.name;
        EXPECT_EQ(Controls::Find(c.name)->kind, c.kind) << c.name;
        EXPECT_EQ(Controls::Refusal(c.name, c.kind), "") << c.name;
    }
    // Matching is exact: a different case, a misspelling or a trailing space finds nothing.
    for (std::string_view bad : {"", "forward", "Foward", "Forward ", "Fire3"})
        EXPECT_EQ(Controls::Find(bad), nullptr) << bad;
    // Checked while compiling, so Find must stay usable in constant expressions. If either name
    // left the table, Find would give null and the build would fail here.
    static_assert(Controls::Find("Jump")->kind == ControlKind::Tap);
    static_assert(Controls::Find(Controls::Wheel)->kind == ControlKind::Axis);
}

// There are two kinds of refusal. An unknown name gets a list of the controls of the wanted kind,
// while a known name of another kind is told what it is and what was asked for: Jump used as Hold
// gives "'Jump' is tapped, not held".
TEST(Controls, ARefusalSaysWhatTheNameCouldBe) {
    struct Case {
        std::string_view name;
        ControlKind kind;
        std::vector<std::string> parts;  // each in the refusal
    };
    // The parts depend on the table's order: "the held ones: Forward, " needs Forward to be the
    // first held control with another after it, and Jump likewise among the tapped ones.
    const Case cases[] = {
        {"Foward", ControlKind::Hold, {"no control named 'Foward'", "the held ones: Forward, "}},
        {"Jmp", ControlKind::Tap, {"no control named 'Jmp'", "the tapped ones: Jump, "}},
        {"Jump", ControlKind::Hold, {"'Jump' is tapped, not held"}},
        {"Forward", ControlKind::Tap, {"'Forward' is held, not tapped"}},
        {"Tilt", ControlKind::Hold, {"'Tilt' is an axis, not held"}},
    };
    for (const Case& c : cases) {
        const std::string why = Controls::Refusal(c.name, c.kind);
        for (const auto& p : c.parts) EXPECT_NE(why.find(p), std::string::npos) << why;
    }
    // The held ones do not list a tapped one.
    EXPECT_EQ(Controls::Refusal("x", ControlKind::Hold).find("Jump"), std::string::npos);
}

// Case is ignored, and a space, hyphen or underscore may separate "pad" from the rest of the
// sprite's name.
TEST(Controls, APadIsTheWordPadInItsSprite) {
    for (const char* pad : {"pad", "round pad", "Round Pad", "PAD", "pad-2", "square_pad"})
        EXPECT_TRUE(Controls::IsPadSprite(pad)) << pad;
    // A letter touching the word rules it out, before it as in "keypad" or after it as in
    // "padding".
    for (const char* other : {"", "pa", "keypad", "padding", "launchpads", "icon:pedal"})
        EXPECT_FALSE(Controls::IsPadSprite(other)) << other;
}

// ---- where a name is written: scene files ---------------------------------------------------

const std::string kNowhere = "/nonexistent/vyk-controls";

// Wraps one object's JSON in the smallest scene file; the text is inserted as it stands, so it
// must be valid on its own.
std::string SceneWith(const std::string& object) {
    return "{\"objects\": [\n" + object + "\n]}\n";
}

// Puts the same scene text through two routes, booting the world and the library's checker, so
// that a bad name cannot pass one and fail the other.
class ControlScenes : public vyktest::WorldTest {
  protected:
    // The first error of loading that scene, empty when it loads; the checker must agree.
    std::string LoadError(const std::string& text) {
        runtime::SceneLibrary lib(kNowhere);
        // The scene is supplied as text under the name Start.json, so the case needs no file on
        // disk.
        lib.SetText("Start.json", text);
        world().SetSceneSource(lib.Source());
        std::string message;
        try {
            world().Boot();
        } catch (const runtime::SceneError& e) {
            message = e.what();
        }
        const auto errors = lib.CheckAll();
        // Only whether both found an error is compared, not the wording; the text returned to the
        // test is the one from Boot.
        EXPECT_EQ(errors.empty(), message.empty()) << (errors.empty() ? "" : errors.front());
        return message;
    }
};

// A refusal names the component and field first, then gives the reason, so the expected parts also
// pin down where the error is reported.
TEST_F(ControlScenes, AKitFieldOrAPadNamingNoControlFailsTheScene) {
    struct Case {
        const char* name;
        std::string object;
        std::string error;  // part of the message; empty: the scene loads
    };
    // The Pads row gathers images that must load: pads named after controls, a pad that also has a
    // Button, and an image whose sprite is not a pad. MisnamedPad differs in that its object's
    // name matches no control.
    const Case cases[] = {
        {"CharacterFields",
         "{\"name\": \"P\", \"components\": [{\"type\": \"CharacterController\", "
         "\"forwardButton\": \"Forward\", \"jumpButton\": \"Jump\"}]}",
         ""},
        {"MisspeltHeldField",
         "{\"name\": \"P\", \"components\": [{\"type\": \"CharacterController\", "
         "\"runButton\": \"Rn\"}]}",
         "CharacterController.runButton: no control named 'Rn'"},
        {"HeldNameForATap",
         "{\"name\": \"P\", \"components\": [{\"type\": \"CharacterController\", "
         "\"jumpButton\": \"Forward\"}]}",
         "CharacterController.jumpButton: 'Forward' is held, not tapped"},
        {"ShooterFields",
         "{\"name\": \"S\", \"components\": [{\"type\": \"ShooterManager\", "
         "\"fireButton\": \"Fier\"}]}",
         "ShooterManager.fireButton: no control named 'Fier'"},
        {"NoFireControl",
         "{\"name\": \"S\", \"components\": [{\"type\": \"ShooterManager\", "
         "\"fireButton\": \"\"}]}",
         ""},
        {"VirtualButton",
         "{\"name\": \"V\", \"components\": [{\"type\": \"VirtualButton\", "
         "\"buttonName\": \"Aim\"}]}",
         "VirtualButton.buttonName: 'Aim' is held, not tapped"},
        {"Pads",
         "{\"name\": \"Canvas\", \"components\": [{\"type\": \"Canvas\"}], \"children\": [\n"
         "{\"name\": \"Forward\", \"components\": [{\"type\": \"Image\", \"sprite\": \"pad\"}]},\n"
         "{\"name\": \"Wheel\", \"components\": [{\"type\": \"Image\", \"sprite\": \"round "
         "pad\"}]},\n"
         "{\"name\": \"Start\", \"components\": [{\"type\": \"Image\", \"sprite\": \"pad\"}, "
         "{\"type\": \"Button\"}]},\n"
         "{\"name\": \"Logo\", \"components\": [{\"type\": \"Image\", \"sprite\": \"logo\"}]}]}",
         ""},
        {"MisnamedPad",
         "{\"name\": \"Canvas\", \"components\": [{\"type\": \"Canvas\"}], \"children\": [\n"
         "{\"name\": \"Foward\", \"components\": [{\"type\": \"Image\", \"sprite\": \"pad\"}]}]}",
         "Image.sprite: a pad on 'Foward', which names no control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old world is destroyed before the next is built; assigning directly would construct
        // the new one while the old still lived. A fresh world also keeps one case's objects out
        // of the next.
        world_.reset();
        world_ = std::make_unique<runtime::World>();
        const std::string message = LoadError(SceneWith(c.object));
        if (c.error.empty())
            EXPECT_EQ(message, "");
        else
            EXPECT_NE(message.find(c.error), std::string::npos) << message;
    }
}

// ---- where a name is written: scripts -------------------------------------------------------

TEST(ControlScripts, HoldAndTapTakeOnlyAControlOfTheirKind) {
    struct Case {
        const char* script;
        int code;
        const char* error;  // part of the message; empty: none
    };
    // The prefix is the script name given to ParseScript and a line number counted from 1, so the
    // bad hold after "frames 1" is reported at t.vyk:2.
    const Case cases[] = {
        {"hold Forward 0.1\ntap Jump\nframes 2", 0, ""},
        {"hold Foward 1", 2, "t.vyk:1: hold: no control named 'Foward'"},
        {"tap Forward", 2, "t.vyk:1: tap: 'Forward' is held, not tapped"},
        {"frames 1\nhold Jump 1", 2, "t.vyk:2: hold: 'Jump' is tapped, not held"},
        {"tap jump", 2, "no control named 'jump'"},
    };
    for (const Case& c : cases) {
        app::scenario::Script script;
        // A false result means the script parsed. Even the scripts with bad names must get this
        // far, since their refusal is expected from RunScenario.
        ASSERT_FALSE(app::scenario::ParseScript(c.script, "t.vyk", script)) << c.script;
        std::ostringstream errors;
        app::ScenarioOptions options;
        // The run writes to this stream through a pointer, so the stream is declared outside the
        // options and outlives the call.
        options.errors = &errors;
        options.prepare = [](runtime::World& w) {
            // Answers true for any scene without creating anything, so the scripts run in a world
            // that needs no scene files.
            w.SetSceneSource([](int, const std::string&) { return true; });
        };
        const app::ScenarioResult r = app::RunScenario(script, options);
        // A refused control ends the run with code 2, and a script that goes through ends with 0.
        EXPECT_EQ(r.exitCode, c.code) << c.script << ": " << errors.str();
        EXPECT_NE(errors.str().find(c.error), std::string::npos) << errors.str();
    }
}

}  // namespace
