/*
 * Fetches the OpenGL entry points into function pointers and builds shader programs and an
 * offscreen target on top of them. Load has to succeed before anything else here is used, since
 * the pointers are null until then. It also puts counting wrappers in front of the draw functions,
 * and TakeDrawCalls hands out and clears their total. A Target is bound, drawn into, and then
 * copied to the window or read back as pixels. Failures to compile, link or create the target are
 * thrown, while Load reports a missing function by its return value.
 */
#include "app/window/gl.h"

#ifndef __EMSCRIPTEN__
#include <SDL2/SDL.h>
#endif

#include <cstring>
#include <stdexcept>
#include <string>

namespace app::gl {

// The same function list is expanded here to define the pointers and in Load to fill them, so an
// entry added to it gets both.
#define VYK_GL_DEFINE(ret, name, params) ret(APIENTRY* name) params = nullptr;
VYK_GL_FUNCTIONS(VYK_GL_DEFINE)
#undef VYK_GL_DEFINE
void(APIENTRY* MultiDrawElementsBaseVertex)(GLenum, const GLsizei*, GLenum, const void* const*,
                                            GLsizei, const GLint*) = nullptr;

namespace {
size_t drawCalls = 0;
// The wrappers are lambdas turned into plain function pointers, which cannot capture, so the
// driver's pointers are kept at file scope.
void(APIENTRY* realDrawArrays)(GLenum, GLint, GLsizei) = nullptr;
void(APIENTRY* realMultiDrawElementsBaseVertex)(GLenum, const GLsizei*, GLenum, const void* const*,
                                                GLsizei, const GLint*) = nullptr;
void(APIENTRY* realDrawElementsInstanced)(GLenum, GLsizei, GLenum, const void*, GLsizei) = nullptr;
void(APIENTRY* realDrawArraysInstanced)(GLenum, GLint, GLsizei, GLsizei) = nullptr;
}  // namespace

// On the desktop it stops at the first function not found and leaves its full name, such as
// glDrawArrays, in error; the counting wrappers are not installed then. The GL context should be
// current before the call.
bool Load(std::string& error) {
#ifdef __EMSCRIPTEN__
    // WebGL 2: the entry points are the library's own.
    (void)error;
#define VYK_GL_LOAD(ret, name, params) name = &::gl##name;
    VYK_GL_FUNCTIONS(VYK_GL_LOAD)
#undef VYK_GL_LOAD
    MultiDrawElementsBaseVertex = [](GLenum mode, const GLsizei* counts, GLenum type,
                                     const void* const* indices, GLsizei draws, const GLint*) {
        // The base vertices are dropped, since ES 3.0 has no draw call that adds them; the indices
        // must already include them.
        for (GLsizei i = 0; i < draws; ++i) glDrawElements(mode, counts[i], type, indices[i]);
    };
#else
// The return inside the macro leaves Load itself.
#define VYK_GL_LOAD(ret, name, params)                                                 \
    name = reinterpret_cast<ret(APIENTRY*) params>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!name) {                                                                       \
        error = "gl" #name;                                                            \
        return false;                                                                  \
    }
    VYK_GL_FUNCTIONS(VYK_GL_LOAD)
    VYK_GL_LOAD(void, MultiDrawElementsBaseVertex,
                (GLenum, const GLsizei*, GLenum, const void* const*, GLsizei, const GLint*))
#undef VYK_GL_LOAD
#endif
    // The draw calls are counted on their way to the driver, for the frame-time readout.
    realDrawArrays = DrawArrays;
    // Saved after loading and before the wrappers replace the pointers. Calling Load again fetches
    // the driver's pointers first, so a wrapper never ends up calling itself.
    realMultiDrawElementsBaseVertex = MultiDrawElementsBaseVertex;
    realDrawElementsInstanced = DrawElementsInstanced;
    realDrawArraysInstanced = DrawArraysInstanced;
    DrawArrays = [](GLenum mode, GLint first, GLsizei count) {
        ++drawCalls;
        realDrawArrays(mode, first, count);
    };
    // However many draws it holds, one call.
    MultiDrawElementsBaseVertex = [](GLenum mode, const GLsizei* counts, GLenum type,
                                     const void* const* indices, GLsizei draws,
                                     const GLint* bases) {
        // A batch of 12 draws counts as 1 with kBaseVertex and as 12 without it, matching the loop
        // above that issues each draw by itself.
        drawCalls += kBaseVertex ? 1 : size_t(draws);
        realMultiDrawElementsBaseVertex(mode, counts, type, indices, draws, bases);
    };
    DrawElementsInstanced = [](GLenum mode, GLsizei count, GLenum type, const void* indices,
                               GLsizei instances) {
        ++drawCalls;
        realDrawElementsInstanced(mode, count, type, indices, instances);
    };
    DrawArraysInstanced = [](GLenum mode, GLint first, GLsizei count, GLsizei instances) {
        ++drawCalls;
        realDrawArraysInstanced(mode, first, count, instances);
    };
    return true;
}

