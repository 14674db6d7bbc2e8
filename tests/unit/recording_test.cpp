// Recorded sessions (vyk play --record): what the window writes, driven here as the window
// drives the World, replays headless to the same state; cut short it still replays; against a
// game that changed it fails at the line and frame that broke.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/scenario/language/scenario.h"
#include "app/scenario/recording/recorder.h"
#include "host/input.h"
#include "host/prefs.h"
#include "host/registry.h"
#include "host/time.h"
#include "runtime/input.h"
#include "runtime/services/store.h"
#include "runtime/world.h"

using namespace host;

namespace {

// How fast the walker goes: a game that changed since the recording goes faster.
float g_speed = 3;

// Walks forward while Forward is held, follows the held pointer across, counts its jumps in the
// store and, jumping, removes a key the store had.
struct RcWalker : Component {
    int jumps = 0;
    void OnUpdate() override {
        Vector3 p = transform().position();
        if (Input::ButtonHeld("Forward")) p.z += g_speed * Time::deltaTime();
        if (Input::PointerHeld()) p.x = Input::PointerPosition().x * 0.01f;
        if (Input::ButtonDown("Jump")) {
            Prefs::SetInt("rc_jumps", ++jumps);
            Prefs::DeleteKey("vyk_Gone");
        }
        transform().setPosition(p);
    }
};

}  // namespace

VYK_REGISTER(RcWalker) {
    type.field("jumps", &RcWalker::jumps);
}

namespace {

bool BuildWalker(int index, const std::string&) {
    if (index != 0) return false;
    auto player = GameObject::Create("Player");
    player->setTag("Player");
    player->AddComponent<RcWalker>();
    return true;
}

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Replayed {
    app::ScenarioResult result;
    std::string errors;
};

Replayed Replay(const std::string& text, int untilMark = 0) {
    app::scenario::Script script;
    Replayed r;
    if (auto err = app::scenario::ParseScript(text, "rec.vyk", script)) {
        r.result.exitCode = 2;
        r.errors = err->message;
        return r;
    }
    std::ostringstream errors;
    app::ScenarioOptions options;
    options.errors = &errors;
    options.untilMark = untilMark;
    options.prepare = [](runtime::World& w) { w.SetSceneSource(&BuildWalker); };
    r.result = app::RunScenario(script, options);
    r.errors = errors.str();
    return r;
}

// A session as the window plays it: inputs between frames, each told to the recorder as it
// reaches the game. Returns the recording; `midway` gets the file as it stood at the mark, as a
// session killed there leaves it.
struct Session {
    std::string recording, midway;
    int framesAtMark = 0, frames = 0;
};

Session PlayAndRecord(const std::string& path) {
    Session out;
    runtime::WorldOptions wo;
    wo.fps = 30;
    wo.seed = 7;
    std::shared_ptr<runtime::PrefStore> store(runtime::PrefStore::InMemory());
    store->SetInt("vyk_PointHoard", 2500);
    store->SetInt("vyk_Gone", 1);
    app::Recorder rec;
    std::string why;
    EXPECT_TRUE(rec.Open(path, why)) << why;
    rec.Begin(wo, *store, false);
    runtime::World w(wo);
    w.SetStore(store);
    w.SetSceneSource(&BuildWalker);
    w.Boot();
    runtime::InputState& in = runtime::InputState::Of(w);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            w.Frame();
            rec.Frame();
        }
    };
    rec.Screen({1280, 720});
    frames(10);
    rec.Hold("Forward", true);
    in.SetHeld("Forward", true);
    frames(45);
    rec.Tap("Jump");
    in.Tap("Jump");
    frames(1);
    // A held pointer that moves, one step a frame.
    for (int i = 0; i < 20; ++i) {
        const Vector2 p{100.0f + 7.25f * float(i), 300};
        rec.Pointer(true, p);
        in.SetPointer(true, p);
        frames(1);
    }
    rec.Pointer(false, {245, 300});
    in.SetPointer(false, {245, 300});
    rec.Mark();
    frames(3);
    out.framesAtMark = w.frameCount() - 3;
    out.midway = Read(path);
    rec.Hold("Forward", false);
    in.SetHeld("Forward", false);
    frames(100);
    out.frames = w.frameCount();
    rec.Finish(w);
    EXPECT_EQ(rec.failure(), "");
    out.recording = Read(path);
    return out;
}

