#include "platform/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Singleton.h"
#include "platform/render/Drawable.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Texture.h"

namespace platform {

Renderer& Renderer::instance() {
    return singleton<Renderer>();
}

namespace {
bool initVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logLine(LogLevel::error, "render", std::string("cannot start video: ") + SDL_GetError());
        return false;
    }
    return true;
}
}  // namespace

bool Renderer::openWindow(int width, int height, const std::string& title) {
    close();
    if (!initVideo())
        return false;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "best");
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        logLine(LogLevel::error, "render", std::string("cannot open window: ") + SDL_GetError());
        return false;
    }
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_)
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        logLine(LogLevel::error, "render", std::string("cannot make renderer: ") + SDL_GetError());
        close();
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    updateSize();
    return true;
}

bool Renderer::openHeadless(int width, int height) {
    close();
    // The software renderer needs no display; keep SDL from looking for one.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    initVideo();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        logLine(LogLevel::error, "render",
                std::string("cannot make offscreen surface: ") + SDL_GetError());
        return false;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        logLine(LogLevel::error, "render",
                std::string("cannot make offscreen renderer: ") + SDL_GetError());
        close();
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    width_ = width;
    height_ = height;
    Screen::setSize(width, height);
    return true;
}

void Renderer::updateSize() {
    if (!renderer_)
        return;
    if (window_)
        SDL_GetRendererOutputSize(renderer_, &width_, &height_);
    Screen::setSize(width_, height_);
}

void Renderer::close() {
    ++generation_;
    // Its textures go with the renderer.
    RenderPass::dropHeldFrame();
    TextureLoader::clearCache();
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    if (surface_)
        SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    window_ = nullptr;
    surface_ = nullptr;
}

void Renderer::clear(Color c) {
    Draw::clear(c);
}

void Renderer::present() {
    if (renderer_ && window_)
        SDL_RenderPresent(renderer_);
}

bool Renderer::saveScreenshot(const std::string& path) {
    if (!renderer_)
        return false;
    SDL_Surface* shot =
        SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot)
        return false;
    bool ok =
        readPixels(nullptr, shot->pixels, shot->pitch) && IMG_SavePNG(shot, path.c_str()) == 0;
    if (!ok)
        logLine(LogLevel::error, "render",
                "cannot save screenshot " + path + ": " + SDL_GetError());
    SDL_FreeSurface(shot);
    return ok;
}

bool Renderer::readPixels(const SDL_Rect* area, void* pixels, int pitch) {
    if (!renderer_)
        return false;
    RenderPass::drawHeldFrame();
    return SDL_RenderReadPixels(renderer_, area, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
}

}  // namespace platform
