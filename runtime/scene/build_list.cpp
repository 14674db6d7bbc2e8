/*
 * Turns build list text into scene names whose place in the vector is their build index, gathering
 * errors instead of stopping at the first. ParseBuildList does the line work for two callers.
 * GameBuildList gives it the text built into the program and keeps just the names, while
 * CheckBuildList gives it a folder's file and then adds an error for each accepted scene without a
 * .json file beside the list.
 */
#include "runtime/scene/build_list.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace runtime {

namespace detail {
extern const char* const kGameBuildListText;
}

namespace {
// The result is a view into the caller's text, so it lives no longer than that text. '\r' counts
// as a blank, which lets files with CRLF line ends parse like the others.
std::string_view Trim(std::string_view s) {
    const char* blanks = " \t\r";
    size_t a = s.find_first_not_of(blanks);
    if (a == s.npos) return {};
    size_t b = s.find_last_not_of(blanks);
    return s.substr(a, b - a + 1);
}

// A name that can only mean a file of the folder itself.
bool PlainSceneName(std::string_view n) {
    return !n.empty() && n.size() <= 200 && n[0] != '.' && n.find('/') == n.npos &&
           n.find('\\') == n.npos && n.find('\0') == n.npos;
}
}  // namespace

BuildListRead ParseBuildList(std::string_view text, const std::string& file) {
    BuildListRead out;
    int lineNo = 0;
    // Takes lineNo by reference, so a message carries the line the loop has reached when it is
    // called.
    auto error = [&](const std::string& what) {
        out.errors.push_back(file + ":" + std::to_string(lineNo) + ": " + what);
    };
    while (!text.empty()) {
        ++lineNo;
        size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        // A last line without '\n' takes the whole rest with it, which ends the loop.
        text.remove_prefix(end == text.npos ? text.size() : end + 1);
        if (line.empty() || line[0] == '#') continue;
        size_t digits = 0;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
        std::string_view name = Trim(line.substr(digits));
        // If Trim took nothing off the rest, no blank stood between index and name: "0Menu" leaves
        // "Menu", 4 characters, equal to 5 - 1, and is refused. A bare "12" fails the same way
        // with 0 equal to 2 - 2. The limit of 6 digits keeps std::stoi below within int.
        if (digits == 0 || digits > 6 || name.size() == line.size() - digits) {
            error("expected 'INDEX NAME', found '" + std::string(line) + "'");
            continue;
        }
        const int index = std::stoi(std::string(line.substr(0, digits)));
        // Counts accepted scenes, not lines. After a refused line for index 1, a following "2
        // Name" is reported too, because 1 still comes next.
        const int expected = int(out.scenes.size());
        if (index != expected) {
            error("build index " + std::to_string(index) + " where " + std::to_string(expected) +
                  " comes next (indexes run from 0 up without gaps)");
            continue;
        }
        if (!PlainSceneName(name)) {
            error("'" + std::string(name) + "' is not a scene name (a file name of this folder)");
            continue;
        }
        bool twice = false;
        for (size_t i = 0; i < out.scenes.size() && !twice; ++i) {
            if (out.scenes[i] != name) continue;
            error("scene '" + std::string(name) + "' is listed already, at line " +
                  std::to_string(out.lines[i]));
            twice = true;
        }
        if (twice) continue;
        out.scenes.emplace_back(name);
        out.lines.push_back(lineNo);
    }
    // Reported just when nothing else was, since refused lines already explain an empty list.
    // Empty text never enters the loop, so the line number is raised to 1.
    if (out.scenes.empty() && out.errors.empty()) {
        lineNo = std::max(lineNo, 1);
        error("no scenes: build index 0 is the scene the game starts with");
    }
    return out;
}

// Parsed on the first call and kept until the program ends, so the reference stays valid. The
// errors of the parse are dropped here.
const std::vector<std::string>& GameBuildList() {
    static const std::vector<std::string> list =
        ParseBuildList(detail::kGameBuildListText, "scenes/build-list.txt").scenes;
    return list;
}

std::vector<std::string> CheckBuildList(const std::string& dir) {
    namespace fs = std::filesystem;
    const fs::path folder = dir.empty() ? fs::path(".") : fs::path(dir);
    const fs::path file = folder / kBuildListFile;
    const std::string shown = (dir.empty() ? std::string(kBuildListFile) : file.string());
    std::error_code ec;
    // The error_code overload does not throw; a failed query gives false and so counts as a folder
    // without a list.
    if (!fs::exists(file, ec)) return {};
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) return {shown + ":0: cannot be read"};
    std::ostringstream text;
    text << in.rdbuf();
    BuildListRead read = ParseBuildList(text.str(), shown);
    // Here i is the build index, as scenes holds accepted lines in index order. These errors
    // follow the syntax errors, so the result as a whole is not sorted by line.
    for (size_t i = 0; i < read.scenes.size(); ++i) {
        const std::string scene = read.scenes[i] + ".json";
        std::error_code ec2;
        if (fs::is_regular_file(folder / scene, ec2)) continue;
        read.errors.push_back(shown + ":" + std::to_string(read.lines[i]) + ": build index " +
                              std::to_string(i) + ": no scene file '" + scene + "'");
    }
    return read.errors;
}

}  // namespace runtime
