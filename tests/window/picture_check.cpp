// Checks a screenshot of the window for the signs of a blank or broken frame, without a golden
// image: its size, how many colours it has, how much of it has detail, and colours that must
// show (a panel's colour, a text's colour) over at least some share of the picture.
//
//   vyk_picture_check FILE.png [--size WxH] [--colours N] [--detail F]
//                     [--has RRGGBB[/TOL[/SHARE]][@X,Y,W,H]]...
//                     [--lacks RRGGBB[/TOL[/SHARE]][@X,Y,W,H]]...
//
// --colours N: at least N distinct colours. --detail F: at least the share F of the 32 x 18
// cells of the picture are not one flat colour. --has: at least SHARE (default 0.001) of the
// pixels are within TOL (default 24, per channel) of the colour. --lacks: less than SHARE
// (default 0.001) are. With @X,Y,W,H a colour is looked for only in that rectangle (pixels from
// the top left) and its share is of the rectangle: what must show in one place, such as a flash
// at a gun or a figure's head where it kneels. Exit 0 when every check holds, 1 when one fails,
// 2 for bad usage.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/window/png.h"

namespace {

struct ColourCheck {
    int r = 0, g = 0, b = 0, tol = 24;
    double share = 0.001;
    bool want = true;
    // The rectangle looked in; w == 0: the whole picture.
    int x = 0, y = 0, w = 0, h = 0;
    std::string text;
};

bool ParseColour(const std::string& given, bool want, ColourCheck& c) {
    c.want = want;
    c.text = given;
    std::string s = given;
    if (const size_t at = s.find('@'); at != std::string::npos) {
        char extra = 0;
        if (std::sscanf(s.c_str() + at + 1, "%d,%d,%d,%d%c", &c.x, &c.y, &c.w, &c.h, &extra) != 4 ||
            c.x < 0 || c.y < 0 || c.w <= 0 || c.h <= 0)
            return false;
        s = s.substr(0, at);
    }
    unsigned rgb = 0;
    char extra = 0;
    if (s.size() < 6 || std::sscanf(s.substr(0, 6).c_str(), "%6x%c", &rgb, &extra) != 1)
        return false;
    c.r = int(rgb >> 16 & 255), c.g = int(rgb >> 8 & 255), c.b = int(rgb & 255);
    if (s.size() > 6) {
        if (s[6] != '/') return false;
        const std::string rest = s.substr(7);
        const size_t slash = rest.find('/');
        c.tol = std::atoi(rest.substr(0, slash).c_str());
        if (slash != std::string::npos) c.share = std::atof(rest.substr(slash + 1).c_str());
    }
    return c.tol >= 0 && c.share >= 0 && c.share <= 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vyk_picture_check FILE.png [checks]\n");
        return 2;
    }
    const std::string file = argv[1];
    int wantW = 0, wantH = 0;
    size_t minColours = 0;
    double minDetail = 0;
    std::vector<ColourCheck> colours;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "vyk_picture_check: %s needs a value\n", a.c_str());
            return 2;
        }
        const std::string v = argv[++i];
        ColourCheck c;
        if (a == "--size" && std::sscanf(v.c_str(), "%dx%d", &wantW, &wantH) == 2) continue;
        if (a == "--colours") {
            minColours = size_t(std::atol(v.c_str()));
            continue;
        }
        if (a == "--detail") {
            minDetail = std::atof(v.c_str());
            continue;
        }
        if ((a == "--has" || a == "--lacks") && ParseColour(v, a == "--has", c)) {
            colours.push_back(c);
            continue;
        }
        std::fprintf(stderr, "vyk_picture_check: bad argument %s %s\n", a.c_str(), v.c_str());
        return 2;
    }

    app::Picture pic;
    std::string error;
    if (!app::ReadPng(file, pic, error)) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
        return 1;
    }
    int failures = 0;
    auto fail = [&](const std::string& what) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), what.c_str());
        ++failures;
    };
    if (wantW && (pic.width != wantW || pic.height != wantH))
        fail("size " + std::to_string(pic.width) + "x" + std::to_string(pic.height) +
             ", expected " + std::to_string(wantW) + "x" + std::to_string(wantH));

    const size_t n = size_t(pic.width) * pic.height;
    const auto px = [&](size_t i) {
        return uint32_t(pic.rgb[i * 3]) << 16 | uint32_t(pic.rgb[i * 3 + 1]) << 8 |
               pic.rgb[i * 3 + 2];
    };
    std::unordered_set<uint32_t> distinct;
    for (size_t i = 0; i < n && distinct.size() < minColours; ++i) distinct.insert(px(i));
    if (distinct.size() < minColours)
        fail("only " + std::to_string(distinct.size()) + " distinct colours, expected at least " +
             std::to_string(minColours));

    // Cells that are not one flat colour.
    constexpr int kCols = 32, kRows = 18;
    int detailed = 0;
    for (int cy = 0; cy < kRows; ++cy) {
        for (int cx = 0; cx < kCols; ++cx) {
            const int x0 = cx * pic.width / kCols, x1 = (cx + 1) * pic.width / kCols;
            const int y0 = cy * pic.height / kRows, y1 = (cy + 1) * pic.height / kRows;
            bool flat = true;
            const uint32_t first = px(size_t(y0) * pic.width + x0);
            for (int y = y0; y < y1 && flat; ++y)
                for (int x = x0; x < x1 && flat; ++x) flat = px(size_t(y) * pic.width + x) == first;
            detailed += !flat;
        }
    }
    const double detail = double(detailed) / (kCols * kRows);
    if (detail < minDetail)
        fail("only " + std::to_string(detailed) + " of " + std::to_string(kCols * kRows) +
             " cells have any detail, expected a share of at least " + std::to_string(minDetail));

    for (const ColourCheck& c : colours) {
        const int x0 = c.w ? std::min(c.x, pic.width) : 0, y0 = c.w ? std::min(c.y, pic.height) : 0;
        const int x1 = c.w ? std::min(c.x + c.w, pic.width) : pic.width;
        const int y1 = c.w ? std::min(c.y + c.h, pic.height) : pic.height;
        if (x1 <= x0 || y1 <= y0) {
            fail("colour " + c.text + ": the rectangle lies outside the picture");
            continue;
        }
        size_t near = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const size_t i = size_t(y) * pic.width + x;
                const int r = pic.rgb[i * 3], g = pic.rgb[i * 3 + 1], b = pic.rgb[i * 3 + 2];
                near += std::abs(r - c.r) <= c.tol && std::abs(g - c.g) <= c.tol &&
                        std::abs(b - c.b) <= c.tol;
            }
        const double share = double(near) / (double(x1 - x0) * double(y1 - y0));
        if (c.want && share < c.share)
            fail("colour " + c.text + " covers " + std::to_string(share) +
                 " of the picture, expected at least " + std::to_string(c.share));
        if (!c.want && share >= c.share)
            fail("colour " + c.text + " covers " + std::to_string(share) +
                 " of the picture, expected less than " + std::to_string(c.share));
    }
    if (failures == 0)
        std::printf("%s: ok (%dx%d, %zu+ colours, %.0f%% of cells with detail)\n", file.c_str(),
                    pic.width, pic.height, distinct.size(), detail * 100);
    return failures ? 1 : 0;
}