// Returns the calls since the last time it was asked, so one caller should ask, once per frame; a
// second would find only what came in between.
size_t TakeDrawCalls() {
    const size_t n = drawCalls;
    drawCalls = 0;
    return n;
}

namespace {
GLuint Compile(GLenum kind, const char* source) {
#ifdef __EMSCRIPTEN__
    // GLSL ES 3.00 takes the same sources under its own version line, with precision stated.
    std::string es = source;
    // Has to match the start of the source exactly, newline included, or the source goes to the
    // compiler unchanged.
    constexpr const char* kDesktop = "#version 330 core\n";
    if (es.rfind(kDesktop, 0) == 0)
        es = "#version 300 es\nprecision highp float;\nprecision highp int;\n" +
             es.substr(std::strlen(kDesktop));
    // Points into es, which is declared at function level so that it outlives the ShaderSource
    // call.
    source = es.c_str();
#endif
    GLuint s = CreateShader(kind);
    ShaderSource(s, 1, &source, nullptr);
    CompileShader(s);
    GLint ok = 0;
    GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zeroed and filled to one byte short, so the text is terminated even if the driver writes
        // nothing.
        char log[2048] = {};
        GetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        DeleteShader(s);
        throw std::runtime_error(std::string("shader does not compile: ") + log);
    }
    return s;
}
}  // namespace

// Zero names mean there is nothing to free and no GL call is made; otherwise the context must
// still be current.
Target::~Target() {
    if (fbo_) DeleteFramebuffers(1, &fbo_);
    GLuint rb[] = {colour_, depth_};
    if (colour_) DeleteRenderbuffers(2, rb);
}

// Storage is made on first use and again when the size changes, which loses the old picture; at
// the same size it only binds. The target stays bound for the draws that follow.
void Target::Bind(int width, int height) {
    if (!fbo_ || width != width_ || height != height_) {
        if (fbo_) {
            DeleteFramebuffers(1, &fbo_);
            GLuint rb[] = {colour_, depth_};
            DeleteRenderbuffers(2, rb);
        }
        GenFramebuffers(1, &fbo_);
        BindFramebuffer(GL_FRAMEBUFFER, fbo_);
        GenRenderbuffers(1, &colour_);
        BindRenderbuffer(GL_RENDERBUFFER, colour_);
        RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        GenRenderbuffers(1, &depth_);
        BindRenderbuffer(GL_RENDERBUFFER, depth_);
        RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        // Checked once the colour and depth buffers are both attached, as the driver judges the
        // combination.
        if (CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("the OpenGL driver refuses an offscreen target");
        width_ = width;
        height_ = height;
    }
    BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    Viewport(0, 0, width, height);
}

// Copies colour only, pixel for pixel at the size last bound, and leaves the window's framebuffer
// bound for reading and drawing.
void Target::BlitToWindow() {
    BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    BlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Gives false and leaves the outputs untouched before the first Bind. Rows come as OpenGL stores
// them, the bottom one first.
bool Target::Read(int& width, int& height, std::string& rgb) const {
    if (!fbo_) return false;
    width = width_;
    height = height_;
    // Widened before multiplying, so a large target does not overflow int; 640 by 480 needs 921600
    // bytes.
    rgb.resize(size_t(width_) * height_ * 3);
    BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    // The default alignment of 4 pads rows: 5 pixels are 15 bytes but would take 16, running past
    // the end of rgb.
    PixelStorei(GL_PACK_ALIGNMENT, 1);
    ReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return true;
}

GLuint Program(const char* vertexSource, const char* fragmentSource) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint p = CreateProgram();
    AttachShader(p, vs);
    AttachShader(p, fs);
    LinkProgram(p);
    // Attached shaders are only marked for deletion here and go when the program is deleted, so
    // the caller has just the program to free.
    DeleteShader(vs);
    DeleteShader(fs);
    GLint ok = 0;
    GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        GetProgramInfoLog(p, sizeof log - 1, nullptr, log);
        DeleteProgram(p);
        throw std::runtime_error(std::string("shader program does not link: ") + log);
    }
    return p;
}

}  // namespace app::gl
