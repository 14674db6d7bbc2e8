#pragma once
// Text for the window: one TrueType face rendered by FreeType into a glyph atlas (one byte of
// coverage per pixel), glyphs made on first use at each pixel size.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace app {

// The font file: $VYK_FONT when set, else DejaVu Sans from Debian's fonts-dejavu-core.
// Throws std::runtime_error naming the places looked at and the package to install.
std::string FindFontFile();

// Decodes one UTF-8 code point at text[i] and moves i past it (U+FFFD for a bad sequence).
uint32_t NextCodePoint(std::string_view text, size_t& i);

class Font {
  public:
    static constexpr int kAtlasSize = 2048;

    struct Glyph {
        // Atlas rectangle in pixels (w = 0 for blanks).
        int x = 0, y = 0, w = 0, h = 0;
        // Offset of the bitmap's top-left from the pen on the baseline (y down).
        int left = 0, top = 0;
        float advance = 0;
    };
    struct Metrics {
        float ascender = 0, descender = 0, lineHeight = 0;
    };

    // Throws std::runtime_error when the file cannot be read as a font.
    explicit Font(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Pixel sizes are rounded so that resizing the window reuses glyphs.
    static int SnapSize(float px);
    const Glyph& Get(uint32_t codePoint, int px);
    Metrics MetricsAt(int px);
    // The kerning of a pair, looked up once per pair and size.
    float Kerning(uint32_t left, uint32_t right, int px);

    // The atlas; the rows from dirtyTop to dirtyBottom changed since the last MarkClean().
    const std::vector<uint8_t>& atlas() const { return atlas_; }
    bool dirty() const { return dirtyTop_ < dirtyBottom_; }
    int dirtyTop() const { return dirtyTop_; }
    int dirtyBottom() const { return dirtyBottom_; }
    void MarkClean() { dirtyTop_ = kAtlasSize, dirtyBottom_ = 0; }
    // True once since the atlas ran full and was started afresh (earlier glyph places are void).
    bool TakeReset() {
        bool r = reset_;
        reset_ = false;
        return r;
    }
    // The atlas texel that is always fully covered, for solid rectangles.
    static constexpr int kSolidX = 1, kSolidY = 1;

    struct TextLine {
        size_t begin = 0, end = 0;
        float width = 0;
    };
    // The lines of text at that size and wrap width, laid out once and reused until the text,
    // the size or the width changes.
    const std::vector<TextLine>& LaidOut(std::string_view text, int px, float wrapWidth);
    // How many layouts were made rather than reused (for tests and benchmarks).
    uint64_t layoutsMade() const { return layoutsMade_; }

  private:
    struct Layout {
        std::string text;
        int px = 0;
        float wrapWidth = 0;
        std::vector<TextLine> lines;
        uint64_t used = 0;
    };
    // Enough for every text of a screen; the least recently used go first.
    static constexpr size_t kMaxLayouts = 256;
    static constexpr size_t kMaxLayoutBytes = size_t(8) << 20;

    void SetSize(int px);
    void Clear();
    struct Face;
    Face* face_;
    int currentSize_ = 0;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::unordered_map<int, Metrics> metrics_;
    std::vector<uint8_t> atlas_;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    int dirtyTop_ = 0, dirtyBottom_ = kAtlasSize;
    bool reset_ = false;
    std::unordered_map<uint64_t, float> kerning_;
    std::unordered_map<uint64_t, std::vector<Layout>> layouts_;  // by hash of text and box
    size_t layoutCount_ = 0, layoutBytes_ = 0;
    uint64_t layoutClock_ = 0, layoutsMade_ = 0;
};

// One line of laid-out text: bytes [begin, end) of the string and its width in pixels.
using TextLine = Font::TextLine;

// The width of one line of text at that pixel size (kerning included).
float LineWidth(Font& font, std::string_view text, int px);
// Lines of text broken at '\n' and, when wrapWidth > 0, between words to fit it (a word longer
// than the width keeps a line of its own). Reuses the font's layout of the same text and box.
std::vector<TextLine> Layout(Font& font, std::string_view text, int px, float wrapWidth);
// The same, laid out afresh: one pass over the text, each word measured at most twice.
std::vector<TextLine> BreakLines(Font& font, std::string_view text, int px, float wrapWidth);

}  // namespace app
