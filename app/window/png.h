#pragma once
// Pictures of the window as PNG files.
#include <cstdint>
#include <string>
#include <vector>

namespace app {

// An RGB picture, rows top to bottom.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Writes the picture; returns false and says why in `error`.
bool WritePng(const std::string& path, const Picture& picture, std::string& error);
// Reads an 8-bit RGB or RGBA PNG (alpha dropped); returns false and says why in `error`.
bool ReadPng(const std::string& path, Picture& picture, std::string& error);

}  // namespace app
