#pragma once
// The city at 1, 2 or 4 times its area: the game's own file, or the generator's bigger ones that
// the build writes for the benchmarks (scripts/citygen.py --size).
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/scene/files.h"

namespace vykbench {

// Puts the city of that size in the library in place of the folder's; false when the file is
// missing.
inline bool UseCitySize(runtime::SceneLibrary& lib, int size) {
    if (size <= 1) return true;
    std::ifstream in(std::string(VYK_BENCH_CITIES) + "/city" + std::to_string(size) + ".json");
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    lib.SetText("GamePlayLowPolyNew.json", text.str());
    return true;
}

}  // namespace vykbench
