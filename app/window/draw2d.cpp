/*
 * Queues rectangles, triangles and glyph quads as coloured vertices on the CPU, then sends them to
 * GL as a single triangle list. Fills read a solid texel of the font's atlas, so they share one
 * program and texture with text and keep their place in the drawing order. Begin sets the frame
 * size and empties the list, the drawing calls append to it, and Flush uploads changed atlas rows
 * before the vertices that refer to them. Font calls can reset the atlas midway, so the methods
 * that make them collect that signal in atlasReset_, which stays set until the next Begin.
 */
#include "app/window/draw2d.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace app {

namespace {
// Pixels become clip coordinates and y is negated, since clip space points up. In an 800 x 600
// window the pixel (200, 0) gives p = (-0.5, -1) and lands at (-0.5, 1), on the top edge.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec2 p = aPos / uScreen * 2.0 - 1.0;
    gl_Position = vec4(p.x, -p.y, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";
// The atlas has one channel, glyph coverage, which scales alpha only. The colour is not
// premultiplied, which is what the GL_SRC_ALPHA factor in Flush expects.
const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 outColor;
void main() {
    outColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

// Clamping comes first so that a value out of range cannot wrap round in the byte: 1.2 gives 255,
// and 0.5 gives 127.5, rounded to 128.
uint8_t Byte(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

Draw2D::Draw2D(Font& font) : font_(font) {
    program_ = gl::Program(kVertex, kFragment);
    screenLoc_ = gl::GetUniformLocation(program_, "uScreen");
    gl::UseProgram(program_);
    gl::Uniform1i(gl::GetUniformLocation(program_, "uAtlas"), 0);

    gl::GenVertexArrays(1, &vao_);
    gl::BindVertexArray(vao_);
    gl::GenBuffers(1, &vbo_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The pointer calls record the buffer bound at that moment in the vertex array, so vbo_ has to
    // be bound before them.
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                            reinterpret_cast<void*>(offsetof(Vertex, x)));
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                            reinterpret_cast<void*>(offsetof(Vertex, u)));
    // GL_TRUE maps the bytes 0..255 back to 0..1, undoing Byte.
    gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                            reinterpret_cast<void*>(offsetof(Vertex, r)));
    for (GLuint i = 0; i < 3; ++i) gl::EnableVertexAttribArray(i);
    gl::BindVertexArray(0);

    gl::GenTextures(1, &texture_);
    gl::BindTexture(GL_TEXTURE_2D, texture_);
    // Glyphs are laid on whole pixels, one texel to a pixel, and fills read one white texel:
    // the nearest texel is the exact one, and a software renderer reads it for a quarter of the
    // work of a filtered read.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows are tightly packed single bytes, so GL must not assume its default padding to 4.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED,
                   GL_UNSIGNED_BYTE, font_.atlas().data());
    font_.MarkClean();
}

Draw2D::~Draw2D() {
    gl::DeleteTextures(1, &texture_);
    gl::DeleteBuffers(1, &vbo_);
    gl::DeleteVertexArrays(1, &vao_);
    gl::DeleteProgram(program_);
}

// A size of at least 1 keeps the vertex shader from dividing by zero when the window has no area.
void Draw2D::Begin(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    vertices_.clear();
    atlasReset_ = false;
    // A reset from before this frame touches no queued vertex, so its signal is taken and dropped.
    font_.TakeReset();
}

void Draw2D::Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                  const host::Color& c) {
    const uint8_t r = Byte(c.r), g = Byte(c.g), b = Byte(c.b), a = Byte(c.a);
    // Tested after rounding, so an alpha under about 0.002 queues nothing either.
    if (a == 0) return;
    const Vertex tl{x0, y0, u0, v0, r, g, b, a}, tr{x1, y0, u1, v0, r, g, b, a};
    const Vertex bl{x0, y1, u0, v1, r, g, b, a}, br{x1, y1, u1, v1, r, g, b, a};
    vertices_.insert(vertices_.end(), {tl, tr, bl, tr, br, bl});
}

void Draw2D::Fill(const host::Rect& r, const host::Color& c) {
    constexpr float s = 1.0f / Font::kAtlasSize;
    // The half texel aims at the centre of the solid texel. All corners get the same coordinates,
    // so the whole shape reads that texel.
    const float u = (Font::kSolidX + 0.5f) * s, v = (Font::kSolidY + 0.5f) * s;
    Quad(r.xMin(), r.yMin(), r.xMax(), r.yMax(), u, v, u, v, c);
}

void Draw2D::Triangle(host::Vector2 a, host::Vector2 b, host::Vector2 c, const host::Color& col) {
    constexpr float s = 1.0f / Font::kAtlasSize;
    const float u = (Font::kSolidX + 0.5f) * s, v = (Font::kSolidY + 0.5f) * s;
    const uint8_t r = Byte(col.r), g = Byte(col.g), bl = Byte(col.b), al = Byte(col.a);
    if (al == 0) return;
    vertices_.insert(vertices_.end(),
                     {Vertex{a.x, a.y, u, v, r, g, bl, al}, Vertex{b.x, b.y, u, v, r, g, bl, al},
                      Vertex{c.x, c.y, u, v, r, g, bl, al}});
}

