#pragma once
#include <SDL_rect.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Services.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;
struct SDL_Texture;

namespace platform {

// The one renderer of the app: a real SDL window, or a headless offscreen
// surface drawn by SDL's software renderer through the same calls, so a
// screenshot of a headless run shows what the window would.
//
// Frames are drawn where the screen keeps their pixels, so that a frame only
// draws what changed since the last one and the display is sent only that.
// Where they are kept is chosen once, when the renderer opens, from what the
// renderer says it is.
class Renderer {
  public:
    enum class Backing {
        // Headless: the offscreen surface itself.
        Offscreen,
        // A renderer that rasterises on the CPU (SDL's software renderer, or
        // an OpenGL that is a software rasteriser such as Mesa's llvmpipe):
        // SDL's software renderer draws into the window's own surface, and
        // only the changed rectangles of it are sent to the display.
        WindowSurface,
        // A GPU: frames are drawn into a texture of the screen's size that
        // the renderer keeps (a driver's back buffer need not keep its
        // pixels after a present); presenting copies it to the back buffer.
        Canvas,
        // Nothing keeps the pixels: a frame that changed is drawn whole, and
        // one that did not is not presented.
        Whole,
    };

    static Renderer& instance();

    // `backing` forces where frames are kept instead of choosing it.
    bool openWindow(int width, int height, const std::string& title,
                    std::optional<Backing> backing = std::nullopt);
    // Offscreen or, to draw as a GPU would, Canvas.
    bool openHeadless(int width, int height, Backing backing = Backing::Offscreen);
    void close();
    bool isOpen() const { return renderer_ != nullptr; }
    bool headless() const { return surface_ != nullptr; }

    Backing backing() const { return backing_; }
    // Whether the screen still holds the last frame when the next is drawn.
    bool keepsPixels() const { return backing_ != Backing::Whole; }
    // Whether a clip rectangle only cuts away pixels (a GPU's scissor), so a
    // picture drawn clipped puts down the pixels inside the clip it would
    // put down unclipped. SDL's software renderer scales a clipped picture
    // from another starting point.
    bool scissors() const { return scissors_; }
    // Where frames are drawn: the kept texture, or null for the screen itself.
    SDL_Texture* screenTarget() const { return canvas_; }
    // Whether presenting waits for the display (vertical sync), which then
    // paces the frames.
    bool presentWaits() const { return presentWaits_; }

    SDL_Renderer* sdl() const { return renderer_; }
    SDL_Window* window() const { return window_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Changes whenever the renderer is closed or replaced: what it held is gone.
    unsigned generation() const { return generation_; }
    // The window was resized: takes the new drawable size.
    void updateSize();

    void clear(Color c);
    // What the frame drew: these rectangles of the screen, or all of it.
    void changed(const std::vector<SDL_Rect>& areas);
    void changedWhole();
    // Sends what changed since the last present to the display; false when
    // nothing did, and nothing was sent.
    bool present();
    // Writes what was drawn last as a PNG.
    bool saveScreenshot(const std::string& path);
    // Reads the pixels of `area` (null: all of the screen) of what was drawn
    // last, as ARGB8888 rows `pitch` bytes apart. Reading the renderer
    // straight through SDL may miss a frame still held back (RenderPass).
    bool readPixels(const SDL_Rect* area, void* pixels, int pitch);

  private:
    friend Renderer& singleton<Renderer>();
    Renderer() = default;
    bool makeCanvas();
    SDL_Window* window_ = nullptr;
    SDL_Texture* canvas_ = nullptr;
    Backing backing_ = Backing::Whole;
    bool scissors_ = false;
    bool presentWaits_ = false;
    std::vector<SDL_Rect> changed_;
    bool changedWhole_ = false;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    unsigned generation_ = 0;
};

}  // namespace platform
