/*
 * Makes, reuses and destroys the texture that frames are kept in, and tears down the renderer that
 * texture belongs to.
 */
#include "platform/render/RenderBackend.h"

#include <SDL.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/render/RenderPass.h"

namespace platform {

RenderBackend::~RenderBackend() {
    // Does nothing if a derived destructor already called it, as OffscreenBackend does before
    // freeing its surface.
    dropRenderer();
}

void RenderBackend::dropRenderer() {
    // Texture first: destroying the renderer frees its textures too, and canvas_ would then
    // dangle.
    if (canvas_)
        SDL_DestroyTexture(canvas_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    canvas_ = nullptr;
    renderer_ = nullptr;
}

bool RenderBackend::keepInCanvas(int width, int height) {
    if (canvas_) {
        int w = 0, h = 0;
        SDL_QueryTexture(canvas_, nullptr, nullptr, &w, &h);
        // Asked again at the same size: the renderer may have been pointed at
        // the screen meanwhile.
        if (w == width && h == height)
            return SDL_SetRenderTarget(renderer_, canvas_) == 0;
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_DestroyTexture(canvas_);
        canvas_ = nullptr;
    }
    canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                width, height);
    if (!canvas_ || SDL_SetRenderTarget(renderer_, canvas_) != 0) {
        logLine(LogLevel::warning, "render",
                std::string("cannot keep frames in a texture: ") + SDL_GetError());
        if (canvas_)
            SDL_DestroyTexture(canvas_);
        // With null here, screenTarget() stands for the screen itself.
        canvas_ = nullptr;
        return false;
    }
    // Copying the canvas then replaces what is beneath it, alpha included, instead of blending.
    SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
    // What it holds is no frame yet.
    RenderPass::forgetScreen();
    return true;
}

}  // namespace platform