void Draw2D::Outline(const host::Rect& r, float t, const host::Color& c) {
    const float x0 = r.xMin(), y0 = r.yMin(), x1 = r.xMax(), y1 = r.yMax();
    // At most half the shorter side: a 10 x 4 box with thickness 3 gets 2, and its side strips
    // shrink to height 0. The side strips leave out the corners so that a see-through border is
    // not blended twice there.
    t = std::min({t, (x1 - x0) / 2, (y1 - y0) / 2});
    if (t <= 0) return;
    Fill({x0, y0, x1 - x0, t}, c);
    Fill({x0, y1 - t, x1 - x0, t}, c);
    Fill({x0, y0 + t, t, y1 - y0 - 2 * t}, c);
    Fill({x1 - t, y0 + t, t, y1 - y0 - 2 * t}, c);
}

float Draw2D::LineWidth(std::string_view text, int px) {
    const float w = app::LineWidth(font_, text, px);
    if (font_.TakeReset()) atlasReset_ = true;
    return w;
}

std::vector<TextLine> Draw2D::Layout(std::string_view text, int px, float wrapWidth) {
    auto lines = app::Layout(font_, text, px, wrapWidth);
    if (font_.TakeReset()) atlasReset_ = true;
    return lines;
}

void Draw2D::Text(std::string_view text, const host::Rect& box, const TextStyle& style) {
    if (text.empty() || style.color.a <= 0) return;
    const int px = Font::SnapSize(style.px);
    const Font::Metrics m = font_.MetricsAt(px);
    const auto lines = Layout(text, px, style.wrap ? std::fabs(box.width) : 0.0f);
    // One line height between neighbouring baselines, plus the outer ascent and descent: three
    // lines of height 20 with 15 and 5 make 2 * 20 + 20 = 60.
    const float blockH = m.lineHeight * float(lines.size() - 1) + m.ascender + m.descender;
    float top = box.yMin();
    if (style.v == VAlign::Middle) top = box.yMin() + (std::fabs(box.height) - blockH) / 2;
    if (style.v == VAlign::Bottom) top = box.yMax() - blockH;
    constexpr float s = 1.0f / Font::kAtlasSize;
    float baseline = std::round(top + m.ascender);
    for (const TextLine& line : lines) {
        float pen = box.xMin();
        if (style.h == HAlign::Center) pen = box.xMin() + (std::fabs(box.width) - line.width) / 2;
        if (style.h == HAlign::Right) pen = box.xMax() - line.width;
        pen = std::round(pen);
        std::string_view part = text.substr(line.begin, line.end - line.begin);
        uint32_t prev = 0;
        // NextCodePoint moves i past the bytes it reads, so the loop has no step of its own.
        for (size_t i = 0; i < part.size();) {
            const uint32_t cp = NextCodePoint(part, i);
            if (prev) pen += font_.Kerning(prev, cp, px);
            const Font::Glyph& g = font_.Get(cp, px);
            if (g.w > 0) {
                // Only the drawn position is rounded, while pen keeps its fraction. With advances
                // of 7.4 the glyphs land at 0, 7 and 15, and the error does not build up.
                const float x0 = std::round(pen) + float(g.left), y0 = baseline - float(g.top);
                Quad(x0, y0, x0 + float(g.w), y0 + float(g.h), float(g.x) * s, float(g.y) * s,
                     float(g.x + g.w) * s, float(g.y + g.h) * s, style.color);
            }
            pen += g.advance;
            prev = cp;
        }
        baseline += m.lineHeight;
    }
    if (font_.TakeReset()) atlasReset_ = true;
}

void Draw2D::Flush() {
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, texture_);
    // Comes before the empty check, so glyphs made while only measuring reach the texture too.
    // Whole rows are sent, which lets the source pointer start at the first changed row.
    if (font_.dirty()) {
        const int top = font_.dirtyTop(), rows = font_.dirtyBottom() - top;
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, top, Font::kAtlasSize, rows, GL_RED,
                          GL_UNSIGNED_BYTE, font_.atlas().data() + size_t(top) * Font::kAtlasSize);
        font_.MarkClean();
    }
    if (vertices_.empty()) return;
    gl::Disable(GL_DEPTH_TEST);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::UseProgram(program_);
    gl::Uniform2f(screenLoc_, float(width_), float(height_));
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    const size_t bytes = vertices_.size() * sizeof(Vertex);
    // Capacity is in bytes and at least doubles: needing 1200 with 1000 allocates 2000, so a
    // slowly growing frame seldom reallocates.
    if (bytes > capacity_) {
        capacity_ = std::max(bytes, capacity_ * 2);
        gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity_), nullptr, GL_STREAM_DRAW);
    }
    gl::BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices_.data());
    gl::DrawArrays(GL_TRIANGLES, 0, GLsizei(vertices_.size()));
    gl::BindVertexArray(0);
    vertices_.clear();
}

}  // namespace app
