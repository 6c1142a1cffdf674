#pragma once
#include <memory>

#include "platform/render/RenderBackend.h"

struct SDL_Surface;

namespace platform {

// When the offscreen surface is drawn.
enum class Rasterise {
    // Each frame as it is recorded, drawing only what changed since the
    // last, but for a frame that shows a video picture still in planes.
    EveryFrame,
    // Only when pixels are asked for (a screenshot, a pixel read): the
    // newest frame recorded is drawn then, and every frame before it, which
    // no one can look at any more, is never drawn at all.
    WhenRead,
};

// A surface in memory, drawn by SDL's software renderer through the same
// calls as a window, so a screenshot of a headless run shows what the window
// would. Or, to draw as a GPU would, a texture of the software renderer
// that frames are kept in (Backing::Canvas).
//
// It stands in for a device's GPU, which turns a video picture's YUV planes
// into colour as it draws. Doing that on the CPU for every picture would
// cost the main thread far more than a device pays, so the back end keeps a
// copy of each picture's planes and makes its pixels only when a frame that
// shows it is drawn, and holds such a frame until its pixels are asked for.
class OffscreenBackend final : public RenderBackend {
  public:
    // Null when no surface or renderer could be made (the reason is logged).
    static std::unique_ptr<OffscreenBackend> open(int width, int height, Backing backing,
                                                  Rasterise rasterise);
    ~OffscreenBackend() override;

    bool resize(int& width, int& height) override;
    bool present(const std::vector<SDL_Rect>& changed, bool whole) override;
    bool holdsFrame(const DrawList& frame) const override;
    void takeYuv(Texture& texture, const YuvPicture& picture) const override;

  private:
    OffscreenBackend() = default;
    SDL_Surface* surface_ = nullptr;
    Rasterise rasterise_ = Rasterise::EveryFrame;
};

}  // namespace platform