class Recording : public ::testing::Test {
  protected:
    void SetUp() override { g_speed = 3; }
    void TearDown() override {
        g_speed = 3;
        std::remove(path_.c_str());
    }
    // CTest runs the cases side by side: each its own file.
    std::string path_ = ::testing::TempDir() + "vyk-recording-" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                        std::to_string(::getpid()) + ".vyk";
};

TEST_F(Recording, ReplaysToTheSameStateFrameForFrame) {
    const Session s = PlayAndRecord(path_);
    const std::string& text = s.recording;
    for (const char* line :
         {"session fps 30 seed 7 platform linux\n", "set int vyk_PointHoard 2500\n", "boot\n",
          // idle play is counted out once a second
          "screen 1280 720\nframes 10\ndown Forward\nframes 30\nframes 15\ntap Jump\nframes 1\n",
          "pointer 100,300\nframes 1\npointer 107.25,300\nframes 1\n",
          "pointer up 245,300\nmark 1\nframes 3\nup Forward\n", "expect int rc_jumps 1\n",
          "expect int vyk_PointHoard 2500\n", "expect absent vyk_Gone\n", "expect player 2.3775"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
    const Replayed r = Replay(text);
    EXPECT_EQ(r.result.exitCode, 0) << r.errors << text;
    EXPECT_EQ(r.result.frames, s.frames);
    EXPECT_GE(r.result.expectations, 4);
}

TEST_F(Recording, CutShortItIsAScriptUpToItsLastWholeFrame) {
    const Session s = PlayAndRecord(path_);
    ASSERT_FALSE(s.midway.empty());
    EXPECT_EQ(s.midway.back(), '\n');
    EXPECT_EQ(s.midway.find("expect"), std::string::npos);
    const Replayed r = Replay(s.midway);
    EXPECT_EQ(r.result.exitCode, 0) << r.errors << s.midway;
    // The three frames after the mark had no input: they are counted out with the next input,
    // or within a second, so a session killed then ends at the mark.
    EXPECT_EQ(r.result.frames, s.framesAtMark);
}

TEST_F(Recording, AGameThatChangedFailsAtTheLineAndFrameThatBroke) {
    const Session s = PlayAndRecord(path_);
    g_speed = 4;
    const Replayed r = Replay(s.recording);
    EXPECT_EQ(r.result.exitCode, 1);
    EXPECT_NE(r.errors.find(": expect player: expected the player at"), std::string::npos)
        << r.errors;
    EXPECT_NE(r.errors.find("(at frame " + std::to_string(s.frames) + ")"), std::string::npos)
        << r.errors;
}

TEST_F(Recording, UntilMarkStopsThereAndPasses) {
    const Session s = PlayAndRecord(path_);
    const Replayed r = Replay(s.recording, 1);
    EXPECT_EQ(r.result.exitCode, 0) << r.errors;
    EXPECT_TRUE(r.result.stopped);
    EXPECT_EQ(r.result.frames, s.framesAtMark);
    const Replayed missing = Replay(s.recording, 2);
    EXPECT_EQ(missing.result.exitCode, 2);
    EXPECT_NE(missing.errors.find("the script has no mark 2"), std::string::npos) << missing.errors;
}

TEST_F(Recording, ANameOrTextIsQuotedWhereItMustBe) {
    runtime::WorldOptions wo;
    std::shared_ptr<runtime::PrefStore> store(runtime::PrefStore::InMemory());
    store->SetString("a key", "say \"hi\" \\ bye");
    app::Recorder rec;
    std::string why;
    ASSERT_TRUE(rec.Open(path_, why)) << why;
    rec.Begin(wo, *store, true);
    rec.Press({10, 20.5f}, "/Canvas/Main Menu/Play");
    rec.Close();
    const std::string text = Read(path_);
    EXPECT_NE(text.find("set string \"a key\" \"say \\\"hi\\\" \\\\ bye\"\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("overlays on\nboot\n"), std::string::npos) << text;
    EXPECT_NE(text.find("press-at 10,20.5 \"/Canvas/Main Menu/Play\"\n"), std::string::npos)
        << text;
    app::scenario::Script script;
    EXPECT_FALSE(app::scenario::ParseScript(text, "q.vyk", script).has_value());
}

TEST_F(Recording, EachInputIsWrittenAsTheCommandThatReplaysIt) {
    runtime::WorldOptions wo;
    std::shared_ptr<runtime::PrefStore> store(runtime::PrefStore::InMemory());
    app::Recorder rec;
    std::string why;
    ASSERT_TRUE(rec.Open(path_, why)) << why;
    rec.Begin(wo, *store, true);
    rec.Steering(0, 0.5f);  // the arrows: nothing to write
    rec.Steering(1, 0.25f);
    rec.Steering(1, 0.25f);  // unchanged
    rec.Steering(2, -1);
    rec.Frame();
    rec.Slide("/Canvas/Settings/Volume", 0.75f);
    rec.Answer("earn");
    rec.Viewer(false);
    rec.StoreOutcome("cancel");
    rec.App(false);
    rec.Screen({854, 480});
    rec.Screen({854, 480});      // unchanged
    rec.Pointer(false, {0, 0});  // never held, at the origin: the game's own start
    rec.Close();
    const std::string text = Read(path_);
    EXPECT_NE(text.find("boot\nsteering tilt 0.25\nsteering wheel -1\nframes 1\n"
                        "slide \"/Canvas/Settings/Volume\" 0.75\nanswer earn\nviewer close\n"
                        "store cancel\napp background\nscreen 854 480\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("pointer"), std::string::npos) << text;
}

TEST_F(Recording, AFileThatCannotBeWrittenIsRefusedWithWhy) {
    app::Recorder rec;
    std::string why;
    EXPECT_FALSE(rec.Open("/nonexistent-folder/rec.vyk", why));
    EXPECT_NE(why.find("cannot write the recording /nonexistent-folder/rec.vyk"), std::string::npos)
        << why;
}

// The commands a recording is written in, as a hand-written script uses them.
TEST(RecordingCommands, ReplayWhatTheyAreAndRefuseWhatIsWrong) {
    struct Case {
        const char* script;
        int code;
        const char* message;
    };
    const Case cases[] = {
        // a key held over frames: 3 m/s for 30 frames at 30 fps, then let go
        {"session fps 30\ndown Forward\nframes 30\nup Forward\nframes 30\n"
         "expect player 0 0 3 ~0.0001",
         0, ""},
        {"pointer 250,10\nframes 1\nexpect player 2.5 0 0 ~0.0001\npointer up 900,10\nframes 1\n"
         "expect player 2.5 0 0 ~0.0001",
         0, ""},
        {"session seed 99 platform ios dev clock 86400\nframes 1", 0, ""},
        {"boot\nsession fps 30", 2, "comes before the game starts"},
        {"session fps 0", 2, "fps takes a whole number from 1 to 1000"},
        {"session speed 3", 2, "speed is not one of fps, seed, platform, dev, clock"},
        {"session platform amiga", 2, "platform takes ios, android or"},
        {"pointer 1;2", 2, "is not a point X,Y in pixels"},
        {"pointer down 1,2", 2, "is not one of up"},
        {"screen 0 5", 2, "a screen is 1 to 16384 pixels each way"},
        {"press-at 5,5 \"/Canvas/Play\"", 1,
         "expected the button /Canvas/Play at 5,5, found no button there"},
        {"slide /Player 0.5", 2, "/Player has no slider or scrollbar"},
        {"answer earn", 1, "expected a full-screen ad on screen to answer, found none"},
        {"overlays on\nanswer buy", 1, "expected a purchase waiting for an answer, found none"},
        {"answer maybe", 2, "is not one of close, earn, buy, cancel, fail"},
        {"mark 0", 2, "marks count from 1"},
        {"mark 1\nmark 2\nframes 1", 0, ""},
        {"expect player 0 0 0 0.1", 2, "a tolerance is written ~TOL, not 0.1"},
        {"expect player 1 0 0", 1, "expected the player at 1 0 0 (~0.5), found 0 0 0, 1 from it"},
    };
    for (const Case& c : cases) {
        const Replayed r = Replay(c.script);
        EXPECT_EQ(r.result.exitCode, c.code) << c.script << "\n" << r.errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.script << "\n" << r.errors;
    }
}

}  // namespace
