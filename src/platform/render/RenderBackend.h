#pragma once
#include <SDL_rect.h>

#include <memory>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace platform {

class DrawList;
class Texture;
struct YuvPicture;

// Where frames are kept between one and the next, so that a frame draws only
// what changed. Chosen once, when the renderer opens, from what the renderer
// says it is.
enum class Backing {
    // Headless: the offscreen surface itself.
    Offscreen,
    // A renderer that rasterises on the CPU (SDL's software renderer, or an
    // OpenGL that is a software rasteriser such as Mesa's llvmpipe): SDL's
    // software renderer draws into the window's own surface, and only the
    // changed rectangles of it are sent to the display.
    WindowSurface,
    // A GPU: frames are drawn into a texture of the screen's size that the
    // renderer keeps (a driver's back buffer need not keep its pixels after
    // a present); presenting copies it to the back buffer.
    Canvas,
    // Nothing keeps the pixels: a frame that changed is drawn whole, and one
    // that did not is not presented.
    Whole,
};

// What the renderer draws through and shows frames on: a window
// (WindowBackend) or a surface in memory (OffscreenBackend). The renderer
// holds one and asks it whatever differs between the two, so nothing above
// the back end needs to know which it is.
class RenderBackend {
  public:
    virtual ~RenderBackend();
    RenderBackend(const RenderBackend&) = delete;
    RenderBackend& operator=(const RenderBackend&) = delete;

    SDL_Renderer* sdl() const { return renderer_; }
    Backing backing() const { return backing_; }
    // Whether a clip rectangle only cuts away pixels (a GPU's scissor), so a
    // picture drawn clipped puts down the pixels inside the clip it would
    // put down unclipped. SDL's software renderer scales a clipped picture
    // from another starting point.
    bool scissors() const { return scissors_; }
    // Whether presenting waits for the display (vertical sync).
    bool presentWaits() const { return presentWaits_; }
    // Where frames are drawn: the kept texture, or null for the screen itself.
    SDL_Texture* screenTarget() const { return canvas_; }
    virtual SDL_Window* window() const { return nullptr; }

    // The size drawn to, asked again after the window changed size (which
    // also makes the kept texture anew). False when frames can no longer be
    // kept where they were.
    virtual bool resize(int& width, int& height) = 0;
    // Sends the frame's changed rectangles (or all of it) to the display;
    // false when there is none.
    virtual bool present(const std::vector<SDL_Rect>& changed, bool whole) = 0;
    // Whether a recorded frame waits, undrawn, until its pixels are asked
    // for, instead of being drawn at once.
    virtual bool holdsFrame(const DrawList& frame) const = 0;
    // Takes a YUV picture into `texture`, made in the picture's format.
    virtual void takeYuv(Texture& texture, const YuvPicture& picture) const = 0;

  protected:
    RenderBackend() = default;
    // Lets go of the kept texture and the SDL renderer, before what they
    // draw on (a window, a surface) goes.
    void dropRenderer();
    // Frames drawn into a texture of `width` x `height` that the renderer
    // keeps; false (and none kept) when the renderer cannot.
    bool keepInCanvas(int width, int height);

    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* canvas_ = nullptr;
    Backing backing_ = Backing::Whole;
    bool scissors_ = false;
    bool presentWaits_ = false;
};

}  // namespace platform
