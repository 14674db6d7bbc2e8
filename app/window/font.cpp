/*
 * Turns UTF-8 text into measured lines and glyph rectangles. Each decoded code point is looked up
 * in a per-size cache and, on a miss, rendered by FreeType and copied into one shared atlas packed
 * in rows. Line breaking sums the advances and kerning, and finished layouts are kept for reuse.
 * Measuring therefore fills the atlas too, and a full atlas is wiped, which voids the glyph places
 * handed out before.
 */
#include "app/window/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace app {

std::string FindFontFile() {
    std::vector<std::string> places;
    if (const char* env = std::getenv("VYK_FONT"); env && *env) places.emplace_back(env);
    places.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    places.emplace_back("/usr/share/fonts/TTF/DejaVuSans.ttf");
    places.emplace_back("/usr/local/share/fonts/DejaVuSans.ttf");
    std::error_code ec;
    for (const auto& p : places)
        if (std::filesystem::is_regular_file(p, ec)) return p;
    std::string looked;
    for (const auto& p : places) looked += (looked.empty() ? "" : ", ") + p;
    throw std::runtime_error("the font DejaVuSans.ttf was not found (looked at " + looked +
                             "); install it with: apt-get install fonts-dejavu-core "
                             "(scripts/setup.sh window does), or set VYK_FONT to a .ttf file");
}

