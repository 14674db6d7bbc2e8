// The parts of the window that need no display: text decoding and layout with the real font,
// the glyph atlas, PNG files, the key table's controls, banner placement, the primitives and the
// generated sounds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/window/draw3d.h"
#include "app/window/font.h"
#include "app/window/hud.h"
#include "app/window/input.h"
#include "app/window/platform.h"
#include "app/window/png.h"
#include "app/window/sound.h"
#include "app/window/synth.h"
#include "host/audio.h"
#include "host/controls.h"
#include "tests/unit/world_fixture.h"

namespace {

namespace fs = std::filesystem;

// Walks each text the way a caller would: NextCodePoint gets the index by reference and moves it
// past what it decoded. Broken input must still yield U+FFFD and move on, so that the text after
// it is read.
TEST(WindowText, DecodesUtf8AndReplacesBrokenSequences) {
    struct Case {
        std::string text;
        std::vector<uint32_t> points;
    };
    // For example E2 82 AC gives the payload bits 2, 2 and 0x2C, and 2<<12 | 2<<6 | 0x2C is
    // 0x20AC. Some literals are split in two because a hex escape takes in every hex digit that
    // follows: "\xC3A" would be one escape, not the byte C3 and an A.
    const Case cases[] = {
        {"Az", {0x41, 0x7A}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC!", {0x20AC, 0x21}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xE2\x82", {0xFFFD}},  // cut short at the end
        {"\xC3"
         "A",
         {0xFFFD, 0x41}},  // a lead byte without its continuation
        {"\x80"
         "b",
         {0xFFFD, 0x62}},  // a stray continuation byte
        {"\xFF", {0xFFFD}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        for (size_t i = 0; i < c.text.size();) {
            const size_t before = i;
            got.push_back(app::NextCodePoint(c.text, i));
            // Fatal on purpose: an index that stands still would keep this loop running and
            // growing the list for ever.
            ASSERT_GT(i, before) << "no progress in " << testing::PrintToString(c.text);
            ASSERT_LE(i, c.text.size());
        }
        EXPECT_EQ(got, c.points) << testing::PrintToString(c.text);
    }
}

// Opens the real font anew for each test. Because glyph sizes depend on which font file is found,
// the tests measure with that font or compare relations rather than fixed widths.
class WindowFont : public testing::Test {
  protected:
    void SetUp() override {
        try {
            font_ = std::make_unique<app::Font>(app::FindFontFile());
        } catch (const std::exception& e) {
            // A skip in SetUp also keeps the test body from running, so no test dereferences an
            // empty font_ on a machine where the font can't be loaded.
            GTEST_SKIP() << e.what();
        }
    }
    // Layout returns byte ranges into the text, not copies of it. Cutting them out here lets the
    // cases state their expected lines as plain strings.
    std::vector<std::string> Lines(const std::string& text, int px, float wrap) {
        std::vector<std::string> out;
        for (const auto& l : app::Layout(*font_, text, px, wrap))
            out.push_back(text.substr(l.begin, l.end - l.begin));
        return out;
    }
    std::unique_ptr<app::Font> font_;
};

TEST_F(WindowFont, WrapsBetweenWordsToTheWidth) {
    const int px = 20;
    // Measured, not written as a number, so the expected breaks follow the font in use. The cases
    // add 1 pixel so that the words just fit.
    const float twoWords = app::LineWidth(*font_, "one two", px);
    struct Case {
        std::string text;
        float wrap;
        std::vector<std::string> lines;
    };
    // A wrap of 0 means no wrapping, only breaks at newlines. In the case with two blanks, "one
    // two" is one blank wider than the measured "one two", so it breaks after "one" and both
    // blanks vanish. A word wider than the box stays whole and sticks out, and empty text still
    // gives one empty line.
    const Case cases[] = {
        {"one two three", 0, {"one two three"}},
        {"one two three", twoWords + 1, {"one two", "three"}},
        {"one  two three", twoWords + 1, {"one", "two", "three"}},
        {"one two three", app::LineWidth(*font_, "two three", 20) + 1, {"one two", "three"}},
        {"one\ntwo three", 0, {"one", "two three"}},
        {"one\n\nthree", 0, {"one", "", "three"}},
        {"unbreakable", 5, {"unbreakable"}},
        {"a unbreakable b", 30, {"a", "unbreakable", "b"}},
        {"", 100, {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(c.text, px, c.wrap), c.lines) << c.text;

    // The limit is the box of 90 plus the half pixel of slack that the wrapping allows. It holds
    // here because no single word of this sentence is expected to be wider than the box.
    for (const auto& l : app::Layout(*font_, "the quick brown fox jumps over the lazy dog", px, 90))
        EXPECT_LE(l.width, 90.5f);
}

// The layout as first written, measuring every prefix again: slow, and the reference for the
// one-pass layout.
std::vector<app::TextLine> ReferenceLayout(app::Font& font, std::string_view text, int px,
                                           float wrapWidth) {
    std::vector<app::TextLine> lines;
    size_t start = 0;
    // One turn for each stretch between newlines. Text that ends in a newline gets a last empty
    // line, and empty text gets one line from 0 to 0.
    while (true) {
        const size_t nl = text.find('\n', start);
        const size_t stop = nl == std::string_view::npos ? text.size() : nl;
        size_t lineBegin = start;
        while (true) {
            std::string_view rest = text.substr(lineBegin, stop - lineBegin);
            const float full = app::LineWidth(font, rest, px);
            // A width of zero or less turns wrapping off. The half pixel keeps a line that fits
            // but for rounding from being broken.
            if (wrapWidth <= 0 || full <= wrapWidth + 0.5f) {
                lines.push_back({lineBegin, stop, full});
                break;
            }
            size_t cut = std::string_view::npos;
            // Tries the blanks from left to right and keeps the last one whose prefix still fits,
            // so the line takes as many words as it can. It measures from the line's start each
            // time, which makes it slow but simple to trust as a yardstick.
            for (size_t sp = rest.find(' '); sp != std::string_view::npos;
                 sp = rest.find(' ', sp + 1)) {
                if (app::LineWidth(font, rest.substr(0, sp), px) > wrapWidth + 0.5f) break;
                cut = sp;
            }
            // Not even the first word fits. It gets a line to itself up to the next blank, or,
            // with no blank left, the whole rest becomes one line that is too wide.
            if (cut == std::string_view::npos) {
                cut = rest.find(' ');
                if (cut == std::string_view::npos) {
                    lines.push_back({lineBegin, stop, full});
                    break;
                }
            }
            // Blanks before the cut don't belong to the line. With "one  two" cut at the second
            // blank, cut is 4 and end goes back to 3, so neither the range nor the width counts
            // them. A cut at a leading blank gives an empty line.
            size_t end = cut;
            while (end > 0 && rest[end - 1] == ' ') --end;
            lines.push_back(
                {lineBegin, lineBegin + end, app::LineWidth(font, rest.substr(0, end), px)});
            // Steps over the blank at the cut and any that follow, so the next line starts with a
            // word. If only blanks were left, lineBegin reaches stop and the next turn adds an
            // empty line there; the one-pass layout has to do the same.
            lineBegin += cut + 1;
            while (lineBegin < stop && text[lineBegin] == ' ') ++lineBegin;
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

TEST_F(WindowFont, OnePassLayoutBreaksAsMeasuringEveryPrefixDoes) {
    // Words of many lengths, runs of blanks, blank lines, leading and trailing blanks, accents
    // and a broken byte, at widths from narrower than a word to wider than the text.
    const char* words[] = {"a",
                           "to",
                           "Wave",
                           "\xC3\xA9t\xC3\xA9",
                           "unbreakablewordhere",
                           "  ",
                           "cash.",
                           "\n",
                           "AVAToday",
                           "\xE2\x82\xAC"
                           "20",
                           "\n\n",
                           "\xFF",
                           "mission",
                           "W.",
                           "   "};
    // A fixed seed makes every run build the same texts, so a failure can be repeated.
    uint32_t x = 7;
    for (int round = 0; round < 60; ++round) {
        std::string text = round % 4 == 0 ? " " : "";
        const int count = 1 + round * 3;
        for (int k = 0; k < count; ++k) {
            x = x * 1664525u + 1013904223u;
            // Takes the word from the upper bits, since the low bits of a generator that wraps at
            // a power of two repeat after few steps.
            text += words[(x >> 16) % std::size(words)];
            // About one time in three no blank follows, so neighbouring words run together into
            // longer unbreakable ones.
            if ((x >> 8) % 3) text += ' ';
        }
        for (float wrap : {0.0f, 8.0f, 40.0f, 97.5f, 230.0f, 4000.0f}) {
            const auto want = ReferenceLayout(*font_, text, 18, wrap);
            // Calls the line breaker itself instead of Layout, which may answer with lines it has
            // kept.
            const auto got = app::BreakLines(*font_, text, 18, wrap);
            ASSERT_EQ(got.size(), want.size()) << testing::PrintToString(text) << " at " << wrap;
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].begin, want[i].begin) << i;
                EXPECT_EQ(got[i].end, want[i].end) << i;
                // Exact equality of floats is meant: the one-pass code must arrive at the very
                // width that LineWidth gives for the same range, not at one that is merely close.
                EXPECT_EQ(got[i].width, want[i].width) << i;
            }
        }
    }
}

TEST_F(WindowFont, ALayoutIsReusedUntilTheTextOrItsBoxChanges) {
    const std::string text = "the quick brown fox jumps over the lazy dog";
    const auto first = app::Layout(*font_, text, 20, 90);
    // The counter is read after the first call, so that a second identical call can be shown to
    // add nothing to it.
    const uint64_t made = font_->layoutsMade();
    const auto again = app::Layout(*font_, text, 20, 90);
    EXPECT_EQ(font_->layoutsMade(), made) << "the same text in the same box is reused";
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i].end, first[i].end);

    struct Change {
        std::string text;
        int px;
        float wrap;
    };
    // Each row differs from the first layout in just one of text, size and wrap width. A lookup
    // that left one of the three out of its key would hand back the old lines and the counter
    // would stay put.
    const Change changes[] = {{text + "!", 20, 90}, {text, 22, 90}, {text, 20, 120}};
    for (const Change& c : changes) {
        const uint64_t before = font_->layoutsMade();
        const auto lines = app::Layout(*font_, c.text, c.px, c.wrap);
        EXPECT_EQ(font_->layoutsMade(), before + 1) << c.text << " " << c.px << " " << c.wrap;
        const auto want = ReferenceLayout(*font_, c.text, c.px, c.wrap);
        ASSERT_EQ(lines.size(), want.size());
        EXPECT_EQ(lines.back().end, want.back().end);
    }
    // Many other texts later, the layouts kept stay right.
    for (int i = 0; i < 1000; ++i) app::Layout(*font_, "text " + std::to_string(i), 20, 50);
    // Checks the lines but not the counter: after so many other texts this layout may have been
    // dropped and made again, and either way is fine as long as the result is right.
    const auto late = app::Layout(*font_, text, 20, 90);
    ASSERT_EQ(late.size(), first.size());
    EXPECT_EQ(late.back().end, first.back().end);
}

TEST_F(WindowFont, GlyphsComeFromTheAtlasAndAreKept) {
    const app::Font::Glyph a = font_->Get('A', 20);
    EXPECT_GT(a.w, 0);
    EXPECT_GT(a.h, 0);
    EXPECT_GT(a.advance, 0);
    // The glyph's rectangle must end within the square atlas, or drawing it would sample outside
    // the texture.
    EXPECT_LE(a.x + a.w, app::Font::kAtlasSize);
    EXPECT_LE(a.y + a.h, app::Font::kAtlasSize);
    // Clear of the solid block that plain rectangles sample.
    EXPECT_TRUE(a.x > app::Font::kSolidX + 1 || a.y > app::Font::kSolidY + 1);
    // Plain rectangles sample this texel to get full coverage, so it has to be 255 and no glyph
    // may overwrite it.
    EXPECT_EQ(
        font_->atlas()[size_t(app::Font::kSolidY) * app::Font::kAtlasSize + app::Font::kSolidX],
        255);

    // The same place for the same letter and size shows that the glyph was not packed a second
    // time.
    const app::Font::Glyph again = font_->Get('A', 20);
    EXPECT_EQ(again.x, a.x);
    EXPECT_EQ(again.y, a.y);
    const app::Font::Glyph bigger = font_->Get('A', 40);
    EXPECT_GT(bigger.h, a.h);

    // A blank has no pixels to draw, yet it must move the pen, or words would run together.
    const app::Font::Glyph space = font_->Get(' ', 20);
    EXPECT_EQ(space.w, 0);
    EXPECT_GT(space.advance, 0);
    EXPECT_GT(font_->MetricsAt(20).lineHeight, font_->MetricsAt(10).lineHeight);
}

TEST_F(WindowFont, AFullAtlasStartsAfreshAndSaysSo) {
    // Many large sizes overflow the atlas; every glyph handed out still lies inside it.
    bool reset = false;
    // Each size adds 26 new glyphs, so the atlas has to run out at some point. The loop stops at
    // the first reset; reaching 400 without one fails the check below it.
    for (int px = 60; px < 400 && !reset; px += 8) {
        for (uint32_t cp = 'A'; cp <= 'Z'; ++cp) {
            const app::Font::Glyph g = font_->Get(cp, px);
            EXPECT_LE(g.x + g.w, app::Font::kAtlasSize);
            EXPECT_LE(g.y + g.h, app::Font::kAtlasSize);
        }
        reset = font_->TakeReset();
    }
    EXPECT_TRUE(reset);
    // Asking for the flag also clears it, so one reset is reported once and the caller doesn't go
    // on discarding what it built from the atlas.
    EXPECT_FALSE(font_->TakeReset());
    // Starting afresh must put the solid texel back, or plain rectangles would lose their fill
    // after the first reset.
    EXPECT_EQ(
        font_->atlas()[size_t(app::Font::kSolidY) * app::Font::kAtlasSize + app::Font::kSolidX],
        255);
}

TEST(WindowText, SnapsSizesSoResizingReusesGlyphs) {
    struct Case {
        float px;
        int snapped;
    };
    // The steps widen as sizes grow: 9.4 goes to 9, 25 to 26, while 66 and 70 go to 64 and 72.
    // Sizes below the smallest are raised to it, as 3 is to 6.
    const Case cases[] = {{3, 6}, {9.4f, 9}, {24.4f, 24}, {25, 26}, {63, 64}, {66, 64}, {70, 72}};
    for (const Case& c : cases) EXPECT_EQ(app::Font::SnapSize(c.px), c.snapped) << c.px;
}

TEST(WindowPng, WritesAndReadsBackThePixels) {
    // The process id in the name keeps test runs at the same time out of each other's files.
    const fs::path dir =
        fs::temp_directory_path() / ("vyk-window-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    app::Picture pic;
    pic.width = 3;
    pic.height = 2;
    // Three bytes a pixel, row by row: 3 x 2 x 3 = 18 values. All six pixels differ, so swapped
    // channels, rows or columns would show in the comparison.
    pic.rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    std::string error;
    ASSERT_TRUE(app::WritePng((dir / "a.png").string(), pic, error)) << error;
    app::Picture back;
    ASSERT_TRUE(app::ReadPng((dir / "a.png").string(), back, error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgb, pic.rgb);

    // Missing parent directories are not created; the write fails and says so in the error text.
    EXPECT_FALSE(app::WritePng((dir / "no" / "such" / "dir.png").string(), pic, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
    EXPECT_FALSE(app::WritePng((dir / "empty.png").string(), app::Picture{}, error));

    std::ofstream((dir / "text.png").string()) << "not a picture";
    EXPECT_FALSE(app::ReadPng((dir / "text.png").string(), back, error));
    EXPECT_FALSE(app::ReadPng((dir / "absent.png").string(), back, error));
    // A file cut off in its pixels.
    const auto size = fs::file_size(dir / "a.png");
    fs::copy_file(dir / "a.png", dir / "cut.png");
    fs::resize_file(dir / "cut.png", size / 2);
    EXPECT_FALSE(app::ReadPng((dir / "cut.png").string(), back, error));

    // A link where the picture goes is replaced by the picture, not written through.
    std::ofstream((dir / "precious").string()) << "keep";
    fs::create_symlink(dir / "precious", dir / "shot.png");
    ASSERT_TRUE(app::WritePng((dir / "shot.png").string(), pic, error)) << error;
    // symlink_status looks at the name itself. Plain status would follow a link and report a
    // regular file even if the link were still there.
    EXPECT_EQ(fs::symlink_status(dir / "shot.png").type(), fs::file_type::regular);
    std::ifstream kept((dir / "precious").string());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), "keep");
    fs::remove_all(dir);
}

TEST(WindowControls, KeysHoldAndTapTheNamedControls) {
    std::vector<std::string> events;
    app::ControlSink sink;
    // The log marks a control going down with +, going up with - and a tap with !, so one list
    // checks both the kind of each event and their order.
    sink.hold = [&](std::string_view n, bool down) {
        events.push_back(std::string(down ? "+" : "-") + std::string(n));
    };
    sink.tap = [&](std::string_view n) { events.push_back("!" + std::string(n)); };
    app::Controls c(sink);

    // The arguments after the key are whether it is down and whether this is an auto-repeat. W and
    // Up together give one +Forward, and -Forward comes only when the second of them is let go.
    c.Key(SDL_SCANCODE_W, true, false);
    c.Key(SDL_SCANCODE_UP, true, false);  // a second key for the same control
    c.Key(SDL_SCANCODE_W, true, true);    // auto-repeat: nothing
    c.Key(SDL_SCANCODE_W, false, false);  // Up still holds it
    EXPECT_EQ(c.Describe(), "Forward");
    c.Key(SDL_SCANCODE_UP, false, false);
    // A tapped control fires once, on the first press; neither the repeat nor the release adds an
    // event.
    c.Key(SDL_SCANCODE_SPACE, true, false);
    c.Key(SDL_SCANCODE_SPACE, true, true);
    c.Key(SDL_SCANCODE_SPACE, false, false);
    c.Key(SDL_SCANCODE_A, false, false);  // let go without going down first: nothing
    c.Key(SDL_SCANCODE_D, true, false);
    c.Key(SDL_SCANCODE_F11, true, false);  // no control
    // Releases Right, which D still holds. The second call finds nothing held and must not send
    // another -Right.
    c.ReleaseAll();
    c.ReleaseAll();
    EXPECT_EQ(events,
              (std::vector<std::string>{"+Forward", "-Forward", "!Jump", "+Right", "-Right"}));
}

TEST(WindowControls, EveryKeyHasOneMeaningAndTheHelpNamesIt) {
    const auto& table = app::KeyBindings();
    const std::string help = app::KeyHelp();
    for (size_t i = 0; i < table.size(); ++i) {
        // The same key may stand in two rows if their kinds differ; what is refused is the same
        // key with the same kind.
        for (size_t j = i + 1; j < table.size(); ++j)
            EXPECT_FALSE(table[i].key == table[j].key && table[i].kind == table[j].kind)
                << table[i].keyLabel << " twice";
        EXPECT_NE(help.find(table[i].name), std::string::npos) << table[i].name;
        // A key stands for a control of the game's list, of the control's own kind.
        EXPECT_EQ(host::Controls::Refusal(table[i].name, table[i].kind), "") << table[i].keyLabel;
        EXPECT_NE(help.find(table[i].keyLabel), std::string::npos) << table[i].keyLabel;
    }
}

TEST(WindowPlatform, BannersSitAtTheirPositionsInsideTheScreen) {
    using host::ads::AdPosition;
    const host::Vector2 screen{1280, 720};  // 2 pixels per unit
    struct Case {
        AdPosition position;
        float x, y;
    };
    // A banner is 640 x 100 pixels here, so the right edge gives x = 1280 - 640 = 640 and the
    // bottom y = 720 - 100 = 620. Centred, it starts at (1280 - 640) / 2 = 320 and (720 - 100) / 2
    // = 310.
    const Case cases[] = {
        {AdPosition::Top, 320, 0},        {AdPosition::Bottom, 320, 620},
        {AdPosition::TopLeft, 0, 0},      {AdPosition::TopRight, 640, 0},
        {AdPosition::BottomLeft, 0, 620}, {AdPosition::BottomRight, 640, 620},
        {AdPosition::Center, 320, 310},
    };
    for (const Case& c : cases) {
        const host::Rect r =
            app::PlatformView::BannerRect(host::ads::AdSize::Banner(), c.position, screen);
        EXPECT_FLOAT_EQ(r.x, c.x) << int(c.position);
        EXPECT_FLOAT_EQ(r.y, c.y) << int(c.position);
        EXPECT_FLOAT_EQ(r.width, 640);
        EXPECT_FLOAT_EQ(r.height, 100);
    }
}

TEST(WindowShapes, UnitPrimitivesHaveTheirSizes) {
    struct Case {
        app::Primitive p;
        host::Vector3 lo, hi;
    };
    // Cylinder and capsule are 2 high and 1 wide, and the plane is 10 x 10 at height 0. Code that
    // scales a primitive relies on these sizes.
    const Case cases[] = {
        {app::Primitive::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {app::Primitive::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {app::Primitive::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {app::Primitive::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {app::Primitive::Plane, {-5, 0, -5}, {5, 0, 5}},
    };
    std::vector<float> pos;
    std::vector<unsigned> idx;
    for (const Case& c : cases) {
        // Both vectors are reused from case to case, so the call must replace their contents.
        // Leftover capsule points, for instance, would give the plane a height.
        app::PrimitiveGeometry(c.p, pos, idx);
        ASSERT_EQ(pos.size() % 3, 0u);
        ASSERT_EQ(idx.size() % 3, 0u);
        ASSERT_FALSE(idx.empty());
        // Starts with the bounds inside out, so the first vertex sets both of them.
        host::Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (size_t i = 0; i < pos.size(); i += 3) {
            const host::Vector3 v{pos[i], pos[i + 1], pos[i + 2]};
            lo = host::Vector3::Min(lo, v);
            hi = host::Vector3::Max(hi, v);
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(lo[k], c.lo[k], 1e-5f) << int(c.p) << " axis " << k;
            EXPECT_NEAR(hi[k], c.hi[k], 1e-5f) << int(c.p) << " axis " << k;
        }
        for (unsigned i : idx) EXPECT_LT(i, pos.size() / 3);
        // No triangle without area: every one is drawn.
        for (size_t t = 0; t < idx.size(); t += 3) {
            auto at = [&](unsigned i) {
                return host::Vector3{pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]};
            };
            const host::Vector3 a = at(idx[t]), b = at(idx[t + 1]), d = at(idx[t + 2]);
            // The length of the cross product is twice the triangle's area. It is positive for
            // either winding, so this says nothing about which side a triangle faces.
            EXPECT_GT(host::Vector3::Cross(b - a, d - a).magnitude(), 1e-7f) << int(c.p);
        }
    }
}

TEST(WindowSound, NamesPickTheirKind) {
    // The kind is found from a word anywhere in the name, whatever its case, as in "TankFire" or
    // "WaterSplash". The misspelt "checkoint" has to work too, and a name with no known word, or
    // none at all, falls back to Blip.
    const std::pair<const char*, app::SoundKind> cases[] = {
        {"button_click", app::SoundKind::Click},
        {"btnSound", app::SoundKind::Click},
        {"menu_theme", app::SoundKind::Music},
        {"Horn", app::SoundKind::Horn},
        {"police_siren", app::SoundKind::Siren},
        {"car_engine", app::SoundKind::Engine},
        {"gun_shot", app::SoundKind::Shot},
        {"TankFire", app::SoundKind::Shot},
        {"punch1", app::SoundKind::Punch},
        {"kick", app::SoundKind::Punch},
        {"WaterSplash", app::SoundKind::Splash},
        {"checkoint", app::SoundKind::Checkpoint},
        {"Checkpoint", app::SoundKind::Checkpoint},
        {"reward_coins", app::SoundKind::Reward},
        {"level_complete", app::SoundKind::Reward},
        {"whatever", app::SoundKind::Blip},
        {"", app::SoundKind::Blip},
    };
    // Compares the kinds by name so that a failure prints words. The std::string on one side makes
    // it compare characters, not pointers.
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(app::KindName(app::KindOf(name)), std::string(app::KindName(kind))) << name;
}

// Every kind: its natural length, audible, never above the headroom, the same each time.
TEST(WindowSound, EveryKindIsAudibleBoundedAndTheSameEachTime) {
    const int rate = 22050;
    const char* names[] = {"engine", "horn",       "siren",  "shot",  "punch", "splash",
                           "click",  "checkpoint", "reward", "music", "blip"};
    for (const char* name : names) {
        const app::SoundKind kind = app::KindOf(name);
        // Makes sure that each listed name stands for the kind of that same name, so the list
        // doesn't test one kind twice by mistake.
        ASSERT_STREQ(app::KindName(kind), name);
        // A clip length of 0 asks for the sound's natural length.
        const app::Samples a = app::Synthesize(name, 0, rate);
        const app::Samples b = app::Synthesize(name, 0, rate);
        ASSERT_TRUE(a && b);
        // A blip of 0.12 seconds, for example, must be 0.12 x 22050 = 2646 samples long.
        EXPECT_EQ(a->size(), size_t(std::lround(app::NaturalLength(kind) * rate))) << name;
        EXPECT_EQ(*a, *b) << name;
        float peak = 0;
        for (float v : *a) {
            ASSERT_TRUE(std::isfinite(v)) << name;
            peak = std::max(peak, std::abs(v));
        }
        // The ceiling is 0.8 of full scale, with a little slack for float rounding; the lower
        // bound catches a sound that is as good as silent.
        EXPECT_LE(peak, 0.8f + 1e-6f) << name;
        EXPECT_GT(peak, 0.1f) << name;
        // A short sound ends in silence, so it stops without a click.
        if (!app::Loops(kind)) {
            EXPECT_EQ(a->back(), 0.0f) << name;
        }
    }
    // Names of one kind differ in their noise, not in their length.
    EXPECT_NE(*app::Synthesize("shot_a", 0, rate), *app::Synthesize("shot_b", 0, rate));
}

TEST(WindowSound, ClipLengthCutsShortSoundsButNotLoops) {
    const int rate = 8000;
    struct Case {
        const char* name;
        float clipLength;
        float seconds;
    };
    // At 8000 samples a second the click is 0.06 s or 480 samples; asking for 0.15 s doesn't
    // stretch it, asking for 0.03 s cuts it to 240. The theme stays at 8 s and the engine at 1 s
    // whatever is asked, since cutting a loop would break its seam. A negative length means the
    // natural one.
    const Case cases[] = {
        {"button_click", 0.15f, 0.06f},  // longer than the sound: its own length
        {"button_click", 0.03f, 0.03f},  // shorter: cut
        {"reward", 0.2f, 0.2f},
        {"menu_theme", 120, 8},  // a loop keeps its period
        {"engine", 0.1f, 1},
        {"blip", -1, 0.12f},
    };
    for (const Case& c : cases) {
        const app::Samples s = app::Synthesize(c.name, c.clipLength, rate);
        EXPECT_EQ(s->size(), size_t(std::lround(c.seconds * rate)))
            << c.name << " " << c.clipLength;
    }
}

TEST(WindowSound, MixerNeverClipsAndDropsWhatEnded) {
    app::Mixer m;
    const auto loud = std::make_shared<std::vector<float>>(100, 0.8f);
    const auto loop = std::make_shared<std::vector<float>>(10, -0.8f);
    // All the voices overlap: 20 x 0.8 - 0.8 = 15.2 before the mixer turns the sum down, far
    // beyond the limit of 1.
    for (int i = 0; i < 20; ++i) m.Start(loud, 1, false, false, "/Shots");
    m.Start(loop, 1, true, true, "/Music");
    // Blocks of 64 are shorter than the 100 samples of a shot, so the shots outlive the first mix
    // and run out in the second, while the loop of 10 wraps several times.
    std::vector<float> out(64);
    m.Mix(out.data(), out.size());
    for (float v : out) {
        EXPECT_LE(std::abs(v), 1.0f);
        EXPECT_GT(v, 0.5f);  // turned down, not silenced
    }
    EXPECT_EQ(m.voices().size(), 21u);
    m.Mix(out.data(), out.size());  // the shots end, the loop goes on
    ASSERT_EQ(m.voices().size(), 1u);
    EXPECT_TRUE(m.voices()[0].loop);
    // A new main clip on a source replaces its old one; one-shots play over it.
    m.Start(loop, 1, true, true, "/Music");
    m.Start(loud, 1, false, false, "/Music");
    // The loop left from before was replaced by the new main clip, which makes one voice, and the
    // one-shot on the same source is the second.
    EXPECT_EQ(m.voices().size(), 2u);
    m.SetMaster(0);
    m.Mix(out.data(), out.size());
    for (float v : out) EXPECT_EQ(v, 0.0f);
    // Nothing to play is no voice.
    EXPECT_EQ(m.Start(nullptr, 1, false, false, "/x"), 0);
    // Zero is the answer when no voice was started, for null samples as for empty ones.
    EXPECT_EQ(m.Start(std::make_shared<std::vector<float>>(), 1, false, false, "/x"), 0);
}

// The game's sources and listener, followed in the mixer after every frame.
class WindowSoundFollow : public vyktest::WorldTest {
  protected:
    void SetUp() override { world().Boot(); }
    void Follow() { follower.Follow(world(), mixer); }
    host::Ref<host::AudioSource> Source(const std::string& name, host::AudioClip clip) {
        auto s = host::GameObject::Create(name)->AddComponent<host::AudioSource>();
        s->clip = std::move(clip);
        return s;
    }
    // The follower and the mixer live through the whole test, because each Follow has to tell new
    // plays from those it already turned into voices.
    app::SoundFollower follower;
    app::Mixer mixer;
};

TEST_F(WindowSoundFollow, SourcesStartFollowAndStopTheirVoices) {
    auto music = Source("BGSound", {"menu_theme", 120});
    music->volume = 0.5f;
    music->Play();
    // Nothing here calls Mix, so no voice ends by running out. Every change in the list of voices
    // comes from Follow.
    Follow();
    ASSERT_EQ(mixer.voices().size(), 1u);
    // Non-looping in the scene, but longer than the generated loop: it repeats while it plays.
    EXPECT_TRUE(mixer.voices()[0].loop);
    EXPECT_TRUE(mixer.voices()[0].main);
    EXPECT_EQ(mixer.voices()[0].volume, 0.5f);
    // The voice holds the generated 8 seconds, not the clip's 120, which is why it must repeat.
    EXPECT_EQ(mixer.voices()[0].samples->size(), size_t(8 * app::SoundFollower::kRate));

    // This source has no clip of its own; each one-shot brings the clip it plays.
    auto sfx = Source("Sfx", {});
    sfx->PlayOneShot({"gun_shot", 0.3f}, 0.5f);
    sfx->mute = true;
    sfx->PlayOneShot({"punch", 0.2f});  // muted: never heard
    Follow();
    ASSERT_EQ(mixer.voices().size(), 2u);
    EXPECT_FALSE(mixer.voices()[1].main);
    // This one-shot was played before the mute and keeps its volume of 0.5, even though the source
    // is already muted when Follow runs.
    EXPECT_EQ(mixer.voices()[1].volume, 0.5f);

    // Volume and mute are followed; the sound switch (the source off) ends its voices.
    music->volume = 0.25f;
    Follow();
    EXPECT_EQ(mixer.voices()[0].volume, 0.25f);
    music->mute = true;
    Follow();
    EXPECT_EQ(mixer.voices()[0].volume, 0.0f);
    music->setEnabled(false);
    Follow();
    ASSERT_EQ(mixer.voices().size(), 1u);
    EXPECT_EQ(mixer.voices()[0].source, "/Sfx");
    // Stopping a source ends its one-shots too, not just a main clip.
    sfx->Stop();
    Follow();
    EXPECT_TRUE(mixer.voices().empty());
    // A cleared log is a new start, not a replay of the old plays.
    host::Audio::ClearPlays();
    // No source is playing now, so any voice that turned up would be an old play started again.
    Follow();
    EXPECT_TRUE(mixer.voices().empty());
}

TEST_F(WindowSoundFollow, TheListenerMutesEverything) {
    EXPECT_EQ(app::SoundFollower::ListenerVolume(), 1.0f);  // no listener in the scene: heard
    auto listener = host::GameObject::Create("Listener")->AddComponent<host::AudioListener>();
    EXPECT_EQ(app::SoundFollower::ListenerVolume(), 1.0f);
    host::AudioListener::volume = 0.4f;
    EXPECT_FLOAT_EQ(app::SoundFollower::ListenerVolume(), 0.4f);
    listener->setEnabled(false);  // the pause's mute
    Follow();
    // Follow hands the listener's volume to the mixer as its master. With the only listener off
    // that is 0, although the volume set before is still 0.4.
    EXPECT_EQ(mixer.master(), 0.0f);
    listener->setEnabled(true);
    host::AudioListener::pause = true;
    EXPECT_EQ(app::SoundFollower::ListenerVolume(), 0.0f);
    host::AudioListener::pause = false;
    listener->gameObject().SetActive(false);
    EXPECT_EQ(app::SoundFollower::ListenerVolume(), 0.0f);
}

TEST(WindowHud, MinimapSitsInTheBottomLeftCornerAtEverySize) {
    // From wide screens down to a tiny one. At 320 x 180 the square must keep its least side of 64
    // and still stay under half the height, 90.
    for (host::Vector2 screen : {host::Vector2{1280, 720}, host::Vector2{854, 480},
                                 host::Vector2{2400, 1080}, host::Vector2{320, 180}}) {
        const host::Rect r = app::hud::MinimapRect(screen);
        EXPECT_EQ(r.width, r.height);
        EXPECT_GE(r.width, 64.0f);
        EXPECT_NEAR(screen.y - r.yMax(), r.x, 0.5f);  // the same margin to the left and bottom
        EXPECT_GT(r.x, 0.0f);
        EXPECT_LT(r.height, screen.y / 2);
    }
}

TEST(WindowHud, MapPointsLandInTheSquareAndFarOnesOnItsEdge) {
    const host::Rect r{100, 20, 200, 200};
    struct Case {
        host::Vector2 map, pixel;
    };
    // The map runs from -1 to 1 on both axes: x lands at 100 + (x + 1) / 2 x 200, so 0.5 gives
    // 250, and y at 20 + (1 - y) / 2 x 200. Each axis is clamped by itself, so (-2, 5) becomes
    // (-1, 1), the corner at (100, 20), not a point on the straight line to the target.
    const Case cases[] = {
        {{0, 0}, {200, 120}},  // the follow target: the centre
        {{1, 1}, {300, 20}},   // map up is window up (y down)
        {{-1, -1}, {100, 220}}, {{0.5f, 0}, {250, 120}},
        {{3, 0}, {300, 120}},  // beyond the range: on the edge, in its direction
        {{-2, 5}, {100, 20}},
    };
    for (const Case& c : cases) {
        const host::Vector2 p = app::hud::MapToRect(c.map, r);
        EXPECT_FLOAT_EQ(p.x, c.pixel.x) << c.map.x << "," << c.map.y;
        EXPECT_FLOAT_EQ(p.y, c.pixel.y) << c.map.x << "," << c.map.y;
    }
}

TEST(WindowHud, ArrowsPointAlongTheirHeading) {
    struct Case {
        float heading;
        host::Vector2 tip;  // from the centre, in window pixels (y down)
    };
    // Headings are in degrees, clockwise from up. With a size of 10 the tip is 5 pixels from the
    // centre, at 5 x (sin h, -cos h): 90 gives (5, 0).
    const Case cases[] = {{0, {0, -5}}, {90, {5, 0}}, {180, {0, 5}}, {-90, {-5, 0}}};
    for (const Case& c : cases) {
        const auto a = app::hud::Arrow({50, 50}, c.heading, 10);
        EXPECT_NEAR(a[0].x - 50, c.tip.x, 1e-4f) << c.heading;
        EXPECT_NEAR(a[0].y - 50, c.tip.y, 1e-4f) << c.heading;
        // The base's corners lie behind the tip, one to each side.
        const host::Vector2 base{(a[1].x + a[2].x) / 2 - 50, (a[1].y + a[2].y) / 2 - 50};
        // The middle of the base lies as far behind the centre as the tip lies ahead, so the arrow
        // is 10 long and turns about its centre.
        EXPECT_NEAR(base.x, -c.tip.x, 1e-4f);
        EXPECT_NEAR(base.y, -c.tip.y, 1e-4f);
    }
}

}  // namespace
