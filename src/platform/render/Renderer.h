#pragma once
#include <SDL_rect.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Services.h"
#include "platform/render/OffscreenBackend.h"
#include "platform/render/RenderBackend.h"

namespace platform {

// The one renderer of the app, drawing through its back end: a real SDL
// window (WindowBackend) or a headless offscreen surface (OffscreenBackend)
// drawn by SDL's software renderer through the same calls, so a screenshot
// of a headless run shows what the window would.
//
// Frames are drawn where the screen keeps their pixels, so that a frame only
// draws what changed since the last one and the display is sent only that.
// Where they are kept (Backing) is chosen once, when the renderer opens,
// from what the renderer says it is.
class Renderer {
  public:
    using Backing = platform::Backing;

    static Renderer& instance();

    // `backing` forces where frames are kept instead of choosing it.
    bool openWindow(int width, int height, const std::string& title,
                    std::optional<Backing> backing = std::nullopt);
    // Offscreen or, to draw as a GPU would, Canvas; `rasterise` says when.
    bool openHeadless(int width, int height, Backing backing = Backing::Offscreen,
                      Rasterise rasterise = Rasterise::EveryFrame);
    void close();
    bool isOpen() const { return backend_ != nullptr; }
    // What draws and shows frames; null while closed.
    const RenderBackend* backend() const { return backend_.get(); }

    Backing backing() const { return backend_ ? backend_->backing() : Backing::Whole; }
    // Whether the screen still holds the last frame when the next is drawn.
    bool keepsPixels() const { return backing() != Backing::Whole; }
    bool scissors() const { return backend_ && backend_->scissors(); }
    SDL_Texture* screenTarget() const { return backend_ ? backend_->screenTarget() : nullptr; }
    // Whether presenting waits for the display (vertical sync), which then
    // paces the frames.
    bool presentWaits() const { return backend_ && backend_->presentWaits(); }

    SDL_Renderer* sdl() const { return backend_ ? backend_->sdl() : nullptr; }
    SDL_Window* window() const { return backend_ ? backend_->window() : nullptr; }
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
    std::unique_ptr<RenderBackend> backend_;
    std::vector<SDL_Rect> changed_;
    bool changedWhole_ = false;
    int width_ = 0;
    int height_ = 0;
    unsigned generation_ = 0;
};

}  // namespace platform