// Needs i < s.size(). The lead byte gives the number of continuation bytes and the top bits, and
// each continuation byte adds six more. For E2 82 AC, extra is 2, cp goes 0x02, 0x82, 0x20AC, and
// i moves on by 3.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3, cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // The last byte needed is at i + extra; a sequence cut off by the end takes the remaining
    // bytes as one U+FFFD.
    if (i + extra >= s.size()) {
        i = s.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            // Stops at the byte that broke the sequence, so that it is decoded in its own right
            // next.
            i += k;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

struct Font::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// A constructor that throws gets no destructor call, so each failure path frees what was made up
// to then.
Font::Font(const std::string& path) : face_(new Face), atlas_(size_t(kAtlasSize) * kAtlasSize) {
    if (FT_Init_FreeType(&face_->library) != 0) {
        delete face_;
        throw std::runtime_error("FreeType does not start");
    }
    if (FT_New_Face(face_->library, path.c_str(), 0, &face_->face) != 0) {
        FT_Done_FreeType(face_->library);
        delete face_;
        throw std::runtime_error("cannot read the font " + path);
    }
    Clear();
}

Font::~Font() {
    FT_Done_Face(face_->face);
    FT_Done_FreeType(face_->library);
    delete face_;
}

// Whole pixels up to 24, even sizes up to 64, multiples of 8 beyond, and never under 6: 25 gives
// 26, and 70 gives 74 / 8 * 8 = 72.
int Font::SnapSize(float px) {
    int s = std::max(6, int(std::lround(px)));
    if (s > 64) return (s + 4) / 8 * 8;
    if (s > 24) return (s + 1) / 2 * 2;
    return s;
}

void Font::Clear() {
    std::fill(atlas_.begin(), atlas_.end(), uint8_t(0));
    // A covered block for solid rectangles: sampling its middle texel is never filtered.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) atlas_[size_t(y) * kAtlasSize + x] = 255;
    glyphs_.clear();
    // The first shelf begins past the solid block and counts as at least 4 high, so later shelves
    // start at row 5 or lower and never cover it.
    shelfX_ = 4, shelfY_ = 0, shelfH_ = 4;
    dirtyTop_ = 0, dirtyBottom_ = kAtlasSize;
}

void Font::SetSize(int px) {
    if (currentSize_ == px) return;
    FT_Set_Pixel_Sizes(face_->face, 0, FT_UInt(px));
    currentSize_ = px;
}

Font::Metrics Font::MetricsAt(int px) {
    auto it = metrics_.find(px);
    if (it != metrics_.end()) return it->second;
    SetSize(px);
    const FT_Size_Metrics& m = face_->face->size->metrics;
    Metrics r{float(m.ascender) / 64.0f, float(-m.descender) / 64.0f, float(m.height) / 64.0f};
    metrics_[px] = r;
    return r;
}

float Font::Kerning(uint32_t left, uint32_t right, int px) {
    if (!FT_HAS_KERNING(face_->face)) return 0;
    // Code points take 21 bits each.
    const uint64_t key =
        (uint64_t(uint32_t(px)) << 42) | (uint64_t(left & 0x1FFFFF) << 21) | (right & 0x1FFFFF);
    auto it = kerning_.find(key);
    if (it != kerning_.end()) return it->second;
    SetSize(px);
    FT_Vector k{};
    FT_Get_Kerning(face_->face, FT_Get_Char_Index(face_->face, left),
                   FT_Get_Char_Index(face_->face, right), FT_KERNING_DEFAULT, &k);
    return kerning_[key] = float(k.x) / 64.0f;
}

// The returned reference lasts only until a later call that misses, which may evict this layout or
// move it when its bucket grows.
const std::vector<TextLine>& Font::LaidOut(std::string_view text, int px, float wrapWidth) {
    uint64_t h = std::hash<std::string_view>{}(text);
    h ^=
        (uint64_t(uint32_t(px)) << 32 | std::bit_cast<uint32_t>(wrapWidth)) * 0x9E3779B97F4A7C15ull;
    auto& bucket = layouts_[h];
    // The hash only picks the bucket; the full comparison decides, so a collision cannot return
    // the wrong layout. Comparing the width's bits lets even a NaN find its own entry.
    for (Layout& l : bucket) {
        if (l.px == px &&
            std::bit_cast<uint32_t>(l.wrapWidth) == std::bit_cast<uint32_t>(wrapWidth) &&
            l.text == text) {
            l.used = ++layoutClock_;
            return l.lines;
        }
    }
    // Room first: the least recently used layouts go.
    while (!layouts_.empty() &&
           (layoutCount_ >= kMaxLayouts || layoutBytes_ + text.size() > kMaxLayoutBytes) &&
           layoutCount_ > 0) {
        // Each round scans all layouts for the smallest stamp. A text larger than the byte limit
        // empties the cache and is then stored alone.
        auto oldestBucket = layouts_.end();
        size_t oldestIndex = 0;
        uint64_t oldest = UINT64_MAX;
        for (auto b = layouts_.begin(); b != layouts_.end(); ++b)
            for (size_t i = 0; i < b->second.size(); ++i)
                if (b->second[i].used < oldest) {
                    oldest = b->second[i].used;
                    oldestBucket = b;
                    oldestIndex = i;
                }
        if (oldestBucket == layouts_.end()) break;
        auto& v = oldestBucket->second;
        layoutBytes_ -= v[oldestIndex].text.size();
        --layoutCount_;
        v.erase(v.begin() + ptrdiff_t(oldestIndex));
        if (v.empty() && oldestBucket->first != h) layouts_.erase(oldestBucket);
    }
    ++layoutsMade_;
    Layout made{std::string(text), px, wrapWidth, BreakLines(*this, text, px, wrapWidth),
                ++layoutClock_};
    ++layoutCount_;
    layoutBytes_ += text.size();
    auto& target = layouts_[h];
    target.push_back(std::move(made));
    return target.back().lines;
}

// The reference holds until the atlas is cleared, which a later miss may cause, so copy the fields
// needed before asking for another glyph.
const Font::Glyph& Font::Get(uint32_t cp, int px) {
    const uint64_t key = (uint64_t(px) << 32) | cp;
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    SetSize(px);
    Glyph g;
    // A failed load falls back to the replacement character. If that fails too, an empty glyph
    // with no advance is cached, so the load is not retried at each use.
    if (FT_Load_Char(face_->face, cp, FT_LOAD_RENDER) != 0 &&
        FT_Load_Char(face_->face, 0xFFFD, FT_LOAD_RENDER) != 0)
        return glyphs_[key] = g;
    const FT_GlyphSlot slot = face_->face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.advance = float(slot->advance.x) / 64.0f;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    const int w = int(bm.width), h = int(bm.rows);
    // Blanks and glyphs of 1024 pixels or more either way keep w = 0 but still advance the pen.
    // The bound also means a glyph fits a cleared atlas, so the retry below ends.
    if (w > 0 && h > 0 && w < kAtlasSize / 2 && h < kAtlasSize / 2) {
        if (shelfX_ + w + 1 > kAtlasSize) {
            // One spare texel stays between shelves as between neighbours: a shelf at 0 whose
            // tallest glyph is 20 is followed by one at 21.
            shelfY_ += shelfH_ + 1;
            shelfX_ = 0;
            shelfH_ = 0;
        }
        if (shelfY_ + h + 1 > kAtlasSize) {
            // Full: start afresh; the caller's frame draws with the new places.
            Clear();
            reset_ = true;
            return Get(cp, px);
        }
        g.x = shelfX_, g.y = shelfY_, g.w = w, g.h = h;
        for (int row = 0; row < h; ++row) {
            const unsigned char* src = bm.buffer + ptrdiff_t(row) * bm.pitch;
            std::copy(src, src + w, atlas_.begin() + ptrdiff_t(g.y + row) * kAtlasSize + g.x);
        }
        shelfX_ += w + 1;
        shelfH_ = std::max(shelfH_, h);
        // After MarkClean the range is 2048 to 0, so the first new glyph sets it to exactly its
        // own rows.
        dirtyTop_ = std::min(dirtyTop_, g.y);
        dirtyBottom_ = std::max(dirtyBottom_, g.y + h);
    }
    return glyphs_[key] = g;
}

float LineWidth(Font& font, std::string_view text, int px) {
    float w = 0;
    uint32_t prev = 0;
    for (size_t i = 0; i < text.size();) {
        const uint32_t cp = NextCodePoint(text, i);
        if (prev) w += font.Kerning(prev, cp, px);
        w += font.Get(cp, px).advance;
        prev = cp;
    }
    return w;
}

std::vector<TextLine> Layout(Font& font, std::string_view text, int px, float wrapWidth) {
    // Returns a copy, so the lines outlive later changes to the cache.
    return font.LaidOut(text, px, wrapWidth);
}

std::vector<TextLine> BreakLines(Font& font, std::string_view text, int px, float wrapWidth) {
    constexpr size_t npos = std::string_view::npos;
    const bool wraps = wrapWidth > 0;
    const float limit = wrapWidth + 0.5f;
    std::vector<TextLine> lines;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        const size_t stop = nl == npos ? text.size() : nl;
        // Cut at the paragraph's end but not at its start: offsets stay those of text, and a
        // truncated sequence cannot swallow the newline.
        const std::string_view para = text.substr(0, stop);
        // Break the paragraph [start, stop) between words where it overflows: each line is one
        // pass from its first byte, to the first blank whose prefix overflows, so that only the
        // word after the break is measured again for the next line.
        size_t lineBegin = start;
        while (true) {
            float w = 0;  // width of [lineBegin, i)
            uint32_t prev = 0;
            size_t cut = npos;  // the last blank whose prefix fits
            size_t cutEnd = 0;  // and the end of the word before it, with its width
            float cutWidth = 0;
            size_t wordEnd = lineBegin;
            float wordEndWidth = 0;
            size_t overflow = npos;  // the first blank whose prefix does not fit
            // With 10 pixels per character, no kerning and a width of 50, "aa bbb cc" overflows at
            // byte 6 (60 > 50.5) and is cut at 2, giving [0, 2). The next pass starts at 3, ends
            // at 60 pixels and is cut at 6, giving [3, 6); the last line is [7, 9).
            for (size_t i = lineBegin; i < stop;) {
                if (text[i] == ' ') {
                    if (wraps && w > limit) {
                        overflow = i;
                        break;
                    }
                    // Only the first blank after a word moves wordEnd, so a run of blanks at a
                    // break is left out of the line and its width.
                    if (i > lineBegin && text[i - 1] != ' ') wordEnd = i, wordEndWidth = w;
                    cut = i, cutEnd = wordEnd, cutWidth = wordEndWidth;
                }
                const uint32_t cp = NextCodePoint(para, i);
                if (prev) w += font.Kerning(prev, cp, px);
                w += font.Get(cp, px).advance;
                prev = cp;
            }
            if (overflow == npos && (!wraps || w <= limit)) {
                lines.push_back({lineBegin, stop, w});
                break;
            }
            if (cut == npos) {
                // Not one word fits: the first keeps a line of its own.
                if (overflow == npos) {
                    lines.push_back({lineBegin, stop, w});
                    break;
                }
                cut = overflow, cutEnd = overflow, cutWidth = w;
            }
            lines.push_back({lineBegin, cutEnd, cutWidth});
            // cut is never before lineBegin, so each pass moves forward and the loop ends.
            lineBegin = cut + 1;
            while (lineBegin < stop && text[lineBegin] == ' ') ++lineBegin;
        }
        if (nl == npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace app
