#include "platform/render/WindowBackend.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/Texture.h"

namespace platform {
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

const char* backingName(Backing b) {
    switch (b) {
        case Backing::Offscreen:
            return "the offscreen surface";
        case Backing::WindowSurface:
            return "the window's surface, changed rectangles sent to the display";
        case Backing::Canvas:
            return "a kept texture, copied to the display when something changed";
        case Backing::Whole:
            return "nothing kept, a changed frame drawn whole";
    }
    return "";
}

}  // namespace

std::unique_ptr<WindowBackend> WindowBackend::open(int width, int height, const std::string& title,
                                                   std::optional<Backing> backing) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "best");
    std::unique_ptr<WindowBackend> b(new WindowBackend);
    b->window_ = makeWindow(width, height, title);
    if (!b->window_)
        return nullptr;
    bool software = backing == Backing::WindowSurface;
    if (!software) {
        b->renderer_ = SDL_CreateRenderer(b->window_, -1,
                                          SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        software = !b->renderer_ || (!backing && rasterisesOnCpu(b->renderer_));
    }
    if (software) {
        std::string why = b->renderer_
                              ? "renderer rasterises on the CPU (" + glRendererName(b->renderer_) +
                                    "): drawing with SDL's software renderer"
                              : "";
        if (b->renderer_) {
            // The window the GPU renderer made its own is let go of with it.
            b->dropRenderer();
            SDL_DestroyWindow(b->window_);
            b->window_ = makeWindow(width, height, title);
            if (!b->window_)
                return nullptr;
        }
        if (!why.empty())
            logLine(why);
        // The window's surface in memory the display reads from, not a
        // texture of another renderer that would be uploaded and presented
        // whole for every update.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!b->renderer_) {
        logLine(LogLevel::error, "render", std::string("cannot make renderer: ") + SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(b->renderer_, &info);
    b->scissors_ = !(info.flags & SDL_RENDERER_SOFTWARE);
    // The window's surface is sent to the display without SDL_RenderPresent,
    // so nothing waits there whatever the renderer says of vertical sync.
    b->presentWaits_ = !software && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    if (software)
        b->backing_ = Backing::WindowSurface;
    else
        b->backing_ = backing.value_or((info.flags & SDL_RENDERER_TARGETTEXTURE) ? Backing::Canvas
                                                                                 : Backing::Whole);
    SDL_SetRenderDrawBlendMode(b->renderer_, SDL_BLENDMODE_BLEND);
    int w = 0, h = 0;
    b->resize(w, h);
    logLine(std::string("renderer ") + info.name + ": frames kept in " + backingName(b->backing_));
    return b;
}

WindowBackend::~WindowBackend() {
    // The renderer first: it draws on the window.
    dropRenderer();
    if (window_)
        SDL_DestroyWindow(window_);
}

bool WindowBackend::resize(int& width, int& height) {
    // The size of the screen, not of a texture drawn into.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    if (backing_ == Backing::Canvas && !keepInCanvas(width, height)) {
        backing_ = Backing::Whole;
        return false;
    }
    return true;
}

bool WindowBackend::present(const std::vector<SDL_Rect>& changed, bool whole) {
    switch (backing_) {
        case Backing::WindowSurface:
            // SDL's software renderer queues its draws until asked.
            SDL_RenderFlush(renderer_);
            if (whole)
                SDL_UpdateWindowSurface(window_);
            else
                SDL_UpdateWindowSurfaceRects(window_, changed.data(),
                                             static_cast<int>(changed.size()));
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
    return true;
}

void WindowBackend::takeYuv(Texture& texture, const YuvPicture& picture) const {
    texture.dropKeptPlanes();
    Texture::handOver(texture.sdl(), picture);
}

}  // namespace platform
