#pragma once
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Singleton.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;

namespace platform {

// The one renderer of the app: a real SDL window, or a headless offscreen
// surface drawn by SDL's software renderer through the same calls, so a
// screenshot of a headless run shows what the window would.
class Renderer {
  public:
    static Renderer& instance();

    bool openWindow(int width, int height, const std::string& title);
    bool openHeadless(int width, int height);
    void close();
    bool isOpen() const { return renderer_ != nullptr; }
    bool headless() const { return surface_ != nullptr; }

    SDL_Renderer* sdl() const { return renderer_; }
    SDL_Window* window() const { return window_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Changes whenever the renderer is closed or replaced: what it held is gone.
    unsigned generation() const { return generation_; }
    // The window was resized: takes the new drawable size.
    void updateSize();

    void clear(Color c);
    void present();
    // Writes what was drawn last as a PNG.
    bool saveScreenshot(const std::string& path);
    // Reads the pixels of `area` (null: all of the screen) of what was drawn
    // last, as ARGB8888 rows `pitch` bytes apart. Reading the renderer
    // straight through SDL may miss a frame still held back (RenderPass).
    bool readPixels(const SDL_Rect* area, void* pixels, int pitch);

  private:
    friend Renderer& singleton<Renderer>();
    Renderer() = default;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    unsigned generation_ = 0;
};

}  // namespace platform
