// The build list: the scenes by build index, as scene data.
#include "runtime/scene/build_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/world.h"

namespace {

using Names = std::vector<std::string>;

TEST(BuildList, ReadsIndexAndNameLinesSkippingCommentsAndBlanks) {
    // The text mixes what a hand-edited file may hold: a carriage return, spaces around the
    // fields, a space inside a name, a tab as separator and no newline at the end.
    auto r = runtime::ParseBuildList(
        "# the list\n\n0 Start\r\n  1   Main Menu  \n# between\n2\tGamePlay", "b.txt");
    EXPECT_TRUE(r.errors.empty()) << r.errors.front();
    EXPECT_EQ(r.scenes, (Names{"Start", "Main Menu", "GamePlay"}));
    // Comments and blank lines count, so the lines are those of the file and not of the entries.
    EXPECT_EQ(r.lines, (std::vector<int>{3, 4, 6}));
}

TEST(BuildList, FaultyLinesAreErrorsWithTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"0 Start\n2 MainMenu\n", "b.txt:2: build index 2 where 1 comes next"},
        {"1 Start\n", "b.txt:1: build index 1 where 0 comes next"},
        {"0 Start\n1 Start\n", "b.txt:2: scene 'Start' is listed already, at line 1"},
        {"0\n", "b.txt:1: expected 'INDEX NAME', found '0'"},
        {"Start\n", "b.txt:1: expected 'INDEX NAME', found 'Start'"},
        {"0Start\n", "b.txt:1: expected 'INDEX NAME', found '0Start'"},
        {"0 ../Start\n", "b.txt:1: '../Start' is not a scene name"},
        {"0 .hidden\n", "b.txt:1: '.hidden' is not a scene name"},
        {"0 a\\b\n", "b.txt:1: 'a\\b' is not a scene name"},
        {"99999999 Start\n", "b.txt:1: expected 'INDEX NAME'"},
        {"# nothing\n", "b.txt:1: no scenes"},
        {"", "b.txt:1: no scenes"},
    };
    for (const auto& c : cases) {
        auto r = runtime::ParseBuildList(c.text, "b.txt");
        ASSERT_FALSE(r.errors.empty()) << c.text;
        // rfind from position 0 matches only at the start, so this tests for a prefix. The
        // expected text may thus be shorter than the message, and errors after the first are not
        // looked at.
        EXPECT_EQ(r.errors.front().rfind(c.error, 0), 0u) << c.text << " gave " << r.errors.front();
    }
}

// The game loads scenes by these indexes (1 the main menu, 3 the city, 4 the tutorial), so the
// list built in is the game's, and the one in the scenes folder.
TEST(BuildList, TheGamesListIsBuiltInAndMatchesItsFile) {
    // The position in this list is the build index, so reordering it changes which scene a number
    // loads.
    const Names game{"Start", "MainMenu", "GamePlay", "GamePlayLowPolyNew", "Tutorial", "Loading"};
    EXPECT_EQ(runtime::GameBuildList(), game);
    std::ifstream in(std::string(VYK_SOURCE_DIR) + "/scenes/build-list.txt");
    std::stringstream text;
    text << in.rdbuf();
    // Were the file not found, the text would be empty and give no scenes, so the comparison fails
    // instead of passing unnoticed.
    EXPECT_EQ(runtime::ParseBuildList(text.str(), "scenes/build-list.txt").scenes, game);
    runtime::World w;
    // A new world has this list without a call to SetBuildList.
    EXPECT_EQ(w.BuildList(), game);
}

TEST(BuildList, AWorldWithAnEmptyListSaysSoInsteadOfStarting) {
    runtime::World w;
    w.SetBuildList({});
    w.Boot();
    // Running frames must work without a scene; the index stays at -1.
    w.RunFrames(2);
    EXPECT_EQ(w.activeSceneIndex(), -1);
    ASSERT_FALSE(w.LogLines().empty());
    EXPECT_NE(w.LogLines().front().find("the build list is empty"), std::string::npos);
}

class BuildListFolder : public ::testing::Test {
  protected:
    BuildListFolder() {
        // mkdtemp writes the folder's final name over the X characters, so it needs a buffer it
        // may change, not a literal.
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "vyk-build-list-XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
    }
    ~BuildListFolder() override { std::filesystem::remove_all(dir_); }
    void Write(const std::string& rel, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before the next call reads it.
        std::ofstream(dir_ / rel) << text;
    }
    // Runs vyk with the arguments: exit code and everything printed.
    std::pair<int, std::string> Vyk(const std::string& args) {
        // popen reads standard output alone; the redirection brings the error messages into the
        // same text.
        std::string cmd = std::string(VYK_BINARY) + " " + args + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        std::array<char, 4096> buf;
        while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
        // pclose gives a wait status, not the exit code. A program ended by a signal has no exit
        // code and is reported as -1.
        int status = pclose(p);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
    }
    std::filesystem::path dir_;
};

TEST_F(BuildListFolder, EveryListedSceneNeedsItsFile) {
    Write("Start.json", "{\"objects\": []}");
    Write("build-list.txt", "0 Start\n# the menu\n1 MainMenu\n");
    const std::string list = (dir_ / "build-list.txt").string();
    EXPECT_EQ(runtime::CheckBuildList(dir_.string()),
              Names{list + ":3: build index 1: no scene file 'MainMenu.json'"});
    auto [code, out] = Vyk("check --scenes " + dir_.string());
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find(list + ":3: build index 1: no scene file 'MainMenu.json'\n"),
              std::string::npos)
        << out;
    // A listed scene without a file counts as an error but not as a checked scene.
    EXPECT_NE(out.find("1 scenes and 0 templates checked, 1 errors\n"), std::string::npos) << out;

    // With the file there the same list passes, so its absence was the one thing wrong.
    Write("MainMenu.json", "{\"objects\": []}");
    EXPECT_TRUE(runtime::CheckBuildList(dir_.string()).empty());
    EXPECT_EQ(Vyk("check --scenes " + dir_.string()).first, 0);
}

TEST_F(BuildListFolder, AFolderWithoutAListOnlyHoldsSceneFiles) {
    Write("Start.json", "{\"objects\": []}");
    // The list is optional: its absence is not an error.
    EXPECT_TRUE(runtime::CheckBuildList(dir_.string()).empty());
}

TEST_F(BuildListFolder, ASyntaxErrorIsReportedWithTheFilesPath) {
    Write("build-list.txt", "0 Start\n0 Again\n");
    Write("Start.json", "{\"objects\": []}");
    const auto errors = runtime::CheckBuildList(dir_.string());
    // "Again" has no scene file either, but the faulty line is reported alone.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind((dir_ / "build-list.txt").string() + ":2: build index 0", 0), 0u)
        << errors[0];
}

}  // namespace
