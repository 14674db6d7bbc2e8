// The cost of laying out a long text in the window: afresh (the text or its box changed) and
// reused (the same text in the same box, frame after frame), for paragraphs of 1,000 and 5,000
// words, with the quadratic layout the window had before for comparison.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/window/font.h"

namespace {

// One font for every benchmark: glyphs and kerning pairs are made once, as in a running game.
app::Font* TheFont() {
    static std::unique_ptr<app::Font> font = [] {
        try {
            return std::make_unique<app::Font>(app::FindFontFile());
        } catch (const std::exception&) {
            return std::unique_ptr<app::Font>();
        }
    }();
    return font.get();
}

// A paragraph of `words` words of mission text, without line breaks.
std::string Paragraph(int words) {
    const char* pool[] = {"Drive",  "the",  "car",    "to",    "the",     "marked", "point",
                          "before", "the",  "police", "catch", "you,",    "then",   "collect",
                          "your",   "2000", "cash",   "and",   "return.", "Avoid",  "traffic."};
    std::string text;
    for (int i = 0; i < words; ++i) {
        if (i) text += ' ';
        text += pool[(i * 7 + i / 5) % std::size(pool)];
    }
    return text;
}

// Every prefix measured again, as the window laid text out before.
std::vector<app::TextLine> QuadraticLayout(app::Font& font, std::string_view text, int px,
                                           float wrap) {
    std::vector<app::TextLine> lines;
    size_t lineBegin = 0;
    const size_t stop = text.size();
    while (true) {
        std::string_view rest = text.substr(lineBegin);
        const float full = app::LineWidth(font, rest, px);
        if (full <= wrap + 0.5f) {
            lines.push_back({lineBegin, stop, full});
            break;
        }
        size_t cut = std::string_view::npos;
        for (size_t sp = rest.find(' '); sp != std::string_view::npos;
             sp = rest.find(' ', sp + 1)) {
            if (app::LineWidth(font, rest.substr(0, sp), px) > wrap + 0.5f) break;
            cut = sp;
        }
        if (cut == std::string_view::npos) cut = rest.find(' ');
        if (cut == std::string_view::npos) break;
        lines.push_back(
            {lineBegin, lineBegin + cut, app::LineWidth(font, rest.substr(0, cut), px)});
        lineBegin += cut + 1;
    }
    return lines;
}

constexpr int kPx = 20;
constexpr float kWrap = 600;  // a text box a little under half of a 1280 wide window

void BM_LayoutAfresh(benchmark::State& state) {
    app::Font* font = TheFont();
    if (!font) return state.SkipWithError("no font (apt-get install fonts-dejavu-core)");
    const std::string text = Paragraph(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(app::BreakLines(*font, text, kPx, kWrap));
}
BENCHMARK(BM_LayoutAfresh)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_LayoutReused(benchmark::State& state) {
    app::Font* font = TheFont();
    if (!font) return state.SkipWithError("no font (apt-get install fonts-dejavu-core)");
    const std::string text = Paragraph(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(app::Layout(*font, text, kPx, kWrap));
}
BENCHMARK(BM_LayoutReused)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_LayoutQuadraticBefore(benchmark::State& state) {
    app::Font* font = TheFont();
    if (!font) return state.SkipWithError("no font (apt-get install fonts-dejavu-core)");
    const std::string text = Paragraph(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(QuadraticLayout(*font, text, kPx, kWrap));
}
BENCHMARK(BM_LayoutQuadraticBefore)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
