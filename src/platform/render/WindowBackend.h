#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/render/RenderBackend.h"

namespace platform {

// A real window. Frames are kept where the renderer it gets allows: in the
// window's own surface when the renderer rasterises on the CPU anyway, in a
// texture on a GPU, or nowhere. A YUV picture goes to the renderer at once,
// which turns it into colour as it draws.
class WindowBackend final : public RenderBackend {
  public:
    // Null when no window or renderer could be made (the reason is logged).
    // `backing` forces where frames are kept instead of choosing it.
    static std::unique_ptr<WindowBackend> open(int width, int height, const std::string& title,
                                               std::optional<Backing> backing);
    ~WindowBackend() override;

    SDL_Window* window() const override { return window_; }
    bool resize(int& width, int& height) override;
    bool present(const std::vector<SDL_Rect>& changed, bool whole) override;
    bool holdsFrame(const DrawList&) const override { return false; }
    void takeYuv(Texture& texture, const YuvPicture& picture) const override;

  private:
    WindowBackend() = default;
    SDL_Window* window_ = nullptr;
};

}  // namespace platform
