/*
 * Keeps two running sums of frame times, one for the current second and one for the whole run, and
 * turns them into text. Add feeds both; SecondDue closes the current second and keeps it for Line,
 * which Draw puts on screen. Summary reads the run's sum and the stored busy times.
 */
#include "app/window/stats.h"

#include <algorithm>
#include <cstdio>

namespace app {

void FrameStats::Add(double logic, double draw, double present, double frame,
                     const ViewCounts& counts, size_t drawCalls) {
    drawCalls_ = drawCalls;
    runDrawCalls_ += double(drawCalls);
    for (Sum* s : {&second_, &run_}) {
        ++s->frames;
        s->logic += logic;
        s->draw += draw;
        s->present += present;
        s->frame += frame;
    }
    // One entry a frame for the whole run, since a percentile can't be had from sums.
    busy_.push_back(logic + draw + present);
    counts_ = counts;
}

bool FrameStats::SecondDue() {
    // Measured in summed frame time, not by a clock: at 16.67 ms a frame, the 60th brings it to
    // 1000.2.
    if (second_.frame < 1000.0) return false;
    last_ = second_;
    second_ = {};
    return true;
}

namespace {
template <class... A>
std::string Format(const char* fmt, A... a) {
    // Longer text is cut to 255 characters.
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a...);
    return buf;
}
}  // namespace

std::string FrameStats::Line() const {
    // Until a first second has closed, the running one is averaged instead. The counts further
    // down are the latest frame's, not averages.
    const Sum& s = last_.frames ? last_ : second_;
    if (!s.frames) return "no frames yet";
    const double n = s.frames;
    return Format("%.1f fps | frame %.2f ms | logic %.2f ms | draw %.2f ms | present %.2f ms",
                  1000.0 * n / s.frame, s.frame / n, s.logic / n, s.draw / n, s.present / n) +
           " | " + std::to_string(counts_.shapes) + " shapes, " +
           (counts_.cells ? std::to_string(counts_.cells) + " baked cells, " : "") +
           (counts_.particles ? std::to_string(counts_.particles) + " particles, " : "") +
           std::to_string(counts_.uiElements) + " ui elements, " + std::to_string(counts_.quads) +
           " quads, " + std::to_string(drawCalls_) + " draw calls";
}

std::string FrameStats::Summary() const {
    if (!run_.frames) return "no frames drawn";
    // Sorted as a copy, so busy_ stays in frame order.
    std::vector<double> sorted = busy_;
    std::sort(sorted.begin(), sorted.end());
    // With 200 frames this is index 190, the 191st smallest; with one frame, index 0.
    const double p95 = sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
    const double n = run_.frames;
    return std::to_string(run_.frames) + " frames: " +
           Format("%.1f fps | frame %.2f ms | logic %.3f ms | draw %.3f ms | present %.3f ms",
                  1000.0 * n / run_.frame, run_.frame / n, run_.logic / n, run_.draw / n,
                  run_.present / n) +
           Format(" | busy p95 %.2f ms | %.1f draw calls a frame", p95, runDrawCalls_ / n);
}

void FrameStats::Draw(Draw2D& d2, const std::string& controls) const {
    std::string text = Line();
    // Break the one line into a short column for the corner.
    for (size_t p = text.find(" | "); p != std::string::npos; p = text.find(" | "))
        text.replace(p, 3, "\n");
    // Added after the splitting, so a " | " inside the controls stays.
    if (!controls.empty()) text += "\n" + controls;
    TextStyle st;
    st.px = 14;
    st.color = {1, 1, 0.6f, 1};
    st.wrap = false;
    const int px = Font::SnapSize(st.px);
    const auto lines = d2.Layout(text, px, 0);
    float w = 0;
    for (const auto& l : lines) w = std::max(w, l.width);
    const float h = d2.font().MetricsAt(px).lineHeight * float(lines.size()) + 8;
    // Leaves 6 pixels beside the widest line and 4 above and below.
    d2.Fill({4, 4, w + 12, h}, {0, 0, 0, 0.6f});
    d2.Text(text, {10, 8, w + 4, h}, st);
}

}  // namespace app
