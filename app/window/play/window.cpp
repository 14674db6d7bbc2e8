// The desktop's window: SDL's video opened only where there is a display, and a GL 3.3 core
// context.
#include "app/window/play/window.h"

#include <algorithm>
#include <cstdlib>

#include "app/window/gl.h"

namespace app {

// Undoes Open in reverse order. Each step checks its own member, so an Open that failed part way
// is cleaned up here too. SDL_Quit shuts down every SDL subsystem, not only video.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_Quit();
}

std::optional<std::string> Window::Open(int width, int height, bool& noDisplay) {
    noDisplay = false;
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    const bool chosen = requested && *requested;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Unless a driver was named, SDL is not started without an X11 or Wayland display; a variable
    // that is set but empty counts as unset.
    if (!chosen && !(x11 && *x11) && !(wayland && *wayland)) {
        noDisplay = true;
        return std::string("no display to open a window on (DISPLAY is not set)");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        noDisplay = true;
        return std::string("no display to open a window on (") + SDL_GetError() + ")";
    }
    video_ = true;
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // SDL may settle for a driver that shows nothing. That counts as no display, unless
    // SDL_VIDEODRIVER was set.
    if (!chosen && (driver == "offscreen" || driver == "dummy")) {
        noDisplay = true;
        return "no display to open a window on (only SDL's " + driver + " driver started)";
    }
    // SDL applies these when it makes the window and the context, so they have to come before
    // both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("vyk", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return std::string("cannot open a window: ") + SDL_GetError();
    SDL_SetWindowMinimumSize(window_, 320, 180);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return std::string("cannot get an OpenGL 3.3 core context: ") + SDL_GetError();
    std::string missing;
    // Must follow the context's creation, which also makes it current on this thread.
    if (!gl::Load(missing)) return "the OpenGL driver lacks " + missing;
    return std::nullopt;
}

void Window::Size(int& w, int& h, float& pointScale) const {
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // A minimised window may have no pixels at all.
    w = std::max(w, 1);
    h = std::max(h, 1);
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    // Taken from the widths alone: 2560 pixels across a window 1280 wide give 2. A width of 0
    // gives 1 instead of a division by zero.
    pointScale = ww > 0 ? float(w) / float(ww) : 1.0f;
}

}  // namespace app
