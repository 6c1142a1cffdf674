/*
 * Keeps one back end, null while nothing is open, and passes drawing results on to it. Opening
 * either way closes what was there first, then reads the size from the new back end. Between
 * presents the drawn areas gather in a list and a whole-screen flag, which present() hands over
 * and empties.
 */
#include "platform/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Services.h"
#include "platform/render/Drawable.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Texture.h"
#include "platform/render/WindowBackend.h"

namespace platform {

Renderer& Renderer::instance() {
    return singleton<Renderer>();
}

namespace {
bool initVideo() {
    // SDL counts each start of a subsystem, so video that is already up is not started again.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logLine(LogLevel::error, "render", std::string("cannot start video: ") + SDL_GetError());
        return false;
    }
    return true;
}
}  // namespace

bool Renderer::openWindow(int width, int height, const std::string& title,
                          std::optional<Backing> backing) {
    close();
    if (!initVideo())
        return false;
    // When this gives null, updateSize() returns early, the old size stays and isOpen() reports
    // the failure.
    backend_ = WindowBackend::open(width, height, title, backing);
    updateSize();
    return isOpen();
}

bool Renderer::openHeadless(int width, int height, Backing backing, Rasterise rasterise) {
    close();
    // The software renderer needs no display; keep SDL from looking for one.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    initVideo();
    backend_ = OffscreenBackend::open(width, height, backing, rasterise);
    updateSize();
    return isOpen();
}

void Renderer::updateSize() {
    if (!backend_)
        return;
    backend_->resize(width_, height_);
    // A window resized lost what it showed.
    changedWhole_ = true;
    Screen::setSize(width_, height_);
}

// Runs before each opening too, so the generation moves even if nothing was open. The back end
// goes after the held frame and the cache, which refer to textures of its renderer.
void Renderer::close() {
    ++generation_;
    // Its textures go with the renderer.
    RenderPass::dropHeldFrame();
    TextureLoader::clearCache();
    backend_.reset();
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

// The flag is taken and lowered before the back end is called, while the list is emptied after it,
// since the call reads it. With no back end the result is false and both are emptied all the same.
bool Renderer::present() {
    const bool any = changedWhole_ || !changed_.empty();
    const bool whole = changedWhole_;
    changedWhole_ = false;
    const bool sent = any && backend_ && backend_->present(changed_, whole);
    changed_.clear();
    return sent;
}

bool Renderer::saveScreenshot(const std::string& path) {
    if (!backend_)
        return false;
    SDL_Surface* shot =
        SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot)
        return false;
    // The PNG is written only if the read succeeded. The surface has the same ARGB8888 format that
    // readPixels() delivers, so the rows land in it directly.
    bool ok =
        readPixels(nullptr, shot->pixels, shot->pitch) && IMG_SavePNG(shot, path.c_str()) == 0;
    if (!ok)
        logLine(LogLevel::error, "render",
                "cannot save screenshot " + path + ": " + SDL_GetError());
    SDL_FreeSurface(shot);
    return ok;
}

bool Renderer::readPixels(const SDL_Rect* area, void* pixels, int pitch) {
    if (!backend_)
        return false;
    // Without this the read would return the picture from before the held frame.
    RenderPass::drawHeldFrame();
    return SDL_RenderReadPixels(sdl(), area, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
}

}  // namespace platform
