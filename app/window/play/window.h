#pragma once
// The desktop's window and its OpenGL context, opened through SDL.
#include <SDL2/SDL.h>

#include <optional>
#include <string>

namespace app {

class Window {
  public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // Returns the reason when there is no window to be had; `noDisplay` says that there is no
    // display at all (rather than one that refused the window or its context).
    std::optional<std::string> Open(int width, int height, bool& noDisplay);

    SDL_Window* get() const { return window_; }
    // The drawable size in pixels, and the factor from window coordinates to it.
    void Size(int& w, int& h, float& pointScale) const;

  private:
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

}  // namespace app
