// The launch path: the one option parser of vyk run, vyk play and vyk check, and what a launch
// refuses before the game starts (a script that is a folder, a missing scene folder).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/launch/commands.h"
#include "app/launch/options.h"
#include "app/launch/play_options.h"

namespace {

namespace fs = std::filesystem;

class Folder {
  public:
    Folder() {
        std::string tmpl = (fs::temp_directory_path() / "vyk-launch-XXXXXX").string();
        if (char* made = mkdtemp(tmpl.data())) path_ = made;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string File(const std::string& name, const std::string& text) const {
        std::ofstream(path_ + "/" + name, std::ios::binary) << text;
        return path_ + "/" + name;
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

struct Ran {
    int code = -1;
    std::string out;
};

// The vyk binary with `env` before it and stderr folded into the output.
Ran Vyk(const std::string& env, const std::string& args) {
    Ran r;
    const std::string cmd = env + " " + std::string(VYK_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace

// What the shared options refuse, and the message that says why ("" when they are accepted).
TEST(LaunchOptions, OneParserForTheSharedOptions) {
    struct Case {
        app::Args args;
        const char* message;
    };
    const Case cases[] = {
        {{"--script", "a.vyk", "--fps", "30", "--seed", "0", "--dev", "--log"}, ""},
        {{"--platform", "ios"}, ""},
        {{"--platform", "android", "--help"}, ""},
        // a value that starts with "--" is the next option, not a value
        {{"--prefs", "--log"}, "--prefs needs a path"},
        {{"--scenes", "--dev"}, "--scenes needs a folder"},
        {{"--script"}, "--script needs a file"},
        {{"--script", ""}, "--script needs a file"},
        // numbers are digits and nothing else
        {{"--fps", " 5"}, "--fps takes a whole number from 1 to 1000, not ' 5'"},
        {{"--fps", "5 "}, "--fps takes a whole number from 1 to 1000, not '5 '"},
        {{"--fps", "+5"}, "--fps takes a whole number from 1 to 1000, not '+5'"},
        {{"--fps", "0"}, "--fps takes a whole number from 1 to 1000, not '0'"},
        {{"--seed", "4294967296"}, "--seed takes a whole number from 0 to 4294967295"},
        {{"--seed", "-1"}, "--seed takes a whole number from 0 to 4294967295, not '-1'"},
        {{"--platform", "bogus"}, "--platform takes ios, android or linux, not 'bogus'"},
        // an option given twice is refused, not replaced
        {{"--script", "a.vyk", "--script", "b.vyk"}, "--script is given twice"},
        {{"--fps", "30", "--fps", "60"}, "--fps is given twice"},
        {{"--loud"}, "unknown option '--loud'"},
        {{"a.vyk"}, "unknown option 'a.vyk'"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        app::LaunchOptions o;
        auto why = app::ParseOptions(c.args, app::LaunchOptionList(o), o.help);
        if (!*c.message) {
            EXPECT_FALSE(why) << joined << *why;
            continue;
        }
        ASSERT_TRUE(why) << joined;
        EXPECT_EQ(why->rfind(c.message, 0), 0u) << joined << "\n" << *why;
    }
    app::LaunchOptions o;
    ASSERT_FALSE(app::ParseOptions({"--script", "s", "--prefs", "p", "--scenes", "d", "--fps", "30",
                                    "--seed", "7", "--dev", "--platform", "ios", "--log"},
                                   app::LaunchOptionList(o), o.help));
    EXPECT_EQ(o.script, "s");
    EXPECT_EQ(o.prefs, "p");
    EXPECT_EQ(o.scenes, "d");
    EXPECT_EQ(o.world.fps, 30);
    EXPECT_EQ(o.world.seed, 7u);
    EXPECT_TRUE(o.world.development);
    EXPECT_EQ(o.world.platform, "ios");
    EXPECT_TRUE(o.world.echoLog);
    EXPECT_FALSE(o.help);
}

TEST(LaunchOptions, RunRefusesAFolderAsScriptAndAValueThatIsAnOption) {
    Folder dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string ok = dir.File("ok.vyk", "set int a 1\nexpect int a 1\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::Run({"--script", dir.path()}), 2);
    EXPECT_EQ(app::Run({"--script", ok, "--prefs", "--log"}), 2);
    EXPECT_EQ(app::Check({"--scenes"}), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("vyk run: the script " + dir.path() + " is a folder, not a file"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("vyk run: --prefs needs a path"), std::string::npos) << err;
    EXPECT_NE(err.find("vyk check: --scenes needs a folder"), std::string::npos) << err;
    // No store named after the option that followed.
    EXPECT_FALSE(fs::exists(dir.path() + "/--log"));
}

// vyk play refuses what vyk run refuses, with the same message, before it opens a window; and
// a font named by VYK_FONT must be there.
TEST(LaunchOptions, PlayRefusesWhatRunRefuses) {
    Folder dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string ok = dir.File("ok.vyk", "set int a 1\n");
    if (Vyk("", "play --help").out.find("has no window") != std::string::npos)
        GTEST_SKIP() << "this build has no window";
    struct Case {
        std::string env, args, message;
        bool sharedWithRun;
    };
    const Case cases[] = {
        {"", "--script " + dir.path(), "the script " + dir.path() + " is a folder, not a file",
         true},
        {"", "--scenes /nonexistent", "no scene folder at /nonexistent", true},
        {"", "--platform bogus", "--platform takes ios, android or linux, not 'bogus'", true},
        {"", "--fps ' 5'", "--fps takes a whole number from 1 to 1000, not ' 5'", true},
        {"", "--prefs --log", "--prefs needs a path", true},
        {"", "--script " + ok + " --script " + ok, "--script is given twice", true},
        {"", "--size 64x64junk", "--size takes WIDTHxHEIGHT from 64x64 to 16384x16384", false},
        {"", "--size 63x64", "--size takes WIDTHxHEIGHT", false},
        {"VYK_FONT=" + dir.path() + "/none.ttf", "",
         "VYK_FONT names no font file: " + dir.path() + "/none.ttf", false},
    };
    for (const Case& c : cases) {
        // No display: a bad option must be refused before the window is asked for.
        const Ran play =
            Vyk("DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER= " + c.env, "play " + c.args);
        EXPECT_EQ(play.code, 2) << c.args << "\n" << play.out;
        EXPECT_NE(play.out.find("vyk play: " + c.message), std::string::npos) << c.args << "\n"
                                                                              << play.out;
        if (!c.sharedWithRun) continue;
        const std::string script =
            c.args.find("--script") == std::string::npos ? "--script " + ok + " " : "";
        const Ran run = Vyk(c.env, "run " + script + c.args);
        EXPECT_EQ(run.code, 2) << c.args << "\n" << run.out;
        EXPECT_NE(run.out.find("vyk run: " + c.message), std::string::npos) << c.args << "\n"
                                                                            << run.out;
    }
}

// vyk play's own options, read without a window: what they set, and the ones that go only with
// another, refused with why.
TEST(LaunchOptions, PlayOptionsGoTogetherOrAreRefused) {
    // A font named by VYK_FONT is checked too; these cases are about the options.
    const char* font = std::getenv("VYK_FONT");
    const std::string savedFont = font ? font : "";
    unsetenv("VYK_FONT");
    struct Case {
        app::Args args;
        int code;             // -1: the arguments are taken and the game goes on
        const char* message;  // what standard error says ("" for nothing)
        int width, height;
    };
    const Case cases[] = {
        {{}, -1, "", 1280, 720},
        {{"--size", "800x600"}, -1, "", 800, 600},
        {{"--size", "64x16384"}, -1, "", 64, 16384},
        {{"--size", "16385x64"},
         2,
         "vyk play: --size takes WIDTHxHEIGHT from 64x64 to 16384x16384, not '16385x64'",
         0,
         0},
        {{"--size", "800"}, 2, "not '800'", 0, 0},
        {{"--size", "x600"}, 2, "not 'x600'", 0, 0},
        {{"--size", "800x600x2"}, 2, "not '800x600x2'", 0, 0},
        {{"--frames", "5", "--screenshot", "a.png"}, -1, "", 1280, 720},
        {{"--frames", "0"}, 2, "--frames takes a whole number from 1 to 100000000", 0, 0},
        {{"--screenshot", "a.png"}, 2, "--screenshot goes with --script or --frames", 0, 0},
        {{"--watch"}, 2, "--watch goes with --script FILE", 0, 0},
        {{"--script", "a.vyk", "--watch", "--until-mark", "3", "--screenshot", "a.png"},
         -1,
         "",
         1280,
         720},
        {{"--until-mark", "3"}, 2, "--until-mark goes with --script", 0, 0},
        {{"--record", "r.vyk"}, -1, "", 1280, 720},
        {{"--script", "a.vyk", "--record", "r.vyk"},
         2,
         "--record writes down a session played by hand, not a script",
         0,
         0},
        {{"--help", "--watch"}, 0, "", 0, 0},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        app::PlayOptions o;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const auto code = app::ParsePlayOptions(c.args, o, "  KEYS\n");
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code.value_or(-1), c.code) << shown << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << shown << err;
        if (*c.message == 0) {
            EXPECT_EQ(err, "") << shown;
        }
        if (c.code == 0) {
            // The help, with the window's key table where the keys go.
            EXPECT_EQ(out.rfind("usage: vyk play", 0), 0u) << out;
            EXPECT_NE(out.find("Keys:\n  KEYS\n  window:\n"), std::string::npos) << out;
        } else {
            EXPECT_EQ(out, "") << shown;
        }
        if (c.code != -1) continue;
        EXPECT_EQ(o.width, c.width) << shown;
        EXPECT_EQ(o.height, c.height) << shown;
    }
    if (!savedFont.empty()) setenv("VYK_FONT", savedFont.c_str(), 1);
}

// A path or option that cannot be used is named for what it is, with what to give instead, and
// the launch fails (exit 2) before anything is made or read without end: a script that is a
// device or a pipe, or too large; a store path that is a folder, a device or a folder's name; a
// scene folder that is a file or holds no scene; --watch without a script.
TEST(LaunchOptions, BadPathsAreNamedWithWhatToGiveInstead) {
    Folder dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string d = dir.path();
    const std::string ok = dir.File("ok.vyk", "set int a 1\n");
    ASSERT_EQ(::mkfifo((d + "/pipe.vyk").c_str(), 0644), 0);
    {
        std::ofstream big(d + "/big.vyk", std::ios::binary);
        const std::string line(1023, '#');
        for (uint64_t n = 0; n <= app::kMaxScriptBytes; n += 1024) big << line << '\n';
    }
    fs::create_directories(d + "/empty/templates");
    dir.File("empty/templates/T.json", "{}");
    const bool window = Vyk("", "play --help").out.find("has no window") == std::string::npos;
    struct Case {
        std::string args, message;
        bool play;  // a vyk play case (skipped in a build without a window)
    };
    const Case cases[] = {
        {"run --script /dev/zero",
         "vyk run: the script /dev/zero is a character device, not a file; give a script file",
         false},
        {"run --script " + d + "/pipe.vyk",
         "the script " + d + "/pipe.vyk is a named pipe (FIFO), not a file; give a script file",
         false},
        {"run --script " + d + "/missing.vyk",
         "the script " + d + "/missing.vyk does not exist; give a script file", false},
        {"run --script " + d + "/big.vyk", "bytes, over the limit of 16777216 bytes", false},
        {"run --script " + ok + " --prefs /",
         "preference store \"/\" is a folder, not a file; give the path of a store file in it, "
         "such as \"/prefs.db\"",
         false},
        {"run --script " + ok + " --prefs " + fs::temp_directory_path().string(),
         "is a folder, not a file; give the path of a store file in it", false},
        {"run --script " + ok + " --prefs /dev/null",
         "preference store \"/dev/null\" is a character device, not a file; give the path of a "
         "store file",
         false},
        {"run --script " + ok + " --prefs newdir/",
         "the path names a folder, not a file; give the path of a store file, such as \"" + d +
             "/newdir/prefs.db\"",
         false},
        {"run --script " + ok + " --scenes ok.vyk",
         "vyk run: no scene folder at " + ok +
             ": it is a file, not a folder; give the folder of the scene files with --scenes DIR",
         false},
        {"check --scenes " + d + "/empty",
         "vyk check: no scene files (NAME.json) in '" + d +
             "/empty'; give the folder of the scene files with --scenes DIR",
         false},
        {"check --scenes " + ok,
         "vyk check: no scenes folder '" + ok + "': it is a file, not a folder; give the folder",
         false},
        {"play --watch", "vyk play: --watch goes with --script FILE", true},
    };
    for (const Case& c : cases) {
        if (c.play && !window) continue;
        const Ran r = Vyk("DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=", c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_EQ(r.out.find("delete"), std::string::npos) << c.args << "\n" << r.out;
    }
    EXPECT_FALSE(fs::exists(d + "/newdir")) << "a folder's name makes no folder";
}

// A scene file or template that is a named pipe is reported as one by vyk check, not as a
// missing template (with itself as the suggestion), and nothing waits on the pipe.
TEST(LaunchOptions, ASceneFileThatIsAPipeIsNamedForWhatItIs) {
    Folder dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string d = dir.path();
    fs::create_directories(d + "/templates");
    ASSERT_EQ(::mkfifo((d + "/templates/T.json").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((d + "/Other.json").c_str(), 0644), 0);
    dir.File("Main.json", R"({"objects": [{"name": "A", "template": "T"}]})");
    const Ran r = Vyk("", "check --scenes " + d);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(d + "/templates/T.json:0: the file is a named pipe (FIFO), not a file"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(d + "/Other.json:0: the file is a named pipe (FIFO), not a file"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("no template"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("did you mean"), std::string::npos) << r.out;
}
