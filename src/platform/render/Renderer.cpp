#include "platform/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Services.h"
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

namespace {

SDL_Window* makeWindow(int width, int height, const std::string& title) {
    SDL_Window* w =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                         height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w)
        logLine(LogLevel::error, "render", std::string("cannot open window: ") + SDL_GetError());
    return w;
}

// What an OpenGL renderer's driver calls itself ("llvmpipe (LLVM 15.0.6, 256
// bits)", "Mesa Intel(R) UHD Graphics"); empty for other renderers.
std::string glRendererName(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
        return {};
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

// A renderer that turns its draws into pixels on the CPU is better off
// drawing them into memory itself: SDL's software renderer, with the window's
// surface, sends the display only the rectangles that changed, where a
// software OpenGL pushes the whole back buffer through every present.
bool rasterisesOnCpu(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0)
        return false;
    if (info.flags & SDL_RENDERER_SOFTWARE)
        return true;
    std::string gl = glRendererName(r);
    std::transform(gl.begin(), gl.end(), gl.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    for (const char* cpu : {"llvmpipe", "softpipe", "software rasterizer", "swrast", "swr"})
        if (gl.find(cpu) != std::string::npos)
            return true;
    return false;
}

const char* backingName(Renderer::Backing b) {
    switch (b) {
        case Renderer::Backing::Offscreen:
            return "the offscreen surface";
        case Renderer::Backing::WindowSurface:
            return "the window's surface, changed rectangles sent to the display";
        case Renderer::Backing::Canvas:
            return "a kept texture, copied to the display when something changed";
        case Renderer::Backing::Whole:
            return "nothing kept, a changed frame drawn whole";
    }
    return "";
}

}  // namespace

bool Renderer::openWindow(int width, int height, const std::string& title,
                          std::optional<Backing> backing) {
    close();
    if (!initVideo())
        return false;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "best");
    window_ = makeWindow(width, height, title);
    if (!window_)
        return false;
    bool software = backing == Backing::WindowSurface;
    if (!software) {
        renderer_ =
            SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        software = !renderer_ || (!backing && rasterisesOnCpu(renderer_));
    }
    if (software) {
        std::string why = renderer_
                              ? "renderer rasterises on the CPU (" + glRendererName(renderer_) +
                                    "): drawing with SDL's software renderer"
                              : "";
        if (renderer_) {
            // The window the GPU renderer made its own is let go of with it.
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
            SDL_DestroyWindow(window_);
            window_ = makeWindow(width, height, title);
            if (!window_)
                return false;
        }
        if (!why.empty())
            logLine(why);
        // The window's surface in memory the display reads from, not a
        // texture of another renderer that would be uploaded and presented
        // whole for every update.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        logLine(LogLevel::error, "render", std::string("cannot make renderer: ") + SDL_GetError());
        close();
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    scissors_ = !(info.flags & SDL_RENDERER_SOFTWARE);
    // The window's surface is sent to the display without SDL_RenderPresent,
    // so nothing waits there whatever the renderer says of vertical sync.
    presentWaits_ = !software && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    if (software)
        backing_ = Backing::WindowSurface;
    else
        backing_ = backing.value_or((info.flags & SDL_RENDERER_TARGETTEXTURE) ? Backing::Canvas
                                                                              : Backing::Whole);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    updateSize();
    if (backing_ == Backing::Canvas && !canvas_)
        backing_ = Backing::Whole;
    logLine(std::string("renderer ") + info.name + ": frames kept in " + backingName(backing_));
    return true;
}

bool Renderer::openHeadless(int width, int height, Backing backing) {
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
    backing_ = backing == Backing::Canvas ? Backing::Canvas : Backing::Offscreen;
    scissors_ = false;
    presentWaits_ = false;
    width_ = width;
    height_ = height;
    Screen::setSize(width, height);
    if (backing_ == Backing::Canvas && !makeCanvas()) {
        close();
        return false;
    }
    return true;
}

bool Renderer::makeCanvas() {
    if (canvas_) {
        int w = 0, h = 0;
        SDL_QueryTexture(canvas_, nullptr, nullptr, &w, &h);
        if (w == width_ && h == height_)
            return true;
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_DestroyTexture(canvas_);
        canvas_ = nullptr;
    }
    canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                width_, height_);
    if (!canvas_ || SDL_SetRenderTarget(renderer_, canvas_) != 0) {
        logLine(LogLevel::warning, "render",
                std::string("cannot keep frames in a texture: ") + SDL_GetError());
        if (canvas_)
            SDL_DestroyTexture(canvas_);
        canvas_ = nullptr;
        return false;
    }
    SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
    // What it holds is no frame yet.
    RenderPass::forgetScreen();
    return true;
}

void Renderer::updateSize() {
    if (!renderer_)
        return;
    if (window_) {
        // The size of the screen, not of a texture drawn into.
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_GetRendererOutputSize(renderer_, &width_, &height_);
        if (backing_ == Backing::Canvas && !makeCanvas())
            backing_ = Backing::Whole;
    }
    // A window resized lost what it showed.
    changedWhole_ = true;
    Screen::setSize(width_, height_);
}

void Renderer::close() {
    ++generation_;
    // Its textures go with the renderer.
    RenderPass::dropHeldFrame();
    TextureLoader::clearCache();
    if (canvas_)
        SDL_DestroyTexture(canvas_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    if (surface_)
        SDL_FreeSurface(surface_);
    canvas_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    surface_ = nullptr;
    changed_.clear();
    changedWhole_ = false;
}

void Renderer::clear(Color c) {
    Draw::clear(c);
}

void Renderer::changed(const std::vector<SDL_Rect>& areas) {
    changed_.insert(changed_.end(), areas.begin(), areas.end());
}

void Renderer::changedWhole() {
    changedWhole_ = true;
}

bool Renderer::present() {
    const bool any = changedWhole_ || !changed_.empty();
    const bool whole = changedWhole_;
    changedWhole_ = false;
    if (!any || !renderer_ || !window_) {
        changed_.clear();
        return false;
    }
    switch (backing_) {
        case Backing::WindowSurface:
            // SDL's software renderer queues its draws until asked.
            SDL_RenderFlush(renderer_);
            if (whole)
                SDL_UpdateWindowSurface(window_);
            else
                SDL_UpdateWindowSurfaceRects(window_, changed_.data(),
                                             static_cast<int>(changed_.size()));
            break;
        case Backing::Canvas:
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderSetClipRect(renderer_, nullptr);
            SDL_RenderCopy(renderer_, canvas_, nullptr, nullptr);
            SDL_RenderPresent(renderer_);
            SDL_SetRenderTarget(renderer_, canvas_);
            break;
        case Backing::Offscreen:
        case Backing::Whole:
            SDL_RenderPresent(renderer_);
            break;
    }
    changed_.clear();
    return true;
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
