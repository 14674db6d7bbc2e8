#pragma once
// Batched 2D drawing in window pixels (origin top-left, y down): solid rectangles and text, in
// the order given, in one draw call per frame.
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/window/font.h"
#include "app/window/gl.h"
#include "host/math.h"

namespace app {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
    float px = 16;
    host::Color color = host::Color::white();
    HAlign h = HAlign::Left;
    VAlign v = VAlign::Top;
    bool wrap = true;
};

class Draw2D {
  public:
    explicit Draw2D(Font& font);
    ~Draw2D();
    Draw2D(const Draw2D&) = delete;
    Draw2D& operator=(const Draw2D&) = delete;

    // Starts a frame of that size in pixels.
    void Begin(int width, int height);
    void Fill(const host::Rect& r, const host::Color& c);
    void Triangle(host::Vector2 a, host::Vector2 b, host::Vector2 c, const host::Color& color);
    // A border of that thickness inside r.
    void Outline(const host::Rect& r, float thickness, const host::Color& c);
    void Text(std::string_view text, const host::Rect& box, const TextStyle& style);
    // Lines of text broken at '\n' and, when wrapWidth > 0, between words to fit it.
    std::vector<TextLine> Layout(std::string_view text, int px, float wrapWidth);
    float LineWidth(std::string_view text, int px);
    Font& font() { return font_; }
    // True when glyphs had to be made again during this frame: what was queued before is void
    // and the frame should be drawn again.
    bool atlasReset() const { return atlasReset_; }
    // Draws what was queued since Begin.
    void Flush();
    // Triangles queued so far in this frame.
    size_t triangles() const { return vertices_.size() / 3; }

  private:
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              const host::Color& c);

    Font& font_;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, texture_ = 0;
    GLint screenLoc_ = -1;
    size_t capacity_ = 0;
    int width_ = 1, height_ = 1;
    bool atlasReset_ = false;
    std::vector<Vertex> vertices_;
};

}  // namespace app
