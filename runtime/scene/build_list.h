#pragma once
// The build list: the game's scenes by build index, as scene data (scenes/build-list.txt).
//
// One scene a line, "INDEX NAME", indexes from 0 up without gaps; blank lines and lines that
// start with '#' are left out. The game's own list is built into the runtime from that file.
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

// The name of the file in a scenes folder.
inline constexpr const char* kBuildListFile = "build-list.txt";

struct BuildListRead {
    std::vector<std::string> scenes;
    // The line of each scene in the file (1-based), for messages.
    std::vector<int> lines;
    // "FILE:LINE: message"
    std::vector<std::string> errors;
};

// Reads a build list; `file` names it in the messages.
BuildListRead ParseBuildList(std::string_view text, const std::string& file);

// The game's own list, as it was built.
const std::vector<std::string>& GameBuildList();

// The errors of the build list in a scenes folder: its syntax, and every listed scene that has
// no file there. A folder without a list has none (it only holds scene files).
std::vector<std::string> CheckBuildList(const std::string& dir);

}  // namespace runtime
