/*
 * Fetches the OpenGL entry points through SDL at run time and builds shader programs with them.
 * One function list is expanded twice, to define the pointers and to fill them, so Load must
 * succeed, with a context current, before Program is called. Compile and link failures are thrown
 * with the driver's log.
 */
#include "app/window_gl.h"

#include <SDL2/SDL.h>

#include <stdexcept>

namespace app::gl {

#define VYK_GL_DEFINE(ret, name, params) ret(APIENTRY* name) params = nullptr;
VYK_GL_FUNCTIONS(VYK_GL_DEFINE)
#undef VYK_GL_DEFINE

bool Load(std::string& error) {
// CreateShader is looked up as glCreateShader; the first name not found goes into error and ends
// Load, leaving later pointers null.
#define VYK_GL_LOAD(ret, name, params)                                                 \
    name = reinterpret_cast<ret(APIENTRY*) params>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!name) {                                                                       \
        error = "gl" #name;                                                            \
        return false;                                                                  \
    }
    VYK_GL_FUNCTIONS(VYK_GL_LOAD)
#undef VYK_GL_LOAD
    return true;
}

namespace {
GLuint Compile(GLenum kind, const char* source) {
    GLuint s = CreateShader(kind);
    ShaderSource(s, 1, &source, nullptr);
    CompileShader(s);
    GLint ok = 0;
    GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        GetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        DeleteShader(s);
        throw std::runtime_error(std::string("shader does not compile: ") + log);
    }
    return s;
}
}  // namespace

GLuint Program(const char* vertexSource, const char* fragmentSource) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint p = CreateProgram();
    AttachShader(p, vs);
    AttachShader(p, fs);
    LinkProgram(p);
    // GL keeps an attached shader until its program is deleted, so from here deleting p frees all
    // three.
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
