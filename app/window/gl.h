#pragma once
// The OpenGL entry points the window uses, and small helpers for shaders and buffers. The same
// renderer runs on OpenGL 3.3 core (the desktop, loaded through SDL once a context exists) and on
// OpenGL ES 3.0 (WebGL 2 in the web build, linked directly).
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#ifndef APIENTRY
#define APIENTRY GL_APIENTRY
#endif
#else
#include <SDL2/SDL_opengl.h>
#endif

#include <string>

namespace app::gl {

// X(return type, name without the gl prefix, parameter list)
#define VYK_GL_FUNCTIONS(X)                                                                \
    X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))                                    \
    X(void, Scissor, (GLint, GLint, GLsizei, GLsizei))                                     \
    X(void, ClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                              \
    X(void, Clear, (GLbitfield))                                                           \
    X(void, Enable, (GLenum))                                                              \
    X(void, Disable, (GLenum))                                                             \
    X(void, BlendFuncSeparate, (GLenum, GLenum, GLenum, GLenum))                           \
    X(void, DepthFunc, (GLenum))                                                           \
    X(void, CullFace, (GLenum))                                                            \
    X(void, FrontFace, (GLenum))                                                           \
    X(void, DepthMask, (GLboolean))                                                        \
    X(void, PixelStorei, (GLenum, GLint))                                                  \
    X(void, ReadBuffer, (GLenum))                                                          \
    X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))           \
    X(void, Finish, ())                                                                    \
    X(void, Flush, ())                                                                     \
    X(GLenum, GetError, ())                                                                \
    X(const GLubyte*, GetString, (GLenum))                                                 \
    X(GLuint, CreateShader, (GLenum))                                                      \
    X(void, ShaderSource, (GLuint, GLsizei, const GLchar* const*, const GLint*))           \
    X(void, CompileShader, (GLuint))                                                       \
    X(void, GetShaderiv, (GLuint, GLenum, GLint*))                                         \
    X(void, GetShaderInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                        \
    X(void, DeleteShader, (GLuint))                                                        \
    X(GLuint, CreateProgram, ())                                                           \
    X(void, AttachShader, (GLuint, GLuint))                                                \
    X(void, BindAttribLocation, (GLuint, GLuint, const GLchar*))                           \
    X(void, LinkProgram, (GLuint))                                                         \
    X(void, GetProgramiv, (GLuint, GLenum, GLint*))                                        \
    X(void, GetProgramInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                       \
    X(void, DeleteProgram, (GLuint))                                                       \
    X(void, UseProgram, (GLuint))                                                          \
    X(GLint, GetUniformLocation, (GLuint, const GLchar*))                                  \
    X(void, Uniform1i, (GLint, GLint))                                                     \
    X(void, Uniform1f, (GLint, GLfloat))                                                   \
    X(void, Uniform2f, (GLint, GLfloat, GLfloat))                                          \
    X(void, Uniform3f, (GLint, GLfloat, GLfloat, GLfloat))                                 \
    X(void, Uniform4f, (GLint, GLfloat, GLfloat, GLfloat, GLfloat))                        \
    X(void, UniformMatrix4fv, (GLint, GLsizei, GLboolean, const GLfloat*))                 \
    X(void, GenVertexArrays, (GLsizei, GLuint*))                                           \
    X(void, BindVertexArray, (GLuint))                                                     \
    X(void, DeleteVertexArrays, (GLsizei, const GLuint*))                                  \
    X(void, GenBuffers, (GLsizei, GLuint*))                                                \
    X(void, BindBuffer, (GLenum, GLuint))                                                  \
    X(void, BufferData, (GLenum, GLsizeiptr, const void*, GLenum))                         \
    X(void, BufferSubData, (GLenum, GLintptr, GLsizeiptr, const void*))                    \
    X(void, DeleteBuffers, (GLsizei, const GLuint*))                                       \
    X(void, VertexAttribPointer, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*)) \
    X(void, EnableVertexAttribArray, (GLuint))                                             \
    X(void, VertexAttribDivisor, (GLuint, GLuint))                                         \
    X(void, DrawArrays, (GLenum, GLint, GLsizei))                                          \
    X(void, DrawElementsInstanced, (GLenum, GLsizei, GLenum, const void*, GLsizei))        \
    X(void, DrawArraysInstanced, (GLenum, GLint, GLsizei, GLsizei))                        \
    X(void, GenTextures, (GLsizei, GLuint*))                                               \
    X(void, BindTexture, (GLenum, GLuint))                                                 \
    X(void, ActiveTexture, (GLenum))                                                       \
    X(void, TexImage2D,                                                                    \
      (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))        \
    X(void, TexSubImage2D,                                                                 \
      (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*))        \
    X(void, TexParameteri, (GLenum, GLenum, GLint))                                        \
    X(void, DeleteTextures, (GLsizei, const GLuint*))                                      \
    X(void, GenFramebuffers, (GLsizei, GLuint*))                                           \
    X(void, BindFramebuffer, (GLenum, GLuint))                                             \
    X(void, DeleteFramebuffers, (GLsizei, const GLuint*))                                  \
    X(void, FramebufferRenderbuffer, (GLenum, GLenum, GLenum, GLuint))                     \
    X(GLenum, CheckFramebufferStatus, (GLenum))                                            \
    X(void, GenRenderbuffers, (GLsizei, GLuint*))                                          \
    X(void, BindRenderbuffer, (GLenum, GLuint))                                            \
    X(void, DeleteRenderbuffers, (GLsizei, const GLuint*))                                 \
    X(void, RenderbufferStorage, (GLenum, GLenum, GLsizei, GLsizei))                       \
    X(void, BlitFramebuffer,                                                               \
      (GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum))

#define VYK_GL_DECLARE(ret, name, params) extern ret(APIENTRY* name) params;
VYK_GL_FUNCTIONS(VYK_GL_DECLARE)
#undef VYK_GL_DECLARE

// Several indexed draws in one call, each with its own base vertex. OpenGL ES 3.0 has neither;
// there it is one draw after another, and the indices must already hold their base vertex
// (kBaseVertex is false): the bases given are then not used.
extern void(APIENTRY* MultiDrawElementsBaseVertex)(GLenum, const GLsizei*, GLenum,
                                                   const void* const*, GLsizei, const GLint*);
#ifdef __EMSCRIPTEN__
inline constexpr bool kBaseVertex = false;
#else
inline constexpr bool kBaseVertex = true;
#endif

// Loads every entry point from the current context; on failure returns false and names the
// first one missing in `error`.
bool Load(std::string& error);
// The draw calls made since the last call.
size_t TakeDrawCalls();

// An offscreen colour and depth target the frame is drawn into, so that the last frame can be
// read back at any time (screenshots) and then copied to the window.
class Target {
  public:
    ~Target();
    // Makes it that size (when it is not already) and draws into it from now on.
    void Bind(int width, int height);
    // Copies it to the window's back buffer.
    void BlitToWindow();
    // Its pixels, RGB, rows bottom to top; false when nothing was drawn yet.
    bool Read(int& width, int& height, std::string& rgb) const;

  private:
    GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

// Compiles and links a program from GLSL 330 core sources; throws std::runtime_error with the
// driver's log when that fails. Attribute locations are fixed by `layout(location = N)`. On
// OpenGL ES the "#version 330 core" line becomes "#version 300 es" with high precision, which
// the sources are written to accept.
GLuint Program(const char* vertexSource, const char* fragmentSource);

}  // namespace app::gl
